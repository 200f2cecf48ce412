test_that("a fresh process has no engine: close, open and data calls say so", {
  skip_without_engine()
  run <- run_fresh(c(
    'library(vorpa4r)',
    'cat("close:", CloseProject(), "\\n")',
    'cat("open:", OpenProject("x.json"), "\\n")',
    'r <- tryCatch(SetData(data.frame(a = 1), "P", 2), error = conditionMessage); cat("mode:", r, "\\n")',
    'r <- tryCatch(GetData("P"), error = conditionMessage); cat("get:", r, "\\n")',
    'cat("load:", LoadVorpa("/nonexistent/libnothing.so"), "\\n")',
    'cat("test:", TestLoadedApi("/nonexistent/libnothing.so"), TestLoadedApi(Sys.getenv("VORPA4R_ENGINE")), "\\n")'),
    env = "LD_LIBRARY_PATH=/nonexistent")
  expect_equal(run$status, 0L)
  # Failed loads and opens say why on standard output and again as a warning.
  expect_equal(run$output, c(
    "close: FALSE ",
    "Load Vorpa library first..",
    "open: FALSE ",
    "Warning message:",
    "In OpenProject(\"x.json\") : Load Vorpa library first..",
    "mode: The mode for unknown elements should be either 0 or 1. ",
    "Couldnt load libvorpa3.so",
    "get: You need to load lib Vorpa dll & open an Vorpa Project first.. ",
    paste0("Couldn't load VORPA library in /nonexistent/libnothing.so: /nonexistent/libnothing.so: ",
           "cannot open shared object file: No such file or directory"),
    "load: FALSE ",
    "Warning message:",
    paste0("In LoadVorpa(\"/nonexistent/libnothing.so\") :"),
    paste0("  Couldn't load VORPA library in /nonexistent/libnothing.so: /nonexistent/libnothing.so: ",
           "cannot open shared object file: No such file or directory"),
    "test: FALSE TRUE "))
})

test_that("inside a process that holds the engine, GetData finds it by its bare name", {
  skip_without_engine()
  # As in the host: the engine is in the process already, and the package never loads it.
  run <- run_fresh(c(
    'library(vorpa4r)',
    sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))',
            normalizePath(fixture())),
    'print(GetData("Budget"))',
    'stopifnot(CloseProject())',
    'r <- tryCatch(GetData("Budget"), error = conditionMessage); cat(r, "\\n")'),
    env = "LD_LIBRARY_PATH=/nonexistent")
  expect_equal(run$output[1], "[1] 3.5")
  # After the close, the bare name resolves to the engine already loaded, whose project is
  # closed: the engine's own error comes back, not the "load first" message.
  expect_match(run$output[2], "^vorpaerror [0-9]+: ")
})

test_that("open, read and close cycle again and again with the engine loaded by path", {
  skip_without_engine()
  # A process of its own: this one keeps the engine loaded for its handle counts, which
  # would let a load by the bare file name succeed where a plain R session fails.
  run <- run_fresh(c(
    'library(vorpa4r)',
    'stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")))',
    sprintf('for (i in 1:3) cat(OpenProject("%s"), nrow(GetData("Distance")), CloseProject(), "\\n")',
            normalizePath(fixture()))),
    env = "LD_LIBRARY_PATH=/nonexistent")
  expect_equal(run$output, rep("TRUE 3 TRUE ", 3))
})

