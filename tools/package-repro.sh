#!/usr/bin/env bash
# Is the Debian package reproducible? Builds it twice from these sources with
# the release preset, in two build folders whose paths differ (in length
# too), under two umasks and packed at two different times, and compares the
# two .deb files byte for byte. On a difference it says which files differ.
#
# Run by hand (it makes two release builds; not part of ./test.sh):
#   tools/package-repro.sh [--keep]
# The build folders lie beside the sources' other builds (build-repro-*), so
# that a compiler cache serves them as it serves build-release; since a
# cached object could carry the path of the build that made it, the check
# also looks for the sources' path in every packaged file. --keep leaves the
# two build folders in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)

first="$source/build-repro-a"
second="$source/build-repro-in-una-cartella-dal-nome-molto-piu-lungo"
work=$(mktemp -d /tmp/ambrivo-repro.XXXXXX)
if [ "${1:-}" = "--keep" ]; then
  trap 'rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work" "$first" "$second"' EXIT
fi
rm -rf "$first" "$second"

# build_package FOLDER UMASK: configures, builds and packs; prints the .deb.
build_package() {
  local folder=$1
  (
    umask "$2"
    cmake -S "$source" -B "$folder" --preset release >"$work/configure-$(basename "$folder").log"
    cmake --build "$folder" -j"$(nproc)" >"$work/build-$(basename "$folder").log"
    cd "$folder"
    rm -f ambrivo-v_*.deb
    cpack -G DEB >"$work/cpack-$(basename "$folder").log"
  )
  ls "$folder"/ambrivo-v_*.deb
}

echo "Building in $first ..."
deb_a=$(build_package "$first" 022)
sleep 2
echo "Building in $second ..."
deb_b=$(build_package "$second" 002)

echo "Package dated $(dpkg-deb --fsys-tarfile "$deb_a" | tar -tv --full-time | head -n 1 | awk '{print $4, $5}')" \
     "(the date of the changelog's first entry, or SOURCE_DATE_EPOCH)"
status=0
# Neither build folder (both lie in the sources' folder) nor the sources.
if dpkg-deb --fsys-tarfile "$deb_a" | tar -xO | grep -aq -- "$source"; then
  echo "A file of the package names the folder $source"
  status=1
fi
if cmp -s "$deb_a" "$deb_b"; then
  echo "Reproducible: $(basename "$deb_a") is the same byte for byte ($(sha256sum <"$deb_a" | cut -c1-16)...)"
else
  echo "NOT reproducible: $deb_a and $deb_b differ"
  for side in a b; do
    deb=$deb_a
    [ "$side" = a ] || deb=$deb_b
    dpkg-deb -R "$deb" "$work/unpacked-$side"
    dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time >"$work/unpacked-$side.list"
  done
  diff -r "$work/unpacked-a" "$work/unpacked-b" || true
  diff "$work/unpacked-a.list" "$work/unpacked-b.list" || true
  status=1
fi
exit $status
