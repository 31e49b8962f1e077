#!/usr/bin/env bash
# Does an upgrade of the Debian package keep the administrator's site
# settings? Packs three versions of the release build and installs them on
# this machine with dpkg, as root:
#   1. the first version, whose site settings the administrator edits (the
#      company shared in a group folder);
#   2. a newer version shipping the same site settings: the edit is kept
#      without a question;
#   3. a newer version whose shipped site settings changed too: dpkg keeps
#      the edit (--force-confold stands for the administrator's answer) and
#      puts the new file beside it as .dpkg-dist; an unedited file takes the
#      new content.
# Where the tests' start-up probe is built (./build), the installed AmbrivoV
# is started once as a user and must prepare the folder the edited setting
# names. The package is purged at the end.
#
# Run by hand, as root, on a machine where ambrivo-v is not installed:
#   tools/package-upgrade.sh [--jobs N] [release build folder]   (default: build-release)
# --jobs N builds with N jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, or one per
# core). The three packages are packed outside the build folder, whose own
# package stays where it is; the build folder is configured back to its own
# settings and built again at the end, so that it holds what it packs.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)

usage() {
  echo "Usage: tools/package-upgrade.sh [--jobs N] [release build folder]" >&2
  exit 2
}
. "$source/tools/jobs-option.sh"
build=
while [ $# -gt 0 ]; do
  if take_jobs_option "$@"; then shift "$jobs_taken"; continue; fi
  case $1 in
    -*) usage ;;
    *) [ -z "$build" ] || usage; build=$1 ;;
  esac
  shift
done
check_jobs
build=$(realpath -m "${build:-build-release}")

[ "$(id -u)" -eq 0 ] || { echo "Run as root: the script installs the package with dpkg."; exit 2; }
if dpkg-query -W -f='${Status}' ambrivo-v 2>/dev/null | grep -q "installed"; then
  echo "ambrivo-v is installed on this machine: the script would replace it. Remove it first."
  exit 2
fi

