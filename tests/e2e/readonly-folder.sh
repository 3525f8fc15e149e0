#!/usr/bin/env bash
# Makes (setup) or removes (cleanup) a folder that cannot be written, holding a
# copy of qlookup.exe, for the test of a first run that cannot deploy the
# engine. Root can write through chmod, so the folder is a read-only bind
# mount. Where mounting is not allowed the folder is left writable, marked so,
# and the test skips itself.
set -u
action=$1 folder=$2 program=${3:-}
case "$action" in
  setup)
    umount "$folder" 2>/dev/null
    rm -rf "$folder" && mkdir -p "$folder" && cp "$program" "$folder/"
    if ! { mount --bind "$folder" "$folder" && mount -o remount,ro,bind "$folder"; } 2>/dev/null; then
      umount "$folder" 2>/dev/null
      touch "$folder/writable"
    fi
    ;;
  cleanup)
    umount "$folder" 2>/dev/null
    rm -rf "$folder"
    ;;
esac
exit 0
