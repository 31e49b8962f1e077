#!/usr/bin/env bash
# Runs a benchmark counting the instructions of its sides under valgrind's
# callgrind instead of timing them, and prints its "-instructions" RESULT
# lines; the exit code is the benchmark's.
#
#   tools/bench-instructions.sh build/bench/<benchmark> [its arguments]
#
# A folder of its own holds callgrind's files while it runs and goes after
# it. AMB_BENCH_ROUND_COUNT=N runs N rounds of every measure instead of their
# own counts. tools/bench-deps.sh installs valgrind.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: tools/bench-instructions.sh build/bench/<benchmark> [arguments]" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind is missing: tools/bench-deps.sh installs it" >&2; exit 2; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/ambrivo-instructions.XXXXXX")
trap 'rm -rf "$folder"' EXIT
status=0
AMB_BENCH_INSTRUCTIONS="$folder" "$@" || status=$?
exit "$status"
