# libFuzzer targets. They build only in the clang tree that run.sh configures with VORPA_FUZZ=ON
# (and the sanitizer and coverage flags for every library); in the ordinary gcc trees
# vorpa_add_fuzzer does nothing. Each target lives in a folder of its own next to the tests of
# the code it fuzzes, with its seed inputs in corpus/ there.
option(VORPA_FUZZ "Build the libFuzzer targets (clang only; see tests/fuzz/run.sh)" OFF)
if(VORPA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORPA_FUZZ needs clang; use tests/fuzz/run.sh")
  endif()
  add_custom_target(vorpa_fuzzers)
endif()
set_property(GLOBAL PROPERTY VORPA_FUZZERS)

# vorpa_add_fuzzer(<name> <source> <libraries under test>...), called from the target's folder.
function(vorpa_add_fuzzer name source)
  if(NOT VORPA_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE vorpa_warnings ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(vorpa_fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY VORPA_FUZZERS "${name} ${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# The list run.sh runs: one "<name> <folder>" line per target.
function(vorpa_write_fuzzer_list)
  if(NOT VORPA_FUZZ)
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY VORPA_FUZZERS)
  string(REPLACE ";" "\n" fuzzer_lines "${fuzzers}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzzer_lines}\n")
endfunction()
