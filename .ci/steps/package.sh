#!/usr/bin/env bash
# Builds the Debian package with Debian's own hardening flags, checks it with lintian (an error
# or a warning fails the step), checks its metadata, file list and man page, makes the source
# archive and builds the package again from it elsewhere to see the same bytes, unpacks it into
# a scratch root and plays the unpacked game through its menu; checks `cmake --install` the
# same way.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing cmake g++ ninja-build dpkg-dev gzip groff-base binutils lintian mandoc

build="build-package"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The package is built by the README's own command, up to the point where it would install
# it on this machine; that last part is then only simulated.
# shellcheck disable=SC2016 # the README's text, not to be expanded here
install_part=' && $(command -v sudo) apt-get install -y ./build-package/reversi_*.deb'
package_command=$(grep -E '^    \$\(command -v sudo\) apt-get update && .* cpack -G DEB' README.md |
    sed 's/^    //')
[ "$(wc -l <<<"$package_command")" -eq 1 ] || fail "README.md: no single package command"
[[ $package_command == *"$install_part" ]] ||
    fail "README.md: the package command does not end by installing the package"
[[ $package_command == *dpkg-buildflags* ]] ||
    fail "README.md: the package command is not built with Debian's flags"
build_command=${package_command%"$install_part"}
# Run in the user's shell, the command leaves nothing exported behind.
# shellcheck disable=SC2016 # expanded by that shell
env -u DEB_BUILD_MAINT_OPTIONS bash -c "$build_command"' && [ -z "${DEB_BUILD_MAINT_OPTIONS+set}" ]' \
    </dev/null || fail "the package command failed, or left DEB_BUILD_MAINT_OPTIONS set"
first_built=$(date +%s)

