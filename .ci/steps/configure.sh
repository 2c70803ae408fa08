#!/usr/bin/env bash
# Checks what the configure decides on its own: without GoogleTest, a default configure builds
# the game and leaves the tests out, while asking for the tests stops it; with GoogleTest the
# tests are in. A changelog whose newest version is not the project's stops it too.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing cmake g++ ninja-build libgtest-dev

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# GoogleTest out of sight: neither an installed one nor sources to build.
no_googletest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DREVERSI_GTEST_SOURCES="$scratch/none")

configure() {
    local build=$1
    shift
    cmake -S . -B "$scratch/$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" \
        >"$scratch/$build.log" 2>&1
}

configure without-googletest "${no_googletest[@]}" ||
    fail "the default configure stops without GoogleTest: $(cat "$scratch/without-googletest.log")"
grep -q 'GoogleTest not found: the tests are not built' "$scratch/without-googletest.log" ||
    fail "the default configure does not say that it leaves the tests out"
[ ! -e "$scratch/without-googletest/tests" ] || fail "tests configured without GoogleTest"
cmake --build "$scratch/without-googletest" --target reversi >/dev/null ||
    fail "the game does not build without GoogleTest"

! configure tests-asked-for "${no_googletest[@]}" -DREVERSI_TESTS=ON ||
    fail "-DREVERSI_TESTS=ON goes on without GoogleTest"
grep -q 'GoogleTest not found: install libgtest-dev' "$scratch/tests-asked-for.log" ||
    fail "-DREVERSI_TESTS=ON without GoogleTest: $(cat "$scratch/tests-asked-for.log")"

configure with-googletest || fail "the default configure: $(cat "$scratch/with-googletest.log")"
[ -e "$scratch/with-googletest/tests" ] || fail "the default configure leaves the tests out"

# A copy of the sources whose changelog names another version.
copy="$scratch/sources"
mkdir "$copy"
git ls-files -z CMakeLists.txt cmake doc src tools tests Help.txt README.md LICENSE |
    tar --null -T - -cf - | tar -xf - -C "$copy"
sed -i '1s/^reversi ([^)]*)/reversi (0.0.1)/' "$copy/doc/changelog"
! cmake -S "$copy" -B "$scratch/other-version" -G Ninja >"$scratch/other-version.log" 2>&1 ||
    fail "a changelog of another version goes unnoticed"
grep -q 'doc/changelog: the newest entry is not version' "$scratch/other-version.log" ||
    fail "another changelog version: $(cat "$scratch/other-version.log")"
echo "configure: tests left out without GoogleTest unless asked for; changelog version checked"
