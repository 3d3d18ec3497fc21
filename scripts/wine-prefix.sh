#!/usr/bin/env bash
# Makes (once) and prints the project's Wine prefix inside a build folder.
#   wine-prefix.sh BUILD_DIR [null|x11|desktop][-dpiN]
# null: the null display driver, for tests without an X display.
# x11:  the normal driver with a managed-off caption, for Xvfb and screenshots.
# desktop: the normal driver as it comes, for a desktop with a window manager.
# -dpiN (x11-dpi144): a prefix of its own whose display has N dots per inch
# (144 is 150 % scaling) instead of 96, so that the others stay at 96.
# Making a prefix takes a while (15 to 20 s) the first time: one line on
# standard error says so while it goes on.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
kind=${2:-null}
driver=$kind
dpi=
if [[ "$kind" =~ ^(.*)-dpi([0-9]+)$ ]]; then
  driver=${BASH_REMATCH[1]}
  dpi=$((10#${BASH_REMATCH[2]}))
  if [ "$dpi" -lt 48 ] || [ "$dpi" -gt 960 ]; then
    echo "wine-prefix: no display has $dpi dots per inch" >&2
    exit 2
  fi
fi
prefix="$build_dir/wineprefix-$kind"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
announced=
announce() {
  [ -n "$announced" ] || echo "wine-prefix: setting up the Wine prefix $prefix (once; it takes 15 to 20 s)" >&2
  announced=1
}
# A prefix made while only 64-bit Wine was installed has an empty 32-bit system
# folder; once 32-bit Wine is there (Debian's wine32, whose loader becomes
# `wine`) no program starts in it at all ("could not load kernel32.dll"), and
# updating it does not help. Such a prefix is made anew.
if [ -f "$prefix/.ready" ] && [ -x /usr/lib/wine/wine ] &&
  [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  mkdir -p "$prefix"
fi
# A crash must end the program, not wait in a debugger for someone to attach.
if [ ! -f "$prefix/.ready" ] || [ ! -f "$prefix/.no-debugger-2" ]; then
  announce
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f "/usr/share/wine/fonts/$f" ] && cp "/usr/share/wine/fonts/$f" "$fonts/"
  done
  if [ "$driver" = null ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  elif [ "$driver" = x11 ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  fi
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
  wineserver -w || true
  touch "$prefix/.ready" "$prefix/.no-debugger-2"
fi
# Wine's Uniscribe has no fallback face of its own for Han, Kana, Hangul,
# Bopomofo and emoji, and draws boxes for them: it takes one per script tag
# (the tag's letters reversed, in hex; 0 for symbols) from here. Older
# prefixes get them too, without being made anew.
if [ ! -f "$prefix/.uniscribe-fallback-1" ]; then
  announce
  key='HKCU\Software\Wine\Uniscribe\Fallback'
  for tag in 696e6168 616e616b 676e6168 6f706f62; do # hani kana hang bopo
    wine reg add "$key" /v "$tag" /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  wine reg add "$key" /v 0 /d Symbola /f >/dev/null 2>&1
  wineserver -w || true
  touch "$prefix/.uniscribe-fallback-1"
fi
# Wine 8 takes the display's DPI from the user's LogPixels, and without it
# from the machine's (where it keeps 96 for a new prefix): both say the same,
# so that no reader of either sees another scale.
if [ -n "$dpi" ] && [ ! -f "$prefix/.dpi-$dpi" ]; then
  announce
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w || true
  touch "$prefix/.dpi-$dpi"
fi
echo "$prefix"
