#!/usr/bin/env bash
# A whole scripted single-player game under valgrind's memcheck: any memory error or leak
# fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing valgrind cmake ninja-build g++

# Debug information for the reports, optimised as the game ships.
build="build-valgrind"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREVERSI_WERROR=ON \
    -DREVERSI_TESTS=OFF -DREVERSI_TOOLS=OFF
cmake --build "$build" --target reversi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Keys: w a s d, Enter plays.\n' >"$work/Help.txt"

# Robat plays at random, so the keys try every square in turn, over and over: Enter on each
# square, then a key that either ends the "Invalid Move" pause or, after a move, only redraws,
# then one step right; one step down after each row. Whatever Robat does, the human finds a
# legal square on every sweep, and the sweeps outlast the game. The game on the way in and the
# menu after it show the help, the history and its deletion too.
size=6
{
    printf '2\nx3\n7\n2\nx1\n%d\n1\nAnn\n' "$size"
    for ((sweep = 0; sweep < 40; sweep++)); do
        for ((row = 0; row < size; row++)); do
            for ((column = 0; column < size; column++)); do
                printf '\rxd'
            done
            printf 's'
        done
    done
    # Whatever keys are left after the end of the game are one line the menu refuses.
    printf '\n3\n1\nx4\n'
} >"$work/keys"

status=0
(cd "$work" && valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --track-origins=yes "$OLDPWD/$build/reversi" \
    <keys >screen 2>valgrind.log) || status=$?
cat "$work/valgrind.log"
((status == 0)) || fail "the game ended with status $status"
# The run must have been a whole game and its record, not an early end of input.
grep -q 'Game Finished' "$work/screen" || fail "the game did not finish"
grep -q '^Player2 name :Robat$' "$work/GameHistory.txt" || fail "no record of the game"
echo "valgrind: a whole game of size $size, no errors, no leaks"