test_that("a project closes, and says so, when its engine's file has gone since the load", {
  skip_without_engine()
  # A process of its own: one that keeps the engine loaded (as this one does for its handle
  # counts) would find it open again by its path, file or no file. The close opens the
  # library again; it found the file removed or replaced, and reported the close as failed.
  dir <- tempfile("engine")
  dir.create(dir)
  run <- run_fresh(c(
    'library(vorpa4r)',
    sprintf('dir <- "%s"; project <- "%s"', dir, normalizePath(fixture())),
    'cases <- list(removed = function(lib) file.remove(lib),',
    '              replaced = function(lib) { file.remove(lib); writeLines("no library", lib) })',
    'for (case in names(cases)) {',
    '  lib <- file.path(dir, paste0(case, ".so"))',
    '  file.copy(Sys.getenv("VORPA4R_ENGINE"), lib)',
    '  stopifnot(LoadVorpa(lib), OpenProject(project), GetData("Budget") == 3.5)',
    '  invisible(cases[[case]](lib))',
    '  cat(case, "close:", CloseProject(), "\n")',
    '  cat(case, "again:", suppressWarnings(CloseProject()), suppressWarnings(OpenProject(project)), "\n")',
    '  # The engine loads again from a file that is there.',
    '  stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject(project))',
    '  cat(case, "reloaded:", GetData("Budget"), CloseProject(), "\n")',
    '}'),
    env = "LD_LIBRARY_PATH=/nonexistent")
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  # The close says why no library is loaded any more.
  closed <- grepl("^Closed the project; ", run$output)
  reasons <- c(removed = "cannot open shared object file: No such file or directory",
               replaced = "(invalid ELF header|file too short)")
  expect_equal(sum(closed), length(reasons))
  for (i in seq_along(reasons))
    expect_match(run$output[closed][i], paste0(
      "^Closed the project; the VORPA library could not be opened again: .*/",
      names(reasons)[i], "[.]so: ", reasons[[i]], "$"))
  expect_equal(run$output[!closed], c(
    "removed close: TRUE ", "Load Vorpa library first..", "removed again: FALSE FALSE ",
    "removed reloaded: 3.5 TRUE ",
    "replaced close: TRUE ", "Load Vorpa library first..", "replaced again: FALSE FALSE ",
    "replaced reloaded: 3.5 TRUE "))
})

test_that("an engine loaded by a relative path stays loaded after the working directory changes", {
  skip_without_engine()
  # A process of its own, as above. Every close opens the library again; it did so by the
  # path as given, which after setwd() named nothing, or another file, in the new directory:
  # the engine was gone, and the next OpenProject said to load it first.
  run <- run_fresh(c(
    'library(vorpa4r)',
    'engine <- Sys.getenv("VORPA4R_ENGINE")',
    sprintf('project <- "%s"', normalizePath(fixture())),
    'folder <- basename(dirname(engine))',
    # where the load is made from, the path it is given, what the directory moved to holds there
    'cases <- list(',
    '  list("folder/file, nothing there", dirname(dirname(engine)), file.path(folder, basename(engine)), NULL),',
    '  list("folder/file, no library there", dirname(dirname(engine)), file.path(folder, basename(engine)), "no library"),',
    '  list("./file, nothing there", dirname(engine), file.path(".", basename(engine)), NULL))',
    'for (case in cases) {',
    '  elsewhere <- tempfile("elsewhere")',
    '  dir.create(file.path(elsewhere, folder), recursive = TRUE)',
    '  setwd(case[[2]])',
    '  stopifnot(LoadVorpa(case[[3]]), OpenProject(project))',
    '  setwd(elsewhere)',
    '  if (!is.null(case[[4]])) writeLines(case[[4]], case[[3]])',
    '  cat(case[[1]], ":", CloseProject(), suppressWarnings(OpenProject(project)),',
    '      tryCatch(GetData("Budget"), error = function(e) "no data"), CloseProject(), "\n")',
    '}'),
    env = "LD_LIBRARY_PATH=/nonexistent")
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  expect_equal(run$output, paste(c("folder/file, nothing there", "folder/file, no library there",
                                   "./file, nothing there"), ": TRUE TRUE 3.5 TRUE "))
})

