#!/usr/bin/env bash
# Makes the demo library with one command: installs the packages the build needs
# (tools/setup.sh build), builds only the generator, in Release, in a build folder of its own,
# and writes the full demo: its libraries, sound files, blocking files and hit files.
# Usage: tools/make_demo_library.sh [--help] [--] [folder]     (default: build-demo/DemoLibrary)
# The build folder is $TW_DEMO_BUILD_DIR, else build-demo/. The first run spends a few minutes
# building the generator; later runs only write the library again (a few seconds). $TW_JOBS
# limits the parallel compile jobs (default: one per core).
set -euo pipefail

usage() {
  echo "Usage: tools/make_demo_library.sh [--] [folder]     (default: build-demo/DemoLibrary)"
  echo "Builds the demo-library generator (in Release, in \$TW_DEMO_BUILD_DIR, else build-demo/;"
  echo "\$TW_JOBS compile jobs, default one per core) and writes the full demo into the folder."
}

# The command line is checked before anything is built.
folder=""
options=1
for word in "$@"; do
  if [[ $options == 1 && $word == "--" ]]; then
    options=0
  elif [[ $options == 1 && ( $word == "-h" || $word == "--help" ) ]]; then
    usage
    exit 0
  elif [[ $options == 1 && $word == -?* ]]; then
    echo "make_demo_library: unknown option $word" >&2
    usage >&2
    exit 2
  elif [[ -n $folder ]]; then
    echo "make_demo_library: one folder only" >&2
    usage >&2
    exit 2
  else
    folder="$word"
  fi
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_DEMO_BUILD_DIR:-$here/build-demo}"
folder="${folder:-$build/DemoLibrary}"

bash "$here/tools/setup.sh" build

export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$here"

echo "make_demo_library: building the generator in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_SANITIZE=OFF -DTW_BUILD_TESTS=OFF \
  -DTW_BUILD_BENCHMARKS=OFF --log-level=WARNING
cmake --build "$build" --target make_demo_library -j "${TW_JOBS:-$(nproc)}"

echo "make_demo_library: writing the demo library"
start=$(date +%s)
"$build/tools/make_demo_library" -- "$folder"
echo "make_demo_library: written in $(( $(date +%s) - start )) s; point the program's library location at $folder"
