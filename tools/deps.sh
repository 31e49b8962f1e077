#!/usr/bin/env bash
# Installs the Debian packages the build needs, and those named as its
# arguments (tools/bench-deps.sh names the benchmarks'), when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
          qt6-charts-dev libqt6opengl6-dev qt6-datavisualization-dev qt6-declarative-dev qt6-translations-l10n
          libzip-dev libsqlite3-dev libssl-dev mdbtools-dev python3 libgl-dev libegl-dev libglu1-mesa libglu1-mesa-dev fonts-dejavu-core
          xvfb xauth locales "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The users' locale: the suite also runs its tests under it.
if ! locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'; then
  echo "Generating the it_IT.UTF-8 locale"
  $sudo_cmd localedef -i it_IT -f UTF-8 it_IT.UTF-8
fi
