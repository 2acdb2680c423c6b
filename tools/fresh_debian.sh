#!/usr/bin/env bash
# Tries the README's "Build and run" as a new user would on a bare machine:
# builds a minimal Debian 12 tree with debootstrap (variant minbase) from the
# mirror this machine's apt uses, installs only the README's install line in
# it, copies the checkout in, and runs the README's two commands there as a
# plain user (chroot in a mount namespace of its own, so that nothing stays
# mounted). Prints the time of each step and ends non-zero when one fails.
# It downloads and builds everything anew, several minutes in all: too slow
# for .ci/run, so run it by hand, as root, before a release. With
# --print-lines it prints the three lines it would run and stops (the tools
# test checks them against .ci/run).
#   tools/fresh_debian.sh [MIRROR]
#   tools/fresh_debian.sh --print-lines
set -euo pipefail
cd "$(dirname "$0")/.."

# The README's lines: the install line and the two commands that follow it
# in "Build and run", as indented there.
mapfile -t lines < <(sed -n '/^## Build and run/,/^## /s/^    //p' README.md | head -n 3)
install=${lines[0]-}
[[ $install == "apt-get update && apt-get install "* && ${#lines[@]} = 3 ]] ||
  { echo "fresh_debian.sh: README's Build and run has no install line and two commands"; exit 1; }
if [ "${1-}" = --print-lines ]; then
  printf '%s\n' "${lines[@]}"
  exit 0
fi
[ "$(id -u)" = 0 ] || { echo "fresh_debian.sh: run it as root (debootstrap and chroot need root)"; exit 1; }
for tool in debootstrap unshare chroot; do
  command -v $tool >/dev/null || { echo "fresh_debian.sh: $tool is missing (apt-get install debootstrap)"; exit 1; }
done
mirror=${1:-$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
  2>/dev/null || true; } | awk '$1 ~ /^(URIs:|deb)$/ && $2 ~ /^https?:\/\/.*\/debian\/?$/ { print $2; exit }')}
[ -n "$mirror" ] || { echo "fresh_debian.sh: no Debian mirror in /etc/apt; name one"; exit 1; }

failed=0
work=$(mktemp -d /var/tmp/fresh_debian.XXXXXX)
# The logs outlive a failure; the tree does not.
# shellcheck disable=SC2317 # run by the trap
clean_up() {
  local logs
  if [ "$failed" != 0 ] && logs=$(mktemp -d /var/tmp/fresh_debian-logs.XXXXXX); then
    cp "$work"/*.log "$logs"/ && echo "the logs are in $logs"
  fi
  rm -rf "$work"
}
trap clean_up EXIT
root=$work/root
# step NAME COMMAND...: runs COMMAND, its output in $work/NAME.log, and prints
# its time.
step() {
  local name=$1 start status=0
  shift
  start=$(date +%s.%N)
  "$@" >"$work/$name.log" 2>&1 || status=$?
  took=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }')
  if [ $status = 0 ]; then
    printf '%-30s %7s s\n' "$name" "$took"
  else
    printf '%-30s %7s s  FAILED (status %s); the end of its output:\n' "$name" "$took" "$status"
    tail -n 40 "$work/$name.log" | sed 's/^/  | /'
    failed=1
    return 1
  fi
}
# in_root [--user] COMMAND: runs the shell command in the tree, as root or as
# the user "dev" in the copy of the checkout.
in_root() {
  local as=(/bin/sh -c)
  if [ "$1" = --user ]; then
    shift
    as=(/usr/sbin/runuser -u dev -- env -i HOME=/home/dev PATH=/usr/bin:/bin LANG=C.UTF-8
        /bin/sh -c "cd /home/dev/velt && $1")
  else
    as+=("$1")
  fi
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --fork /bin/sh -c 'mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" &&
    exec chroot "$0" "$@"' "$root" "${as[@]}"
}

echo "Debian 12 (bookworm, minbase) from $mirror"
step "debootstrap --variant=minbase" debootstrap --variant=minbase bookworm "$root" "$mirror" || exit 1
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root "useradd -m dev"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
  done | tar --null -T - -cf - | tar -xf - -C "$root/home/dev" --transform 's|^|velt/|'
in_root "chown -R dev:dev /home/dev/velt"

# The line as written; only the environment says that no one answers
# debconf's questions.
echo "as root: $install"
step "the install line" in_root "export DEBIAN_FRONTEND=noninteractive; $install" || exit 1
echo "as a user: ${lines[1]}"
step "the first command" in_root --user "${lines[1]}" || true
echo "as a user: ${lines[2]}"
step "the second command" in_root --user "${lines[2]}" || true
if [ $failed = 0 ]; then
  grep -h -E 'tests passed|tests failed' "$work"/*.log || true
  sed -n '/^Why the .* skipped tests did not run:/,/^$/p' "$work"/*.log
  echo "the README's commands ran on a bare Debian 12"
fi
exit $failed
