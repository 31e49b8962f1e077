#!/usr/bin/env bash
# Installs what is missing, builds the programs (the tests and benchmarks are
# ./test.sh's), prepares a ready program folder with the demo data (./run)
# and starts AmbrivoV there.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
./tools/build.sh --product

program=build/program
target=run
shipped="$target/.shipped"
mkdir -p "$target" "$shipped"
# The programs and libraries of the build always replace the old ones. Every
# other file (report layouts, grid layouts, pictures, settings, help) is
# replaced only while the user has not changed it since it was shipped: a
# layout changed with "Modifica Layout" is kept.
(cd "$program" && find . -type f) | while read -r file; do
  file=${file#./}
  case "$file" in
    user2.mdb|data2.mdb|locdata2.mdb|ambrivov.dat) continue ;;
  esac
  mkdir -p "$(dirname "$target/$file")"
  if [ -x "$program/$file" ] || [[ "$file" == *.so* ]]; then
    cp -p "$program/$file" "$target/$file"
    continue
  fi
  mkdir -p "$(dirname "$shipped/$file")"
  if [ ! -e "$target/$file" ] || cmp -s "$target/$file" "$shipped/$file"; then
    cp -p "$program/$file" "$target/$file"
  elif ! cmp -s "$target/$file" "$program/$file"; then
    echo "Kept your own $target/$file (the build's is in $program/$file)."
  fi
  cp -p "$program/$file" "$shipped/$file"
done
for db in user data locdata; do
  [ -f "$target/$db.mdb" ] || cp build/demo/$db.mdb "$target/$db.mdb"
done
folder=$(cd "$target" && pwd)
if [ ! -f "$target/ambrivov.dat" ]; then
  # A Server installation: its data folder is its own program folder.
  printf '%s/\r\n0\r\n' "$folder" > "$target/ambrivov.dat"
fi

if [ ! -x "$target/AmbrivoV" ]; then
  echo "The program folder is ready in $folder, but AmbrivoV is not built yet."
  exit 0
fi
exec "$target/AmbrivoV" "$@"