work=$(mktemp -d /tmp/ambrivo-upgrade.XXXXXX)
site=/etc/ambrivo-v/installazione.ini
company=/srv/ambrivo-v-prova-aggiornamento
cached() { [ -f "$build/CMakeCache.txt" ] && sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
own_changelog=$(cached AMBRIVO_PACKAGE_CHANGELOG || true)
own_changelog=${own_changelog:-$source/data/package/changelog.in}
own_folder=$(cached AMBRIVO_INSTALL_PROGRAM_FOLDER || true)
# The build folder goes back to its own settings and is built again: the
# manual pages and the changelog a cpack takes are made by the build, and
# would otherwise still be the last test version's.
cleanup() {
  dpkg --purge ambrivo-v >/dev/null 2>&1 || true
  rm -rf "$work" "$company"
  if ! { cmake -S "$source" -B "$build" --preset release -DAMBRIVO_PACKAGE_CHANGELOG="$own_changelog" \
               -DAMBRIVO_INSTALL_PROGRAM_FOLDER="$own_folder" && cmake --build "$build" -j"$jobs"; } >/dev/null 2>&1
  then
    echo "$build could not be configured and built back to its own settings: build it before packing there." >&2
    return 1
  fi
}
trap 'cleanup || exit 1' EXIT

# pack NAME CHANGELOG PROGRAM_FOLDER: the release build packed with that
# changelog (its first entry gives the version) and that shipped setting.
pack() {
  cmake -S "$source" -B "$build" --preset release -DAMBRIVO_PACKAGE_CHANGELOG="$2" \
        -DAMBRIVO_INSTALL_PROGRAM_FOLDER="$3" >"$work/configure-$1.log"
  cmake --build "$build" -j"$jobs" >"$work/build-$1.log"
  (cd "$build" && cpack -G DEB -B "$work/pack-$1" >"$work/cpack-$1.log")
  mv "$work/pack-$1"/ambrivo-v_*.deb "$work/$1.deb"
  rm -rf "$work/pack-$1"
}

# newer_changelog VERSION DATE: an entry of VERSION on top of the sources' changelog.
newer_changelog() {
  local file="$work/changelog-$1.in"
  { printf 'ambrivo-v (%s) unstable; urgency=medium\n\n  * Versione di prova.\n\n' "$1"
    printf ' -- @AMBRIVO_PACKAGE_MAINTAINER@  %s\n\n' "$2"
    cat "$source/data/package/changelog.in"; } >"$file"
  echo "$file"
}

failures=0
check() {  # DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
setting() { sed -n 's/^CartellaProgramma=//p' "$site"; }
installed_version() { dpkg-query -W -f='${Version}' ambrivo-v; }

echo "Packing three versions in $build with $jobs jobs ..."
pack first "$source/data/package/changelog.in" ""
pack second "$(newer_changelog 5.0.1.1 'Tue, 15 Dec 2026 09:00:00 +0000')" ""
pack third "$(newer_changelog 5.0.1.2 'Wed, 16 Dec 2026 09:00:00 +0000')" /srv/ambrivo-v
for deb in first second third; do
  echo "  $deb: $(dpkg-deb -f "$work/$deb.deb" Version)"
done

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$work/first.deb" >"$work/install-first.log" 2>&1
check "the site settings are a conffile" \
  grep -q "^ $site " <(dpkg-query -W -f='${Conffiles}\n' ambrivo-v)
check "the programs are told to read $site" \
  grep -qx "ImpostazioniSito=$site" /usr/lib/ambrivo-v/installation.ini
check "the shipped setting is the build's default (empty)" test -z "$(setting)"

# The administrator shares the company in a group folder.
sed -i "s|^CartellaProgramma=.*|CartellaProgramma=$company|" "$site"
dpkg -i "$work/second.deb" </dev/null >"$work/upgrade-second.log" 2>&1
check "upgraded to $(dpkg-deb -f "$work/second.deb" Version)" \
  test "$(installed_version)" = "$(dpkg-deb -f "$work/second.deb" Version)"
check "an upgrade keeps the edited setting" test "$(setting)" = "$company"

dpkg -i --force-confold "$work/third.deb" </dev/null >"$work/upgrade-third.log" 2>&1
check "upgraded to $(dpkg-deb -f "$work/third.deb" Version)" \
  test "$(installed_version)" = "$(dpkg-deb -f "$work/third.deb" Version)"
check "an upgrade whose shipped setting changed keeps the edit" test "$(setting)" = "$company"
check "... and puts the new one beside it" grep -qx "CartellaProgramma=/srv/ambrivo-v" "$site.dpkg-dist"

probe="$source/build/tests/helpers/libambstartupprobe.so"
if [ -f "$probe" ]; then
  home="$work/utente"
  mkdir -p "$home"
  output=$(HOME="$home" XDG_DATA_HOME="$home/dati" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" \
           timeout 120 /usr/bin/AmbrivoV 2>&1 </dev/null || true)
  check "the installed AmbrivoV starts" grep -q "LOGIN Ambrivo V" <<<"$output"
  check "... on the folder the setting names" test -f "$company/ambrivo.ini"
  check "... and not on the user's own" test ! -e "$home/dati/ambrivo-v"
else
  echo "skip  the installed AmbrivoV's start (build the tests first: ./tools/build.sh)"
fi

# An unedited file follows the package.
dpkg --purge ambrivo-v >"$work/purge.log" 2>&1
check "a purge removes the site settings" test ! -e "$site"
apt-get install -y -qq "$work/first.deb" >"$work/install-again.log" 2>&1
dpkg -i "$work/third.deb" </dev/null >"$work/upgrade-unedited.log" 2>&1
check "an unedited setting takes the new shipped one" test "$(setting)" = "/srv/ambrivo-v"

echo
if [ "$failures" -eq 0 ]; then echo "Every check passed."; else echo "$failures checks failed."; fi
[ "$failures" -eq 0 ]