test_that("project lifecycle states", {
  skip_without_engine()
  # Refused with a warning: no engine is loaded yet, or the file is not there.
  expect_warning(expect_false(OpenProject(fixture("does-not-exist.json"))),
                 "Load Vorpa library first|Couldn't open project")
  open_model()
  expect_equal(GetData("Budget"), 3.5)
  expect_true(CloseProject())
  expect_false(CloseProject())
  # Loaded without a project: closing reports FALSE.
  expect_true(LoadVorpa(engine_path()))
  expect_false(CloseProject())
  # A second load with a project open closes it; the engine then has no project.
  expect_true(LoadVorpaAndOpenProject(engine_path(), fixture()))
  SetData(7.25, "Budget", 0)
  expect_true(LoadVorpa(engine_path()))
  expect_error(GetData("Budget"), "^vorpaerror")
  expect_false(CloseProject())
  # A reopened project starts from the file again.
  expect_true(OpenProject(fixture()))
  expect_equal(GetData("Budget"), 3.5)
  expect_true(CloseProject())
  expect_warning(expect_false(LoadVorpaAndOpenProject(engine_path(), fixture("does-not-exist.json"))),
                 "Couldn't open project", fixed = TRUE)
  expect_true(TestLoadedApi(engine_path()))
  expect_false(TestLoadedApi(file.path(tempdir(), "libnothing.so")))
})

test_that("arguments are checked as the entry points convert them", {
  skip_without_engine()
  open_model()
  expect_error(LoadVorpa(c("a", "b")), "expecting a single value")
  expect_error(LoadVorpa(1), "expecting a string")
  expect_error(GetData(character()), "expecting a single value")
  # Paths that are no text, as one may come from list.files in another locale.
  path <- marked(c(charToRaw("/tmp/d"), as.raw(0xe9), charToRaw("/p.json")), "UTF-8")
  shown <- 'Text "/tmp/d\\xe9/p.json" cannot be read: invalid UTF-8 text'
  expect_error(OpenProject(path), shown, fixed = TRUE)
  expect_error(LoadVorpa(path), shown, fixed = TRUE)
  expect_error(LoadVorpaAndOpenProject(engine_path(), path), shown, fixed = TRUE)
  expect_error(TestLoadedApi(path), shown, fixed = TRUE)
  expect_identical(nrow(GetData("Distance")), 3L)
  expect_error(SetData(data.frame(Cities = "Paris", Rate = 1), "lib::Rate", c(1, 2)),
               "single value", ignore.case = TRUE)
  for (mode in list(2L, -1L, 3.5))
    expect_error(SetData(data.frame(Cities = "Paris", Rate = 1), "lib::Rate", mode),
                 "The mode for unknown elements should be either 0 or 1.", fixed = TRUE)
  # The double 1 is the integer 1.
  SetData(data.frame(Cities = "Berlin", Rate = 2), "lib::Rate", 1.0)
  expect_equal(GetData("lib::Rate")$Rate, 2)
  CloseProject()
})

test_that("an identifier name that is not one string is refused alike by every data call", {
  skip_without_engine()
  project <- write_project(c(
    '{ "name": "Cities", "kind": "set", "elements": ["Paris"] }',
    '{ "name": "NA", "kind": "parameter", "index": ["Cities"], "data": [["Paris", 1.5]] }'))
  open_model(project)
  handles <- live_handles()
  frame <- data.frame(Cities = "Paris", v = 2)
  calls <- list(GetData = function(name) GetData(name),
                SetData = function(name) SetData(frame, name, 0),
                UpdateData = function(name) UpdateData(frame, name, 0))
  # name, message
  cases <- list(
    list(NA_character_, "expecting a string, not NA"),
    list(character(), "expecting a single value, not 0 strings"),
    list(c("NA", "NA"), "expecting a single value, not 2 strings"),
    list(NA, "expecting a string, not a value of type logical"),
    list(1, "expecting a string, not a value of type double"),
    list(NULL, "expecting a string, not NULL"),
    list(factor("NA"), "expecting a string, not an object of class factor"),
    list(list("NA"), "expecting a string, not a value of type list"),
    # A string that is no text is shown by its bytes.
    list(marked(c(0x4e, 0xc1), "UTF-8"), 'Text "N\\xc1" cannot be read: invalid UTF-8 text'),
    list(marked(c(0x4e, 0xc3, 0x81), "bytes"),
         'Text "N\\xc3\\x81" cannot be read: a string declared as "bytes" has no text encoding to read'))
  refusal <- function(call, name) tryCatch({ call(name); "no error" }, error = conditionMessage)
  for (call in names(calls))
    for (case in cases)
      expect_identical(refusal(calls[[call]], case[[1]]), case[[2]],
                       info = paste(call, deparse(case[[1]])))
  expect_identical(live_handles(), handles)
  # The identifier that is named "NA" is untouched, and still reached by its name.
  expect_identical(GetData("NA")[[2]], 1.5)
  CloseProject()
})

