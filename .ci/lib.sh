# Sourced by .ci/run and every step in .ci/steps: the helpers they share. Messages start with
# the name of the script that failed, so a long CI log shows at once which step it was.
# shellcheck shell=bash

ci_name=$(basename "$0" .sh)

# fail MESSAGE...: reports the failure on standard error and ends the script.
fail() {
    echo "$ci_name: $*" >&2
    exit 1
}

# expect_same EXPECTED ACTUAL WHAT: fails unless the two files hold the same bytes, showing
# where they part and the start of both as characters.
expect_same() {
    local expected=$1 actual=$2 what=$3
    cmp -s "$expected" "$actual" && return 0
    cmp "$expected" "$actual" >&2 || true
    # head ends od early on a long file; under pipefail that must not end the script before
    # the failure is told.
    echo "--- expected" >&2
    od -c "$expected" | head -40 >&2 || true
    echo "--- actual" >&2
    od -c "$actual" | head -40 >&2 || true
    fail "$what differs"
}

# install_missing PACKAGE...: installs, with apt-get, those of the Debian packages named that
# are not installed yet, so a fresh machine gets what a step needs and a machine that has it
# all asks no registry. As root it calls apt-get itself, otherwise through sudo.
install_missing() {
    local missing=() package
    for package in "$@"; do
        [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = 'install ok installed' ] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    local started=$SECONDS as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    echo "$ci_name: installed ${missing[*]} in $((SECONDS - started)) s"
}

# timed NAME COMMAND...: runs the command and reports how long it took, so the log shows
# where CI spends its time.
timed() {
    local name=$1 started=$SECONDS
    shift
    "$@"
    echo "$ci_name: $name took $((SECONDS - started)) s"
}
