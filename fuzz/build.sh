#!/bin/sh
# Builds the CPayload fuzzer with clang's libFuzzer.
# Needs the Debian packages clang (or clang-14) and libclang-rt-14-dev.
# Usage: fuzz/build.sh [output folder]   (default: build-fuzz next to the sources)
# Run:   <output>/payload_fuzz -max_total_time=600 <output>/corpus
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build-fuzz}
mkdir -p "$out/corpus"

cxx=${CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
  done
fi
[ -n "$cxx" ] || { echo "clang++ not found (install clang and libclang-rt-14-dev)" >&2; exit 1; }

# CPayload does not need Qt; the Qt include paths are there for the shared headers.
qt_flags=$(pkg-config --cflags Qt6Core 2>/dev/null || true)

# shellcheck disable=SC2086
"$cxx" -std=c++20 -g -O1 -fPIC -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" -I"$root/interfaces" $qt_flags \
  "$here/payload_fuzz.cpp" "$root/common/CPayload.cpp" \
  -o "$out/payload_fuzz"
echo "$out/payload_fuzz"
