#!/bin/sh
# Unpacks Debian's current kernel into the folder $1. Installing it would change how this machine boots.
set -eu
rm -rf "$1"
mkdir -p "$1/download" "$1/modules"
cd "$1/download"
apt-get -qq download "$(apt-cache depends linux-image-amd64 | sed -n 's/ *Depends: //p')"
dpkg-deb --extract ./*.deb .
find lib/modules/*/kernel/fs lib/modules/*/kernel/lib lib/modules/*/kernel/block \
  lib/modules/*/kernel/crypto lib/modules/*/kernel/drivers/ata lib/modules/*/kernel/drivers/scsi \
  -name '*.ko' -exec mv -t ../modules {} +
mv boot/vmlinuz-* ../vmlinuz
cd ..
rm -r download
