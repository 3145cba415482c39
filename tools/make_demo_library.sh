#!/usr/bin/env bash
# Generates the demo library: builds the generator when needed, then writes the libraries.
# Usage: tools/make_demo_library.sh [folder]     (default: build/DemoLibrary)
# The build folder is $TW_BUILD_DIR, else build/; it is configured as the test build when it
# does not exist yet. The packages of tools/setup.sh must be installed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_BUILD_DIR:-$here/build}"
folder="${1:-$build/DemoLibrary}"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON
fi
cmake --build "$build" --target make_demo_library
"$build/tools/make_demo_library" "$folder"
