#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when missing.
# python3 runs the data generator; a suite checks that data/ is what it writes.
# xdg-utils resolves link handlers as the desktop does, for the suite of the kavo:// scheme.
# fonts-liberation2 is metric-compatible with Arial, the skin's font, so the program looks as its
# skin was drawn on every machine; the suites see only it and DejaVu (tests/fonts.conf).
# dpkg-dev and file let cpack find the package's dependencies from its libraries (dpkg-shlibdeps);
# desktop-file-utils and appstream check the installed desktop entry and AppStream data.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
          qt6-qpa-plugins fonts-dejavu-core fonts-liberation2 python3 xdg-utils
          dpkg-dev file desktop-file-utils appstream)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
