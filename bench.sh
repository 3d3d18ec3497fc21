#!/usr/bin/env bash
# Builds the benchmark into build/ and runs it under Wine (null display driver,
# code page 1250); writes build/bench.json. Not part of ./test.sh.
#   ./bench.sh [--quick] [--no-peer] [--no-million] [--large N] [--peer-large N] [--million N]
# BENCH_CPU=N pins the run to CPU N (default: the last one); BENCH_CPU=none
# runs unpinned.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build --target listmsgs_bench -j "$(nproc)"

# Every window call of Wine is a round trip to the wineserver. With the program
# and the server on different CPUs each trip waits for a wake-up, and a scroll
# bar redraw then costs 1 to 5 ms, varying from run to run; on one CPU it is
# steady. The server must be started under the pin, so a running one (of
# other programs in this prefix) is waited for first.
cpu=${BENCH_CPU:-$(( $(nproc) - 1 ))}
pin=()
if [ "$cpu" != none ]; then
  prefix=$(scripts/wine-prefix.sh build null)
  if ! WINEPREFIX="$prefix" timeout 5 wineserver -w 2>/dev/null; then
    echo "bench: waiting for the other Wine programs of build/ to end"
    WINEPREFIX="$prefix" wineserver -w
  fi
  pin=(taskset -c "$cpu")
fi
"${pin[@]}" scripts/wine-run.sh build build/bench/listmsgs_bench.exe --json build/bench.json "$@"
