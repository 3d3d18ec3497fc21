#!/usr/bin/env bash
# Set-up, build (x64 and an i686 build of the library) and every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build -j "$jobs"

cmake -S . -B build-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLISTMSGS_LIBRARY_ONLY=ON
cmake --build build-i686 -j "$jobs"

scripts/wine-prefix.sh build null >/dev/null
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
