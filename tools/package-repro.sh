#!/usr/bin/env bash
# Is the Debian package reproducible? Builds it twice from these sources with
# the release preset, in two build folders whose paths differ (in length
# too), under two umasks (the second a strict one, 077, as on a hardened
# build machine), the first with the compiler cache as this machine has it
# set up and the second without it, and packed at two different times, and
# compares the two .deb files byte for byte. When they differ it says where: with
# diffoscope when it is installed, otherwise with the bytes that differ, the
# listings of the package's ar members and of its control and data archives,
# and the files whose contents differ.
#
# Run by hand (it makes two release builds; not part of ./test.sh):
#   tools/package-repro.sh [--keep] [--jobs N]
# --jobs N builds with N jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, or one
# per core). The build folders lie beside the sources' other builds
# (build-repro-*), so that a compiler cache serves the first as it serves
# build-release, with objects another folder's build may have made; the second
# compiles everything itself, so that a cached object that differs from a
# fresh one (a source path the cache gave the compiler in another form) shows.
# Since a cached object could carry the path of the build that made it, the
# check also looks for the sources' path in every packaged file.
# --keep leaves the two build folders in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)

usage() {
  echo "Usage: tools/package-repro.sh [--keep] [--jobs N]" >&2
  exit 2
}
. "$source/tools/jobs-option.sh"
keep=no
while [ $# -gt 0 ]; do
  if take_jobs_option "$@"; then shift "$jobs_taken"; continue; fi
  case $1 in
    --keep) keep=yes ;;
    *) usage ;;
  esac
  shift
done
check_jobs

first="$source/build-repro-a"
second="$source/build-repro-in-una-cartella-dal-nome-molto-piu-lungo"
work=$(mktemp -d /tmp/ambrivo-repro.XXXXXX)
if [ "$keep" = yes ]; then
  trap 'rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work" "$first" "$second"' EXIT
fi
# Interrupted, it still clears up (the EXIT trap runs on the way out).
trap 'exit 130' INT TERM
rm -rf "$first" "$second"

# logged LOG COMMAND...: runs the command into its log; when it fails, shows
# the end of the log (the log itself goes with the work folder).
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 && return 0
  { echo "Failed: $*"; echo "The end of its output:"; tail -n 40 "$log"; } >&2
  return 1
}

# build_package FOLDER UMASK CACHE: configures, builds and packs, with the
# compiler cache (CACHE "on", as set up) or without it ("off"); prints the .deb.
build_package() {
  local folder=$1 name built
  name=$(basename "$1")
  (
    # A command substitution does not stop at a failure by itself. Nor,
    # interrupted, does it end before the step it runs (a trap waits for it),
    # so that the clearing up comes after the build has stopped.
    set -e
    trap 'exit 130' INT TERM
    umask "$2"
    if [ "$3" = off ]; then export CCACHE_DISABLE=1; fi
    logged "$work/configure-$name.log" cmake -S "$source" -B "$folder" --preset release
    logged "$work/build-$name.log" cmake --build "$folder" -j"$jobs"
    cd "$folder"
    rm -f ambrivo-v_*.deb
    logged "$work/cpack-$name.log" cpack -G DEB
  )
  built=$?
  [ "$built" -eq 0 ] || return "$built"
  ls "$folder"/ambrivo-v_*.deb
}

# listings DEB SIDE: what the package holds, one listing a file, in $work.
listings() {
  ar tv "$1" >"$work/$2.ar"
  dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time >"$work/$2.control"
  dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time >"$work/$2.data"
  dpkg-deb -R "$1" "$work/unpacked-$2"
}

# explain: says how the two packages differ.
explain() {
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$deb_a" "$deb_b" || true
    return
  fi
  echo "(diffoscope is not installed: cmp, ar, tar and diff follow)"
  cmp -l "$deb_a" "$deb_b" >"$work/bytes" || true
  echo "Bytes that differ: $(wc -l <"$work/bytes") (offset, octal values), the first 20:"
  sed -n 1,20p "$work/bytes"
  listings "$deb_a" a
  listings "$deb_b" b
  for part in ar control data; do
    echo "--- the listings of the $part archive:"
    diff "$work/a.$part" "$work/b.$part" && echo "(the same)"
  done
  echo "--- the contents:"
  diff -r "$work/unpacked-a" "$work/unpacked-b" && echo "(the same)"
  return 0
}

echo "Building in $first with $jobs jobs, umask 022, with the compiler cache ..."
deb_a=$(build_package "$first" 022 on)
sleep 2
echo "Building in $second with $jobs jobs, umask 077, without the compiler cache ..."
deb_b=$(build_package "$second" 077 off)

# The listings are read whole (no early exit of a reader, which would leave
# the writer a broken pipe).
dated=$(dpkg-deb --fsys-tarfile "$deb_a" | tar -tv --full-time | awk 'NR == 1 {print $4, $5}')
echo "Package dated $dated (the date of the changelog's first entry, or SOURCE_DATE_EPOCH)"
status=0
# Neither build folder (both lie in the sources' folder) nor the sources.
naming=$(dpkg-deb --fsys-tarfile "$deb_a" | tar -xO | grep -ac -- "$source" || true)
if [ "${naming:-0}" -gt 0 ]; then
  echo "A file of the package names the folder $source"
  status=1
fi
if cmp -s "$deb_a" "$deb_b"; then
  echo "Reproducible: $(basename "$deb_a") is the same byte for byte ($(sha256sum <"$deb_a" | cut -c1-16)...)"
else
  echo "NOT reproducible: $deb_a and $deb_b differ"
  explain
  status=1
fi
exit $status
