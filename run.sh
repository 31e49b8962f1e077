#!/usr/bin/env bash
# Installs what is missing, builds, prepares a ready program folder with the
# demo data (./run) and starts AmbrivoV there.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
./tools/build.sh

program=build/program
target=run
mkdir -p "$target"
# Programs, libraries, reports and settings of the build; the user's data in
# ./run is kept from one start to the next.
for item in "$program"/*; do
  name=$(basename "$item")
  case "$name" in
    user2.mdb|data2.mdb|locdata2.mdb|ambrivov.dat) continue ;;
  esac
  rm -rf "$target/$name"
  cp -a "$item" "$target/$name"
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
