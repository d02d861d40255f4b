# Quick start: `make run` starts the shell, `make test` builds and runs every test
# (the normal build, the sanitizer build, the bounds tables fortified, and the
# Debian package); `make package` builds the package. Both first install what
# the machine lacks (scripts/install-deps.sh: with apt-get, as root or through
# sudo; else they name the packages and stop).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
RUN_DIR := $(CURDIR)/run
DEPS := bash scripts/install-deps.sh

.PHONY: all build run test test-default test-asan test-fortify clean deps-build deps-test example

all: build

build/build.ninja:
	cmake --preset default -DKALDER_WERROR=$(WERROR)

build: build/build.ninja
	cmake --build --preset default -j $(JOBS)

deps-build:
	$(DEPS) build

deps-test:
	$(DEPS) test

build-asan/build.ninja:
	cmake --preset asan -DKALDER_WERROR=$(WERROR)

build-fortify/build.ninja:
	cmake --preset fortify -DKALDER_WERROR=$(WERROR)

# The shell runs in run/, beside a copy of the shipped symbol table, with a
# registry of its own, so its log files stay out of the source tree. Only the
# program is built for it.
run: deps-build
	@$(MAKE) --no-print-directory build/build.ninja
	cmake --build --preset default -j $(JOBS) --target kalder
	mkdir -p $(RUN_DIR)/registry
	cp data/NXLSsym.tbl $(RUN_DIR)/
	cd $(RUN_DIR) && KALDER_REGISTRY_ROOT=$(RUN_DIR)/registry $(CURDIR)/build/kalder

# One of the examples (examples/NAME.sim), run as `kalder NAME quit` in
# run/examples/ on a copy, beside a copy of the symbol table, so that its logs
# stay out of the source tree: `make example NAME=inbound_call`.
NAME ?= inbound_call
example: deps-build
	@$(MAKE) --no-print-directory build/build.ninja
	cmake --build --preset default -j $(JOBS) --target kalder
	mkdir -p $(RUN_DIR)/examples $(RUN_DIR)/registry
	cp data/NXLSsym.tbl examples/$(NAME).sim $(RUN_DIR)/examples/
	cd $(RUN_DIR)/examples && KALDER_REGISTRY_ROOT=$(RUN_DIR)/registry $(CURDIR)/build/kalder $(NAME) quit

test: deps-test
	@$(MAKE) --no-print-directory test-default test-asan test-fortify test-package

test-default: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The bounds tables built with -D_FORTIFY_SOURCE=2 -O2: the fortified string
# calls check the size of the member they write into, so they stop an
# overflow from one field into the next inside a struct, which the
# sanitizers (watching whole objects only) let pass.
test-fortify: build-fortify/build.ninja
	cmake --build --preset fortify -j $(JOBS)
	ctest --preset fortify -j $(JOBS)

# The Debian package, from a Release build of its own (build-package/)
# configured for the prefix /usr, so that its registry value lies in
# /etc/kalder/registry: `make package` builds build-package/kalder_*.deb,
# `make test-package` also checks what dpkg -c lists in it. It is optimised
# with -O2, as Debian builds its packages (g++ 12 at -O3 warns falsely of
# overlapping string copies).
.PHONY: package test-package
build-package/build.ninja:
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DCMAKE_INSTALL_PREFIX=/usr -DKALDER_TESTS=OFF -DKALDER_WERROR=$(WERROR)

package: build-package/build.ninja
	cmake --build build-package -j $(JOBS) --target package

test-package: package
	python3 tests/install/test_package.py build-package

# The benchmarks, in a Release build of their own (build-bench/): the
# micro-benchmarks, then script throughput beside tclsh, start-up and peak
# memory, then the tester's loop on the simulated board with and without
# KALDER_WAIT_POLL_MS. Not part of `make test` or CI. Needs Google Benchmark
# (libbenchmark-dev); BENCH_ARGS passes options to the throughput driver
# (for instance --passes 10000).
.PHONY: bench
bench:
	cmake --preset bench -DKALDER_WERROR=$(WERROR)
	cmake --build --preset bench -j $(JOBS)
	build-bench/bench/kalder_micro
	build-bench/bench/kalder_cycle
	python3 bench/throughput.py build-bench/bench/kalder_measure build-bench/kalder data/NXLSsym.tbl $(BENCH_ARGS)
	python3 bench/wait_loop.py build-bench/kalder data/NXLSsym.tbl

# The fuzz harnesses (tests/fuzz/), built with clang, libFuzzer and the
# sanitizers in build-fuzz/: `make fuzz` runs each for FUZZ_SECONDS, all at
# once (FUZZ_FORK=N gives each N workers); `make fuzz-smoke` runs each for
# 30 seconds, as CI does. Their saved inputs are replayed by `make test`.
FUZZ_SECONDS ?= 600
FUZZ_FORK ?= 1
.PHONY: fuzz fuzz-smoke fuzz-build
build-fuzz/build.ninja:
	cmake --preset fuzz -DKALDER_WERROR=$(WERROR)

fuzz-build: build-fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

fuzz: fuzz-build
	FUZZ_FORK=$(FUZZ_FORK) bash tests/fuzz/run_fuzz.sh build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	FUZZ_FORK=1 bash tests/fuzz/run_fuzz.sh build-fuzz 30

# `make memcheck`: the transcript suite under valgrind (any memory error, or
# any definite or indirect leak, fails its case), then the flatness check:
# one kalder process, in an optimised build of its own (build-memcheck/),
# must hold the same resident memory and open files after 1,000,000 passes
# of a replayed loop as after 100,000. Not part of `make test` or CI.
VALGRIND ?= valgrind -q --error-exitcode=99 --leak-check=full \
	--errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect
.PHONY: memcheck
build-memcheck/build.ninja:
	cmake -S . -B build-memcheck -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DKALDER_TESTS=OFF -DKALDER_WERROR=$(WERROR)

memcheck: build build-memcheck/build.ninja
	KALDER_TEST_WRAPPER="$(VALGRIND)" ctest --preset default -j $(JOBS) -R '^transcript\.'
	cmake --build build-memcheck -j $(JOBS) --target kalder
	python3 tests/memcheck/flatness.py build-memcheck/kalder data/NXLSsym.tbl

clean:
	rm -rf build build-asan build-clang build-fortify build-bench build-fuzz build-package build-memcheck run
