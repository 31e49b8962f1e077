#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info), with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, otherwise one per core.
#
#   tools/build.sh            everything: the product, the tests and the benchmarks
#   tools/build.sh --product  the product alone: the programs, the modules, the
#                             shipped files and the demo archives (./run.sh)
#
# Both build in the one folder with the same settings, so that either finds
# done what the other built: everything after the product builds only the
# tests and the benchmarks, and the product after everything builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/jobs-option.sh
check_jobs
usage() {
  echo "usage: tools/build.sh [--product]" >&2
  exit 2
}
targets=()
testing=(-DBUILD_TESTING=ON)
case $# in
  0) ;;
  1) [ "$1" = --product ] || usage
     targets=(--target ambrivo_product)
     # The folder keeps the tests as it was configured (a new one has them).
     testing=() ;;
  *) usage ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build build -j"$jobs" "${targets[@]}"
