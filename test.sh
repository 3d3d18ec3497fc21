#!/usr/bin/env bash
# Set-up, the x64 build (library, tests, demo, bench, then the example program
# built against the installed package), the i686 build (library, demo and
# example: compiled and linked only, there is no 32-bit Wine), and every test.
# The exit status is the tests' (ctest's).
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

scripts/wine-prefix.sh build null >/dev/null
# Smoke test of the installed package: the example sets up a control and closes it.
scripts/wine-run.sh build build/example/ListMsgsExample.exe --selftest
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
