#!/usr/bin/env bash
# Set-up, the x64 build (library, tests, demo, bench, then the example programs
# built against the installed package), the i686 build (library, tests, demo
# and the examples), the trap build (library and tests compiled so that
# undefined behaviour stops the program), then the trap build's tests, and
# side by side every test of the x64 build and every test of the i686 build
# but the end-to-end one (32-bit programs, in a 64-bit Wine prefix: it runs
# both).
# The exit status is non-zero when a test of any of the three runs fails.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
bash scripts/setup.sh
jobs=$(nproc)
# The parts of control/ include only parts below them, and reach the
# facade's header only where a record knows its owner.
bash scripts/include-graph.sh >/dev/null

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
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest -DLISTMSGS_LIBRARY_ONLY=OFF \
  -DLISTMSGS_BUILD_TESTS=ON -DLISTMSGS_BUILD_DEMO=ON -DLISTMSGS_BUILD_BENCH=OFF
cmake --build build-i686 -j "$jobs"
build_example build-i686 cmake/mingw-w64-i686.cmake

# The trap build runs only these tests (the randomized and the hostile ones,
# the texts that Wine's shaping cannot take,
# and the worst cases with sizes at the ends of int):
# only their programs are built there.
trap_tests='^(test_stress|test_stress_findings|test_hostile|test_alloc_failure|test_linear|test_wine_text_faults)$'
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
scripts/wine-prefix.sh build-i686 null >/dev/null
# Smoke test of the installed package: the example sets up a control and closes it.
scripts/wine-run.sh build build/example/ListMsgsExample.exe --selftest
scripts/wine-run.sh build-i686 build-i686/example/ListMsgsExample.exe --selftest
# The same for the Unicode example: UTF-8 mode, texts in and out as UTF-16.
scripts/wine-run.sh build build/example/ListMsgsUnicode.exe --selftest
scripts/wine-run.sh build-i686 build-i686/example/ListMsgsUnicode.exe --selftest
failed=()
ctest --test-dir build-trap --output-on-failure -j "$jobs" --timeout 900 -R "$trap_tests" || failed+=(trap)
# The x64 and the i686 runs go side by side, each with half of the CPUs. Most
# of either run is one chain of tests that take turns at the clipboard (one
# per Wine prefix, so one per build), which waits more than it computes: side
# by side the two take hardly longer than the i686 run alone. The i686 run's
# report is printed after the x64 one's. The end-to-end tests (label e2e:
# the demo's and the Unicode example's) run in the x64 run only, after the
# rest: they drive the same sources on either, and the demo's typed Polish
# letters now and then go astray, so a second run would mostly add a second
# chance of that (the i686 programs are still built, and run by hand with
# ctest --test-dir build-i686 -L e2e).
i686_jobs=$((jobs > 1 ? jobs / 2 : 1))
x64_jobs=$((jobs - i686_jobs > 0 ? jobs - i686_jobs : 1))
i686_log=build-i686/ctest.log
ctest --test-dir build-i686 --output-on-failure -j "$i686_jobs" --timeout 900 -LE e2e \
  >"$i686_log" 2>&1 &
i686_run=$!
trap '[ -z "$i686_run" ] || kill "$i686_run" 2>/dev/null || true' EXIT
ctest --test-dir build --output-on-failure -j "$x64_jobs" --timeout 900 -LE e2e || failed+=(x64)
# xdotool now and then loses a typed Polish letter under Xvfb: the end-to-end
# tests get a second try (a fault in the programs fails both).
ctest --test-dir build --output-on-failure --timeout 900 -L e2e --repeat until-pass:2 ||
  failed+=(e2e)
i686_status=0
wait "$i686_run" || i686_status=$?
i686_run=
cat "$i686_log"
[ "$i686_status" -eq 0 ] || failed+=(i686)
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: tests failed in: ${failed[*]}" >&2
  exit 1
fi
