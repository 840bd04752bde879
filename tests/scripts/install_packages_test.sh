#!/usr/bin/env bash
# The set-up script, run by a user who is not root on a Debian system that lacks two packages, with sudo and without.
# Stand-ins for dpkg-query, apt-get and sudo print what they are asked instead of doing it.
#   install_packages_test.sh <path of scripts/install-packages>
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/scripts" "$work/bin"
cp "$1" "$work/scripts/install-packages"
printf '# wanted\nalpha\nbeta\n' >"$work/scripts/packages.txt"
for tool in bash dirname env grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*"\n' >"$work/bin/apt-get"
chmod 755 "$work/bin/dpkg-query" "$work/bin/apt-get"

as_user=()
if ((EUID == 0)); then
  command -v setpriv >/dev/null || exit 77
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_user[@]}" test -x "$work/scripts/install-packages" || exit 77  # below a directory closed to other users
fi

failed=0
expect() {
  local status=0 output
  output=$("${as_user[@]}" env PATH="$work/bin" "$work/scripts/install-packages" 2>&1) || status=$?
  if [[ $status != "$1" || $output != "$2" ]]; then
    printf 'With %s, expected status %s and\n%s\nbut got status %s and\n%s\n\n' "$3" "$1" "$2" "$status" "$output"
    failed=1
  fi
}

expect 1 "Missing packages: alpha beta
They must be installed as root, and there is no sudo here to do it. As root, run:
  apt-get update && apt-get install -y --no-install-recommends alpha beta" "no sudo"

printf '#!/bin/sh\necho "sudo $*"\n' >"$work/bin/sudo"
chmod 755 "$work/bin/sudo"
expect 0 "Installing alpha beta
sudo apt-get update
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends alpha beta" "sudo"

exit "$failed"
