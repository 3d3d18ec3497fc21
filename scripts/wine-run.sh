#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's own prefix
# with the null display driver and the Polish code page (1250).
#   wine-run.sh BUILD_DIR PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
shift
prefix=$("$here/wine-prefix.sh" "$build_dir" null)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# Now and then Wine fails to start a program at all ("ShellExecuteEx
# failed", from its start.exe, before any of the program runs): such a run
# gets one more try. Whatever the program itself reports counts as it is.
# The program's output (both streams, as one) is shown once it ends.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
  code=0
  # Set for Wine only: the shell itself need not have the Polish locale.
  env LC_ALL=pl_PL.UTF-8 wine "$@" >"$output" 2>&1 || code=$?
  cat "$output"
  if [ "$code" -ne 0 ] && [ "$attempt" -eq 1 ] && grep -q 'ShellExecuteEx' "$output"; then
    echo "wine-run: Wine did not start $1; once more" >&2
    sleep 1
    continue
  fi
  exit "$code"
done
