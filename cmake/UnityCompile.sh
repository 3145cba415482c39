#!/bin/sh
# The compiler launcher of the unity builds (cmake/Toolchain.cmake, tw_unity_build): runs the
# compile command it is given and, when a unity batch fails, lists the files the batch holds, so
# the log names them beside the compiler's message.
"$@" && exit 0
status=$?
source_file=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-c" ]; then source_file="$argument"; fi
  previous="$argument"
done
case "$source_file" in
  *unity_*_cxx.cxx|*unity_*_c.c)
    echo "unity batch $source_file failed; it holds:" >&2
    sed -n 's/^#include "\(.*\)"$/  \1/p' "$source_file" >&2
    ;;
esac
exit $status
