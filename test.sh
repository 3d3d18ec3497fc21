#!/usr/bin/env bash
# Set-up, the x64 build (library, tests, demo, bench, then the example program
# built against the installed package), the i686 build (library, demo and
# example: compiled and linked only, there is no 32-bit Wine), the trap build
# (library and tests compiled so that undefined behaviour stops the program),
# then the trap build's tests and every test of the x64 build.
# The exit status is non-zero when a test of either run fails.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
bash scripts/setup.sh
jobs=$(nproc)

# Installs build folder $1 into $1/install and builds examples/ against it
# in $1/example with toolchain $2.
build_example() {
  rm -rf "$1/install"
  cmake --install "$1" --prefix "$1/install" >/dev/null
  cmake -S examples -B "$1/example" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/$2" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$root/$1/install" >/dev/null
  cmake --build "$1/example" -j "$jobs"
}

cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build -j "$jobs"
build_example build cmake/mingw-w64-x86_64.cmake

cmake -S . -B build-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLISTMSGS_LIBRARY_ONLY=OFF -DLISTMSGS_BUILD_TESTS=OFF \
  -DLISTMSGS_BUILD_DEMO=ON -DLISTMSGS_BUILD_BENCH=OFF
cmake --build build-i686 -j "$jobs"
build_example build-i686 cmake/mingw-w64-i686.cmake

# The trap build runs only these tests (the randomized and the hostile ones):
# only their programs are built there.
trap_tests='^(test_stress|test_stress_findings|test_hostile|test_alloc_failure)$'
cmake -S . -B build-trap -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest -DLISTMSGS_TRAP_UB=ON \
  -DLISTMSGS_BUILD_TESTS=ON -DLISTMSGS_BUILD_DEMO=OFF -DLISTMSGS_BUILD_BENCH=OFF
# Each test is named after its program.
trap_programs=$(ctest --test-dir build-trap -N -R "$trap_tests" | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ -z "$trap_programs" ]; then
  echo "test.sh: no test of the trap build matches $trap_tests" >&2
  exit 1
fi
# shellcheck disable=SC2086 # one target per word
cmake --build build-trap -j "$jobs" --target $trap_programs

scripts/wine-prefix.sh build null >/dev/null
scripts/wine-prefix.sh build-trap null >/dev/null
# Smoke test of the installed package: the example sets up a control and closes it.
scripts/wine-run.sh build build/example/ListMsgsExample.exe --selftest
status=0
ctest --test-dir build-trap --output-on-failure -j "$jobs" --timeout 900 -R "$trap_tests" || status=$?
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900 || status=$?
exit "$status"
