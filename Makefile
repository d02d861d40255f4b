# Quick start: `make run` starts the shell, `make test` builds and runs every test
# (the normal build, the sanitizer build and the bounds tables fortified).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
RUN_DIR := $(CURDIR)/run

.PHONY: all build run test test-default test-asan test-fortify clean

all: build

build/build.ninja:
	cmake --preset default -DKALDER_WERROR=$(WERROR)

build: build/build.ninja
	cmake --build --preset default -j $(JOBS)

build-asan/build.ninja:
	cmake --preset asan -DKALDER_WERROR=$(WERROR)

build-fortify/build.ninja:
	cmake --preset fortify -DKALDER_WERROR=$(WERROR)

# The shell runs in run/, beside a copy of the shipped symbol table, with a
# registry of its own, so its log files stay out of the source tree.
run: build
	mkdir -p $(RUN_DIR)/registry
	cp data/NXLSsym.tbl $(RUN_DIR)/
	cd $(RUN_DIR) && KALDER_REGISTRY_ROOT=$(RUN_DIR)/registry $(CURDIR)/build/kalder

test: test-default test-asan test-fortify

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

clean:
	rm -rf build build-asan build-clang build-fortify run