debs=("$build"/reversi_*_*.deb)
if ((${#debs[@]} != 1)) || [ ! -f "${debs[0]}" ]; then
    fail "expected one package, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "package: ${deb}"
dpkg-deb --info "$deb"
apt-get install -s "./$deb" >"$scratch/simulated" || fail "apt-get cannot install $deb"
grep -q '^Inst reversi ' "$scratch/simulated" || fail "apt-get would not install $deb"

# Info tags are shown but pass; the overrides, each with its reason, are shown too.
lintian --fail-on error,warning --display-info --show-overrides "$deb" ||
    fail "lintian reports an error or a warning"
echo "package: lintian: no error, no warning"

field() {
    dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = reversi ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Priority)" = optional ] || fail "priority $(field Priority)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)" ||
    fail "maintainer '$(field Maintainer)' is not 'Name <address>'"
depends=$(tr ',' '\n' <<<"$(field Depends)" | sed 's/^ *//; s/[ (].*//')
for library in libc6 libstdc++6; do
    grep -qxF "$library" <<<"$depends" ||
        fail "Depends '$(field Depends)' lacks $library"
done

# The file list, exactly: Debian's places for a game, its documents and its man page.
dpkg-deb --contents "$deb" >"$scratch/listing"
sort >"$scratch/expected-contents" <<'EOF'
./usr/
./usr/games/
./usr/games/reversi
./usr/share/
./usr/share/doc/
./usr/share/doc/reversi/
./usr/share/doc/reversi/Help.txt
./usr/share/doc/reversi/README.md.gz
./usr/share/doc/reversi/changelog.gz
./usr/share/doc/reversi/copyright
./usr/share/games/
./usr/share/games/reversi/
./usr/share/games/reversi/Help.txt
./usr/share/lintian/
./usr/share/lintian/overrides/
./usr/share/lintian/overrides/reversi
./usr/share/man/
./usr/share/man/man6/
./usr/share/man/man6/reversi.6.gz
EOF
# dpkg-deb lists a link as "name -> target": the name is the third field from the end.
awk '{ print ($(NF - 1) == "->") ? $(NF - 2) : $NF }' "$scratch/listing" | sort >"$scratch/contents"
expect_same "$scratch/expected-contents" "$scratch/contents" "package file list"
grep -q '^-rwxr-xr-x root/root .* \./usr/games/reversi$' "$scratch/listing" ||
    fail "the game is not an executable owned by root"
grep -q '^lrwxrwxrwx .* \./usr/share/doc/reversi/Help\.txt -> \.\./\.\./games/reversi/Help\.txt$' \
    "$scratch/listing" || fail "the documents' Help.txt is not a link to the game's copy"

# The source archive holds the files of the repository, no more and no fewer.
(cd "$build" && cpack --config CPackSourceConfig.cmake >/dev/null)
source_archive="$build/reversi-$(field Version).tar.gz"
[ -f "$source_archive" ] || fail "no source archive $source_archive"
tar -tzf "$source_archive" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$scratch/archived"
git ls-files --cached --others --exclude-standard | sort >"$scratch/repository-files"
expect_same "$scratch/repository-files" "$scratch/archived" "the source archive's file list"

# Reproducible: the sources of the archive, without the repository's history, built by the
# same command in another folder and at a later time give the same bytes, every file dated at
# the release (the newest entry of doc/changelog).
release_epoch=$(LC_ALL=C date -u -d "$(sed -n 's/^ -- .*>  //p' doc/changelog | head -1)" +%s)
dates=$(TZ=UTC dpkg-deb --contents "$deb" | awk '{ print $4, $5 }' | sort -u)
[ "$dates" = "$(TZ=UTC date -d "@$release_epoch" '+%Y-%m-%d %H:%M')" ] ||
    fail "the package's files are not dated at the release: $dates"
mkdir "$scratch/elsewhere"
tar -xzf "$source_archive" -C "$scratch/elsewhere"
copy=$(echo "$scratch/elsewhere"/reversi-*)
while (($(date +%s) <= first_built)); do
    sleep 0.1
done
(cd "$copy" && bash -c "$build_command" >"$scratch/second-build.log" 2>&1 </dev/null) ||
    fail "the second build failed: $(tail -20 "$scratch/second-build.log")"
cmp "$deb" "$copy/$deb" ||
    fail "two builds of the same sources in different folders differ"
echo "package: built again in $copy: the same bytes"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
cmp -s Help.txt "$root/usr/share/games/reversi/Help.txt" || fail "Help.txt changed in the package"
cmp -s Help.txt "$root/usr/share/doc/reversi/Help.txt" || fail "the documents' Help.txt is not it"
file_type=$(od -An -c -N4 "$root/usr/games/reversi" | tr -d ' ')
[ "$file_type" = '177ELF' ] || fail "usr/games/reversi is no executable: $file_type"
# Stripped as dh_strip strips: no symbols, no compiler comment.
sections=$(LC_ALL=C readelf -S -W "$root/usr/games/reversi")
! grep -Eq ' \.(comment|symtab|debug_[a-z]+) ' <<<"$sections" || fail "the game is not stripped"
# Debian's hardening: a position-independent executable, read-only relocations bound at
# start (BIND_NOW), the stack protector. Read whole before the search: grep -q would stop
# reading early, and under pipefail readelf's broken pipe would count as a failure.
elf=$(LC_ALL=C readelf -h -l -d --dyn-syms -W "$root/usr/games/reversi")
grep -q 'Type: *DYN' <<<"$elf" || fail "the game is no PIE"
grep -q 'GNU_RELRO' <<<"$elf" || fail "the game has no RELRO"
grep -Eq 'FLAGS.* (BIND_NOW|NOW)' <<<"$elf" || fail "the game is not linked with BIND_NOW"
grep -q '__stack_chk_fail' <<<"$elf" || fail "the game is built without the stack protector"

# The man page: clean in groff on every device, in the C locale as in UTF-8, and in mandoc,
# with the version and the date of the release.
man_page="$scratch/reversi.6"
gzip -t "$root/usr/share/man/man6/reversi.6.gz"
zcat "$root/usr/share/man/man6/reversi.6.gz" >"$man_page"
for locale in C C.UTF-8; do
    for device in "" -Tascii -Tutf8 -Tps; do
        LC_ALL=$locale groff -man -ww -z $device "$man_page" 2>"$scratch/man-warnings"
        [ ! -s "$scratch/man-warnings" ] ||
            fail "groff $device in $locale: $(cat "$scratch/man-warnings")"
    done
done
mandoc -T lint -W all "$man_page" >"$scratch/man-warnings" 2>&1 ||
    fail "mandoc: $(cat "$scratch/man-warnings")"
for device in ascii utf8; do
    shown=$(mandoc -T$device "$man_page")
    ! grep -qF '<?>' <<<"$shown" || fail "mandoc -T$device shows <?>"
done
# NAME: one line, as whatis and apropos show it.
name_section=$(sed -n '/^\.SH NAME$/,/^\.SH /p' "$man_page" | sed '1d;$d')
{ [ "$(wc -l <<<"$name_section")" -eq 1 ] && grep -Eq '^reversi \\- [a-z].*[a-z]$' <<<"$name_section"; } ||
    fail "the man page's NAME is not one line 'reversi \- what it is': $name_section"

# The README as installed: compressed, and without the links to files of the sources, which
# the package does not ship. In the sources such a link is a list item of its own, so that the
# installed copy loses no part of a sentence.
relative_link='\]\([^):#]+\)'
zcat "$root/usr/share/doc/reversi/README.md.gz" >"$scratch/README.md"
! grep -En "$relative_link" "$scratch/README.md" >&2 ||
    fail "the installed README links to files that are not installed (above)"
! grep -E "$relative_link" README.md | grep -Ev '^- \[' >&2 ||
    fail "README.md: a link to a file of the sources that is not a list item of its own (above)"
grep -q '^# reversi' "$scratch/README.md" || fail "the installed README is not the README"

version=$(field Version)
release_date=$(LC_ALL=C date -u -d "$(sed -n 's/^ -- .*>  //p' doc/changelog | head -1)" +%F)
grep -qxF ".TH REVERSI 6 \"$release_date\" \"reversi $version\" \"Games\"" "$man_page" ||
    fail "man page title: $(grep '^\.TH' "$man_page"), not version $version of $release_date"

# Plays the unpacked game from a folder of its own, as a user of the package would: Exit
# from the menu, then Help, which shows the installed Help.txt, found from the program's own
# place, or one in the folder the game is started from, which comes first.
clear=$'\e[H\e[2J'
menu="1.Newgame"$'\n'"2.Help"$'\n'"3.Game History"$'\n'"4.Exit"$'\n'
# Runs the game in a folder with input on a pipe; it must end with status 0 and show
# exactly the screens in the expected file.
play() {
    local game=$1 input=$2 expected=$3 where=$4
    local status=0
    (cd "$where" && printf '%s' "$input" | "$game" >"$scratch/out") || status=$?
    [ "$status" -eq 0 ] || fail "$game ended with status $status for input '$input'"
    expect_same "$expected" "$scratch/out" "screen of $game for input '$input' in $where"
}
# help_screens TEXT_FILE: the screens of Help, a key, and Exit, showing that text.
help_screens() {
    printf '%s' "$clear$clear$menu$clear"
    cat "$1"
    [ "$(tail -c1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || printf '\n'
    printf '%s' "$clear$menu$clear"
}
printf '%s' "$clear$clear$menu$clear" >"$scratch/exit-screen"
help_screens Help.txt >"$scratch/help-screen"
mkdir "$scratch/play"
play "$root/usr/games/reversi" $'4\n' "$scratch/exit-screen" "$scratch/play"
play "$root/usr/games/reversi" $'2\nq\n4\n' "$scratch/help-screen" "$scratch/play"
printf 'A help text of the player'"'"'s own\n' >"$scratch/play/Help.txt"
help_screens "$scratch/play/Help.txt" >"$scratch/own-help-screen"
play "$root/usr/games/reversi" $'2\nq\n4\n' "$scratch/own-help-screen" "$scratch/play"
[ ! -e "$scratch/play/GameHistory.txt" ] || fail "the menu alone wrote a history file"
rm "$scratch/play/Help.txt"

# cmake --install: the same files under a prefix, the game in bin/, Help.txt copied into the
# documents.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix"
(cd "$prefix" && find . -type f | sort) >"$scratch/installed"
sort >"$scratch/expected-installed" <<'EOF'
./bin/reversi
./share/doc/reversi/Help.txt
./share/doc/reversi/README.md.gz
./share/doc/reversi/changelog.gz
./share/doc/reversi/copyright
./share/games/reversi/Help.txt
./share/man/man6/reversi.6.gz
EOF
expect_same "$scratch/expected-installed" "$scratch/installed" "installed files"
play "$prefix/bin/reversi" $'4\n' "$scratch/exit-screen" "$scratch/play"
play "$prefix/bin/reversi" $'2\nq\n4\n' "$scratch/help-screen" "$scratch/play"
echo "package: $(basename "$deb") checked"
