# One-command entry points. `make demo` and `make test` do their own set-up on a fresh machine.
SHELL := /bin/bash
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
RLIB       := $(abspath $(BUILD))/rlib
ENGINE     := $(abspath $(BUILD))/libvorpa3.so
RPKG_SRC   := $(abspath $(BUILD))/rpkg-src/vorpa4r

# Debian packages the project builds, tests and benchmarks with, and nothing else: their
# recommends would pull in some 640 more packages (LaTeX fonts, a database server, an X
# terminal) that no target here uses, and most of a fresh machine's set-up time with them.
DEB_PACKAGES := cmake g++ make pkg-config clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev \
  r-base-dev r-cran-rcpp r-cran-testthat r-cran-data.table r-cran-bench valgrind

.PHONY: all deps build contract rpkg asan tsan test test-cpp test-asan test-tsan test-fuzz test-r check-r model-r demo bench fuzz format clean valgrind

all: build

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory rpkg

# Copies the engine contract (contract/vorpa_engine.h) into every deliverable that keeps one.
contract:
	contract/copies.sh sync

# The R package is built with R's own tools, outside CMake, into build/rlib. It is built from
# a copy in the build directory: R compiles inside the package's src/, and two build trees
# compiling in one source folder would overwrite each other's objects.
rpkg:
	@rm -rf $(RPKG_SRC) && mkdir -p $(RLIB) $(RPKG_SRC) && \
	tar -C vorpa4r --exclude='*.o' --exclude='*.so' -cf - . | tar -C $(RPKG_SRC) -xf - && \
	R CMD INSTALL --library=$(RLIB) $(RPKG_SRC) >$(BUILD)/rpkg-install.log 2>&1 \
	|| { cat $(BUILD)/rpkg-install.log; exit 1; }

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORPA_SANITIZE=ON -DVORPA_R_LIBRARY=$(RLIB) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only what the tests of calls from several threads need is built under ThreadSanitizer.
TSAN_TARGETS := r4vorpa_threads_tests
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORPA_THREAD_SANITIZE=ON -DVORPA_R_LIBRARY=$(RLIB) >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)

test: build asan tsan
	$(MAKE) --no-print-directory test-cpp test-asan test-tsan test-fuzz test-r check-r

test-cpp:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE no-asan

# The interrupt test is left out: the host's interrupt reaches R as R's own signal handler
# does, by a plain write of R's interrupt flag from outside the running call, which
# ThreadSanitizer reports by design.
test-tsan:
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R "^r4vorpa_threads_tests[.]" -E "ThreadsWithInterrupts"

# A brief run of every fuzz target; `make fuzz` runs them longer.
test-fuzz:
	./tests/fuzz/run.sh $(BUILD)-fuzz 20

# R cannot read the package's UTF-8 test files in the C locale, which a bare CI shell may have;
# tests of other locales set theirs in the processes they start.
R_TEST_ENV := LANG=C.UTF-8 LC_ALL=C.UTF-8 VORPA4R_ENGINE=$(ENGINE)

test-r:
	cd vorpa4r/tests && $(R_TEST_ENV) R_LIBS=$(RLIB) Rscript testthat.R

# The R package's lifecycle model (run by ctest with 3000 calls and a fixed seed) with many
# more calls and a random seed, which it prints; SEED=n repeats a run.
STEPS ?= 50000
model-r: build
	R_LIBS=$(RLIB) LANG=C.UTF-8 LC_ALL=C.UTF-8 Rscript --vanilla tests/vorpa4r/lifecycle_model.R \
	  --engine $(ENGINE) --probe $(abspath $(BUILD))/libvorpa_live_handle_probe.so \
	  --projects tests/vorpa4r/projects --steps $(STEPS) $(if $(SEED),--seed $(SEED))

check-r:
	@rm -rf $(BUILD)/check && mkdir -p $(BUILD)/check && cd $(BUILD)/check && \
	R CMD build --no-build-vignettes $(RPKG_SRC) >build.log 2>&1 || { cat build.log; exit 1; }; \
	$(R_TEST_ENV) _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual vorpa4r_*.tar.gz >check.log 2>&1; \
	status=$$?; cat check.log | tail -n 40; \
	if [ $$status -ne 0 ] || grep -q -E '^Status: .*(ERROR|WARNING)' check.log; then echo "R CMD check failed"; exit 1; fi

demo: build
	./examples/run-demo.sh $(BUILD)

# The data road through the host under valgrind: no error in the project's own code.
valgrind: build
	./tests/r4vorpa/engine/e2e/valgrind-road.sh $(BUILD)

bench: build
	./bench/run.sh $(BUILD)

fuzz: deps
	./tests/fuzz/run.sh $(BUILD)-fuzz 300

format:
	find sim r4vorpa tests bench vorpa4r/src -name '*.cpp' -o -name '*.h' | grep -v RcppExports | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BUILD)-fuzz
