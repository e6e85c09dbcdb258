#!/bin/sh
# Installs every Debian 12 package the suite needs to build, run, test and benchmark.
# Safe to run again; uses sudo when not root.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-webengine-dev libqt6svg6 qt6-image-formats-plugins
  libetpan-dev libgnutls28-dev libvmime-dev libsqlite3-dev
  libgtest-dev libgmock-dev
  clang lld libclang-rt-dev
  xvfb xauth imagemagick poppler-utils x11-utils sqlite3
  dovecot-imapd dovecot-lmtpd exim4-daemon-light openssl perl
  xdg-utils fonts-dejavu-core fonts-liberation
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
