#!/usr/bin/env bash
# What Kalder needs on a Debian or Ubuntu machine: each package is checked,
# and the missing ones are installed with apt-get, as root or through sudo
# when it needs no password. Where nothing can be installed, one line names
# the packages and the script fails.
#
#   scripts/install-deps.sh [--check] build|test|ci|bench
#
#   build  the program: make, CMake, Ninja, g++, protobuf (the messages
#          between the client library and its server), libedit for line editing
#   test   also what `make test` needs: Python 3, GoogleTest, clang with its
#          sanitizer runtime, mandoc (the man page is linted), readelf
#   ci     also the fuzz harnesses' runtime
#   bench  the program and Google Benchmark, tclsh
#   --check  names what is missing and fails, installing nothing
#
# `make run` runs it for build, `make test` for test, .ci/run for ci.
set -euo pipefail

# One line per package: the group that needs it, the Debian package, and the
# check that finds it there. Each group takes the groups it names in
# GROUP_INCLUDES too. A new package is one more line here.
PACKAGES='
build  make                command -v make
build  cmake               command -v cmake
build  ninja-build         command -v ninja
build  g++                 command -v g++
build  pkg-config          command -v pkg-config
build  libedit-dev         pkg-config --exists libedit
build  protobuf-compiler   command -v protoc
build  libprotobuf-dev     test -f /usr/include/google/protobuf/message.h
test   python3             command -v python3
test   libgtest-dev        test -f /usr/include/gtest/gtest.h
test   clang               command -v clang++
test   libclang-rt-14-dev  has_clang_runtime asan
test   mandoc              command -v mandoc
test   binutils            command -v readelf
ci     libclang-rt-14-dev  has_clang_runtime fuzzer
bench  libbenchmark-dev    test -f /usr/include/benchmark/benchmark.h
bench  tcl                 command -v tclsh
'

# The groups each group takes in.
group_includes() {
    case "$1" in
        build) echo "build" ;;
        test) echo "build test" ;;
        ci) echo "build test ci" ;;
        bench) echo "build bench" ;;
        *) return 1 ;;
    esac
}

# Whether clang's runtime of that kind (asan, fuzzer) is installed.
has_clang_runtime() {
    local found
    for found in /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt."$1"-x86_64.a; do
        [ -f "$found" ] && return 0
    done
    return 1
}

check_only=0
if [ "${1:-}" = "--check" ]; then
    check_only=1
    shift
fi
if [ $# -ne 1 ] || ! groups=$(group_includes "$1"); then
    echo "usage: $0 [--check] build|test|ci|bench" >&2
    exit 2
fi

missing=()
while read -r group package check; do
    [ -n "$group" ] || continue
    case " $groups " in *" $group "*) ;; *) continue ;; esac
    case " ${missing[*]:-} " in *" $package "*) continue ;; esac
    if ! eval "$check" >/dev/null 2>&1; then missing+=("$package"); fi
done <<< "$PACKAGES"

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$check_only" -eq 1 ]; then
    echo "kalder: missing packages: ${missing[*]}" >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true >/dev/null 2>&1; then
    as_root=(sudo -n)
else
    echo "kalder: missing packages (install them as root: apt-get install ${missing[*]})" >&2
    exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
    echo "kalder: missing packages (no apt-get here to install them): ${missing[*]}" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
