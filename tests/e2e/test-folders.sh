#!/usr/bin/env bash
# Makes (setup) or removes (cleanup) three folders holding a copy of qlookup.exe
# for the first-run tests that a program under Wine cannot set up itself:
#   e2e-readonly  cannot be written: a read-only bind mount (root writes
#                 through chmod);
#   e2e-full      has room for the program but not for the engine: a small
#                 tmpfs;
#   e2e-dangling  has node.dll as a symbolic link to a file in a folder that
#                 does not exist (Wine cannot make links).
# Where mounting is not allowed a folder is left writable, marked so, and its
# test skips itself.
set -u
action=$1 base=$2 program=${3:-}
readonly_folder="$base/e2e-readonly" full_folder="$base/e2e-full" dangling_folder="$base/e2e-dangling"

for folder in "$readonly_folder" "$full_folder" "$dangling_folder"; do
  while mountpoint -q "$folder" 2>/dev/null; do umount "$folder" 2>/dev/null || break; done
  rm -rf "$folder"
done
[ "$action" = setup ] || exit 0

mkdir -p "$readonly_folder" "$full_folder"
cp "$program" "$readonly_folder/"
if ! { mount --bind "$readonly_folder" "$readonly_folder" && mount -o remount,ro,bind "$readonly_folder"; } 2>/dev/null; then
  umount "$readonly_folder" 2>/dev/null
  touch "$readonly_folder/writable"
fi

mkdir -p "$dangling_folder"
cp "$program" "$dangling_folder/"
ln -s "$dangling_folder/missing/node.dll" "$dangling_folder/node.dll"

room=$(( $(stat -c %s "$program") + 64 * 1024 ))
if mount -t tmpfs -o size=$room tmpfs "$full_folder" 2>/dev/null; then
  cp "$program" "$full_folder/"
else
  cp "$program" "$full_folder/" && touch "$full_folder/roomy"
fi
exit 0
