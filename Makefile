# Quick start: `make run` starts the shell, `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
RUN_DIR := $(CURDIR)/run

.PHONY: all build run test test-default test-asan clean

all: build

build/build.ninja:
	cmake --preset default -DKALDER_WERROR=$(WERROR)

build: build/build.ninja
	cmake --build --preset default -j $(JOBS)

build-asan/build.ninja:
	cmake --preset asan -DKALDER_WERROR=$(WERROR)

# The shell runs in run/, beside a copy of the shipped symbol table, with a
# registry of its own, so its log files stay out of the source tree.
run: build
	mkdir -p $(RUN_DIR)/registry
	cp data/NXLSsym.tbl $(RUN_DIR)/
	cd $(RUN_DIR) && KALDER_REGISTRY_ROOT=$(RUN_DIR)/registry $(CURDIR)/build/kalder

test: test-default test-asan

test-default: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build build-asan build-clang run
