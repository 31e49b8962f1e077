#!/usr/bin/env bash
# Installs what the benchmarks need beyond the build, when any is missing:
# valgrind, whose callgrind counts the instructions of their sides
# (tools/bench-instructions.sh), with the headers the benchmarks include to
# count (build them again once it is installed), and zip, the bare side of
# the backup's measure. The tests need neither.
set -euo pipefail
exec "$(dirname "$0")/deps.sh" valgrind zip
