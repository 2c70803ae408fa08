#!/usr/bin/env bash
# The README's commands as a new user meets them: in a minimal root of this machine's Debian
# release (mmdebstrap's minbase, apt told to install no Recommends, as slim container images
# are), made from the archive and proxy settings this machine's apt uses. There, as root, the
# game command runs on a pseudo-terminal to the menu and Exit, then the test command and the
# package command, each exactly as the README writes it, and CONTRIBUTING's developer build in
# another copy of the sources; then a new user starts the installed game from its home folder
# and gets the help. If the root cannot be made the step fails.
# The root's base and the packages the commands download are kept between runs in
# REVERSI_CI_CACHE (default /var/cache/reversi-ci), outside the clone.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh

# Everything mounted here goes with this process however it ends: a mount namespace of its own.
if [ -z "${REVERSI_CI_OWN_MOUNTS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || fail "needs root, to make the root and mount in it"
    exec unshare --mount --propagation private env REVERSI_CI_OWN_MOUNTS=1 bash "$0" "$@"
fi
install_missing mmdebstrap git tar util-linux bsdutils

# shellcheck source=/dev/null
. /etc/os-release
{ [ "${ID:-}" = debian ] && [ -n "${VERSION_CODENAME:-}" ]; } ||
    fail "this machine is not a Debian release with a code name (/etc/os-release: ${PRETTY_NAME:-?})"
release=$VERSION_CODENAME
arch=$(dpkg --print-architecture)
# Only root may read the cache: the base keeps apt's settings, a proxy's password among them.
cache_folder=${REVERSI_CI_CACHE:-/var/cache/reversi-ci}
install -d -m 0700 "$cache_folder"
cache=$cache_folder/$release-$arch
mkdir -p "$cache/archives/partial"
# One run at a time uses the cache.
exec 9>"$cache/lock"
flock 9

scratch=$(mktemp -d /var/tmp/reversi-fresh-debian.XXXXXX)
root=$scratch/root
cleanup() {
    # The root's mounts first: the removal stays on this file system whatever is left.
    if [ -d "$root" ]; then
        umount -R "$root/var/cache/apt/archives" "$root/dev" "$root/proc" 2>/dev/null || true
    fi
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

# The sources of Debian's archive that this machine's apt reads, one line each, and apt's
# settings for reaching them (proxies, and how old a Release file may be).
debian_sources() {
    # shellcheck disable=SC2016 # apt's own placeholders
    apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' |
        awk '$1 == "deb" && $5 == "Debian" { print "deb", $2, $3, $4 }' | sort -u
}
debian_sources >"$scratch/sources.list"
if [ ! -s "$scratch/sources.list" ]; then
    # The origin is read from the archive's Release files, which a machine may not have yet.
    apt-get update -q >/dev/null
    debian_sources >"$scratch/sources.list"
fi
[ -s "$scratch/sources.list" ] || fail "this machine's apt has no source of Debian's archive"
apt-config dump | grep -E '^Acquire::([a-z]+::Proxy|Check-Valid-Until |Check-Date )' \
    >"$scratch/apt-acquire.conf" || true

# The base: remade when the sources or settings change, or once a week.
key=$(cat "$scratch/sources.list" "$scratch/apt-acquire.conf" | sha256sum | cut -c1-16)
base=$cache/base-$key.tar
if [ -n "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    echo "$ci_name: the base of the root from the cache"
else
    echo "$ci_name: making a minimal root of Debian $release from:"
    sed 's/^/    /' "$scratch/sources.list"
    rm -rf "$cache"/base-*.tar "$cache/new-base.tar"
    started=$SECONDS
    # The settings go into the root too, for the README's own apt-get.
    if ! mmdebstrap --variant=minbase --mode=root --format=tar \
        --aptopt="$scratch/apt-acquire.conf" --aptopt='APT::Install-Recommends "false"' \
        --skip=cleanup/apt/lists "$release" "$cache/new-base.tar" "$scratch/sources.list" \
        >"$scratch/mmdebstrap.log" 2>&1; then
        tail -30 "$scratch/mmdebstrap.log" >&2
        fail "mmdebstrap cannot make a minimal root of Debian $release (its log above)"
    fi
    mv "$cache/new-base.tar" "$base"
    echo "$ci_name: mmdebstrap made it in $((SECONDS - started)) s"
fi

mkdir "$root"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf /etc/hosts "$root/etc/"
mount -t proc proc "$root/proc"
# A /dev of its own, with the devices a build and a terminal need, and its own terminals.
mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
for device in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$device"
    mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
for stream in stdin:0 stdout:1 stderr:2; do
    ln -s "/proc/self/fd/${stream#*:}" "$root/dev/${stream%:*}"
done
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

# The files of this work tree, committed or not, without build folders, copied to the folder
# of the root given.
copy_sources() {
    mkdir -p "$root$1"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ ! -e "$file" ] || printf '%s\0' "$file"
        done | tar --null -T - -cf - | tar -xf - -C "$root$1"
}
sources=/root/reversi
developer_sources=/root/reversi-developer
copy_sources "$sources"
copy_sources "$developer_sources"

# Commands in the root run as root, in a clean environment, from the sources.
root_environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=xterm LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for name in http_proxy https_proxy ftp_proxy no_proxy CTEST_PARALLEL_LEVEL; do
    [ -z "${!name:-}" ] || root_environment+=("$name=${!name}")
done
in_root() {
    in_root_at "$sources" "$@"
}
in_root_at() {
    local folder=$1
    shift
    chroot "$root" env -i -C "$folder" "${root_environment[@]}" "$@"
}

# The commands of the README and CONTRIBUTING, as .ci/run and the package step find them.
set_up_command() {
    local file=$1 pattern=$2 found
    found=$(grep -E "^    \\\$\\(command -v sudo\\) apt-get update && .*$pattern" "$file" |
        sed 's/^    //')
    { [ -n "$found" ] && [ "$(wc -l <<<"$found")" -eq 1 ]; } ||
        fail "$file: not one command matching '$pattern'"
    printf '%s' "$found"
}
readme_command() {
    set_up_command README.md "$1"
}
game_command=$(readme_command '&& build/reversi$')
test_command=$(readme_command '&& ctest --test-dir build --output-on-failure$')
developer_command=$(set_up_command CONTRIBUTING.md '-DREVERSI_BENCH=ON .*&& ctest ')
package_command=$(readme_command 'cpack -G DEB')

# The game command on a pseudo-terminal of the root's: once the menu is there, 4 and Enter.
play_to_exit() {
    local screen=$scratch/game-command.log started=$SECONDS deadline=$((SECONDS + 900))
    mkfifo "$scratch/keys"
    # In a process group of its own, to be ended whole.
    setsid chroot "$root" env -i -C "$sources" "${root_environment[@]}" \
        script -qfec "$game_command" /dev/null <"$scratch/keys" >"$screen" 2>&1 &
    local player=$!
    exec 3>"$scratch/keys"
    until grep -q '4\.Exit' "$screen"; do
        if ! kill -0 "$player" 2>/dev/null || ((SECONDS > deadline)); then
            tail -40 "$screen" >&2
            kill -- -"$player" 2>/dev/null || true
            fail "the README's game command ended or took too long before the menu (above)"
        fi
        sleep 0.2
    done
    printf '4\n' >&3
    deadline=$((SECONDS + 60))
    while kill -0 "$player" 2>/dev/null; do
        if ((SECONDS > deadline)); then
            tail -5 "$screen" | cat -v >&2
            kill -- -"$player" 2>/dev/null || true
            fail "the game did not end at 4 and Enter in its menu (above)"
        fi
        sleep 0.2
    done
    local status=0
    wait "$player" || status=$?
    exec 3>&-
    echo "$ci_name: the end of what the game command showed:"
    tail -5 "$screen" | cat -v
    echo
    [ "$status" -eq 0 ] || fail "the README's game command ended with status $status"
    echo "$ci_name: the README's game command took $((SECONDS - started)) s to the menu and Exit"
}
play_to_exit
timed "the README's test command" in_root bash -c "$test_command" </dev/null |
    tee "$scratch/test-command.log"
# The width table's check against the Unicode data skips where the data is missing: here it
# must have run, with the data the test command installs.
grep -Eq 'Test +#[0-9]+: character_width_test\.[a-z_0-9]*_unicode_data \.+ +Passed' \
    "$scratch/test-command.log" ||
    fail "the README's test command did not check the width table against the Unicode data"
timed "CONTRIBUTING's developer build" in_root_at "$developer_sources" bash -c \
    "$developer_command" </dev/null
timed "the README's package command" in_root bash -c "$package_command" </dev/null
in_root test -x /usr/games/reversi || fail "the package command installed no /usr/games/reversi"

# A new user starts the installed game from its home folder and asks for the help.
chroot "$root" useradd --create-home --shell /bin/bash player
clear=$'\e[H\e[2J'
menu="1.Newgame"$'\n'"2.Help"$'\n'"3.Game History"$'\n'"4.Exit"$'\n'
{
    printf '%s' "$clear$clear$menu$clear"
    cat Help.txt
    [ "$(tail -c1 Help.txt | od -An -c | tr -d ' ')" = '\n' ] || printf '\n'
    printf '%s' "$clear$menu$clear"
} >"$scratch/help-screen"
printf '2\nq\n4\n' | chroot "$root" runuser -l player -c reversi >"$scratch/player-screen" ||
    fail "the installed game, started by a new user, ended with status $?"
if ! cmp -s "$scratch/help-screen" "$scratch/player-screen"; then
    diff <(cat -v "$scratch/help-screen") <(cat -v "$scratch/player-screen") | head -20 >&2 || true
    fail "the installed game started from a new user's home folder: not the screens of its help"
fi
echo "$ci_name: a new user's reversi shows the installed help"

# The cache keeps only packages that the archive still has.
in_root apt-get autoclean -q >/dev/null