test_that("errors reach R as conditions of the exception's class", {
  skip_without_engine()
  open_model()
  condition <- tryCatch(GetData("NoSuchIdentifier"), error = identity)
  expect_equal(class(condition), c("Vorpa::VorpaException", "C++Error", "error", "condition"))
  expect_match(conditionMessage(condition),
               "^vorpaerror [0-9]+: .*NoSuchIdentifier")
  condition <- tryCatch(SetData(data.frame(), "Distance", 5L), error = identity)
  expect_equal(class(condition), c("std::logic_error", "C++Error", "error", "condition"))
  CloseProject()
})

test_that("the entry points answer under their published symbol names", {
  skip_without_engine()
  call <- function(name, ...) .Call(paste0("vorpa4r_", name), ..., PACKAGE = "vorpa4r")
  expect_true(call("LoadVorpa", engine_path()))
  expect_true(call("OpenProject", fixture()))
  expect_identical(call("GetData", "Budget"), 3.5)
  expect_null(call("SetData", 6, "Budget", 0L))
  expect_identical(GetData("Budget"), 6)
  expect_true(call("CloseProject"))
  expect_false(call("CloseProject"))
})

test_that("failed loads and opens say why, on standard output and as a warning", {
  skip_without_engine()
  open_model()
  project <- fixture()
  corrupt <- file.path(tempdir(), "corrupt.json")
  writeLines('{ "identifiers": [ { "name": "A", "kind": "set" ', corrupt)
  missing_lib <- file.path(tempdir(), "libnothing.so")
  # call, result, message (a regular expression)
  cases <- list(
    list(quote(OpenProject(project)), FALSE,
         "^Couldn't open project .*model.json: vorpaerror [0-9]+: .*still open$"),
    list(quote(LoadVorpa(missing_lib)), FALSE,
         paste0("^Couldn't load VORPA library in .*libnothing.so: .*libnothing.so: cannot open shared ",
                "object file: No such file or directory; the open project .*model.json was closed$")),
    list(quote(LoadVorpa("libc.so.6")), FALSE,
         paste0("^Couldn't load VORPA library in libc.so.6: not the VORPA engine: it lacks [0-9]+ ",
                "of its functions \\(.*VorpaServerProjectOpenW.*VorpaSetAddElementRecursiveW.*\\)$")),
    list(quote(OpenProject(project)), FALSE, "^Load Vorpa library first..$"),
    list(quote(LoadVorpaAndOpenProject(engine_path(), corrupt)), FALSE,
         "^Couldn't open project .*corrupt.json: vorpaerror [0-9]+: .*corrupt.json.*line 2"),
    list(quote(OpenProject(fixture("does-not-exist.json"))), FALSE,
         "^Couldn't open project .*does-not-exist.json: vorpaerror [0-9]+: .*No such file"))
  for (case in cases) {
    warnings <- character()
    output <- capture.output(result <- withCallingHandlers(eval(case[[1]]), warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    }))
    expect_identical(result, case[[2]], label = deparse(case[[1]]))
    expect_length(warnings, 1)
    expect_match(warnings, case[[3]], label = deparse(case[[1]]))
    expect_identical(output, warnings)
  }
  # A load that succeeds with a project open says that it closed it.
  expect_true(OpenProject(project))
  expect_output(expect_true(LoadVorpa(engine_path())),
                "^Loaded VORPA library in .*libvorpa3.so; the open project .*model.json was closed$")
  expect_output(expect_true(LoadVorpa(engine_path())), NA)
  expect_false(CloseProject())
})
