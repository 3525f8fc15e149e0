#!/usr/bin/env bash
# Removes from the build's Wine prefix the font links, the substitutes and the
# menu and message box fonts that scripts/wine-run writes, so that the Chinese
# text test run next passes only if the runner writes them again on its own
# start.
#   font_links_removed.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
file="$build/font-links-removed.reg"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' '' \
  '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' '"SimSun"=-' '"宋体"=-' '' \
  '[-HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' '' \
  '[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]' '"MenuFont"=-' '"MessageFont"=-' | iconv -f UTF-8 -t UTF-16 > "$file"
WINEPREFIX="$build/wineprefix" "$root/scripts/wine-run" regedit /S "Z:${file//\//\\}"
# Asked without the runner, which would write them again first.
if WINEPREFIX="$build/wineprefix" WINEDEBUG=-all wine reg query \
  'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v SimSun </dev/null >/dev/null 2>&1; then
  echo "the font substitutes are still there" >&2
  exit 1
fi
echo "font links removed"
