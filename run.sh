#!/usr/bin/env bash
# Builds an optimised build with debug info and starts Kavoria from its own folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/tools/install-deps.sh"
build="$here/build/release"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORIA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build/Kavoria"
exec ./kavoria "$@"
