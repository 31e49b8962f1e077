#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, as many at once as
# the build's jobs (CMAKE_BUILD_PARALLEL_LEVEL when it is set, otherwise one
# per core).
set -euo pipefail
cd "$(dirname "$0")"
. tools/jobs-option.sh
check_jobs
./tools/deps.sh
./tools/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
# Once more under the locale of every user: amounts and dates must not follow the process locale.
LC_ALL=it_IT.UTF-8 ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
