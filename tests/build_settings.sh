#!/usr/bin/env bash
# The build settings do not stick: after a configure with HOME_URL and
# ENGINE_IMAGE, a plain one builds HomeUrl's default and embeds the stand-in.
#   build_settings.sh SOURCE_DIR SCRATCH_BUILD_DIR
set -euo pipefail
source=$1 scratch=$2
rm -rf "$scratch"
home_flags="$scratch/app/CMakeFiles/qlookup_home_url.dir/flags.make"
image_flags="$scratch/resources/CMakeFiles/qlookup_resources.dir/flags.make"
expect() {  # expect FILE TEXT WHAT
  grep -qF -- "$2" "$1" || { echo "FAIL: $3: $2 not in $1"; exit 1; }
}
make -s -C "$source" configure BUILD="$scratch" HOME_URL=http://example.invalid/site ENGINE_IMAGE="$source/README.md"
expect "$home_flags" 'HOME_URL=\"http://example.invalid/site\"' "the given HomeUrl"
expect "$image_flags" "$source/README.md" "the given engine image"
make -s -C "$source" configure BUILD="$scratch"
expect "$home_flags" 'HOME_URL=\"http://127.0.0.1:8917/\"' "a plain configure's HomeUrl"
expect "$image_flags" "$scratch/bin/node.dll" "a plain configure's engine image"
rm -rf "$scratch"
echo "build settings: 1 passed, 0 failed"
