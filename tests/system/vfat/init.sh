#!/bin/busybox sh
# shellcheck shell=dash
# The test machine's init: loads the modules the card needs, then on every
# card named in /cases (one device name a line) mounts it, runs the guest's
# write and unmounts it, and powers off. Every line for the harness starts
# with "quillon:".
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
while read -r module; do
  insmod "/modules/$module.ko" || echo "quillon: insmod $module failed"
done </modules.order
while read -r disk; do
  # The disks appear as their driver probes them.
  tries=0
  while [ ! -b "/dev/$disk" ] && [ $tries -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  mkdir -p /mnt
  if mount -t vfat "/dev/$disk" /mnt; then
    /guest write /mnt/boot.ini "/dev/$disk"
    echo "quillon: $disk written, status $?"
    umount /mnt || echo "quillon: umount $disk failed"
  else
    echo "quillon: mount $disk failed"
  fi
done </cases
echo "quillon: done"
poweroff -f
