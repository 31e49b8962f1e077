#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info), with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, otherwise one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/jobs-option.sh
check_jobs
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
