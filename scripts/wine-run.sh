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
# Set for Wine only: the shell itself need not have the Polish locale.
exec env LC_ALL=pl_PL.UTF-8 wine "$@"
