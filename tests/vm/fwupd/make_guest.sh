#!/bin/sh
# Makes the Debian root in which fwupd runs, as the ext2 image $1, from Debian's packages alone.
# As root mmdebstrap works in a chroot; as anyone else, in a user namespace of its own.
set -eu
mmdebstrap --quiet --variant=minbase --include=fwupd,udisks2,dbus,udev --format=ext2 \
  bookworm "$1.new" </dev/null
mv "$1.new" "$1"
