# Sourced by the CI scripts: install_missing PACKAGE... installs, with apt-get, those of the
# Debian packages named that are not installed yet, so a fresh machine gets what a step needs
# and a machine that has it all asks no registry.
install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    local started=$SECONDS
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    echo "installed ${missing[*]} in $((SECONDS - started)) s"
}
