#!/usr/bin/env bash
# Cross-builds the game, its tests and the perft tool for Windows with mingw-w64, warnings as
# errors, and runs them under wine: the tests that need no POSIX facility, perft, the game
# through a pipe (the same screens and history bytes as the native game), and the game in a
# console on a pseudo-terminal (keys, arrows, Enter, Ctrl-C, the code page and the output
# mode given back).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

source .ci/lib.sh
install_missing g++-mingw-w64-x86-64 mingw-w64-x86-64-dev wine64 wine tmux cmake ninja-build libgtest-dev unzip

build="build-windows"
scratch=$(mktemp -d)
tmux_socket="reversi-windows-$$"
# A prefix of its own, so nothing of a user's wine is touched; no Mono or Gecko installer
# asks for a window on the first start.
export WINEPREFIX="$scratch/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The first start creates the prefix; later starts take a fraction of a second.
started=$SECONDS
wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "wine does not start"
echo "windows: wine prefix created in $((SECONDS - started)) s"

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DREVERSI_WERROR=ON
# The build lists each test binary's tests by starting it under wine; on a loaded machine a
# wine start has once failed with no output at all. Building again redoes only what failed,
# so a real build error still fails the step.
if ! cmake --build "$build"; then
    echo "windows: the build failed; once more, for a wine start that failed"
    cmake --build "$build"
fi
game="$build/reversi.exe"
perft="$build/tools/perft.exe"

# Linked statically: nothing but DLLs that every Windows has.
for program in "$game" "$perft"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }')
    for dll in $imports; do
        case "${dll,,}" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ws2_32.dll) ;;
        *) fail "$program needs $dll beside it" ;;
        esac
    done
done

# The slow perft counts take minutes under wine; `perft 8 6` below stands for them.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE slow

count=$(wine "$perft" 8 6 | tr -d '\r')
[ "$count" = 8200 ] || fail "perft 8 6 printed '$count', not 8200"
echo "windows: perft 8 6 = $count"

# The native game, to hold the Windows one against.
native=build/reversi
if [ ! -x "$native" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build --target reversi
fi

# A fixed stream of keys, the same on every run: letters of either case, arrows, Enter, a
# lone Escape and keys that mean nothing, enough to finish any game of the sizes below.
keys() {
    local seed=$1 count=$2 i
    local choices=(w a s d W A S D $'\r' $'\r' $'\r' $'\e[A' $'\e[B' $'\e[C' $'\e[D' x $'\e' 7)
    for ((i = 0; i < count; i++)); do
        seed=$(((seed * 1103515245 + 12345) & 0x7fffffff))
        printf '%s' "${choices[(seed >> 16) % ${#choices[@]}]}"
    done
}

# Runs both games on the same input in fresh folders; the screens must be the same bytes,
# both must end with status 0, and the history files must agree but for the time.
compare() {
    local name=$1 input_file=$2 with_help=$3
    local side status
    for side in native windows; do
        local dir="$scratch/$name-$side"
        mkdir -p "$dir"
        [ "$with_help" = no ] || cp Help.txt "$dir/"
        status=0
        if [ "$side" = native ]; then
            (cd "$dir" && "$root/$native" <"$input_file" >"$dir.out") || status=$?
        else
            (cd "$dir" && wine "$root/$game" <"$input_file" >"$dir.out") || status=$?
        fi
        [ "$status" -eq 0 ] || fail "$name: the $side game ended with status $status"
        # Windows text files end their lines in CR LF; apart from that the records agree.
        if [ -e "$dir/GameHistory.txt" ]; then
            tr -d '\r' <"$dir/GameHistory.txt" | grep -v '^Time of game : ' >"$dir.history" || true
        fi
    done
    expect_same "$scratch/$name-native.out" "$scratch/$name-windows.out" "$name: the screens"
    if [ -e "$scratch/$name-native/GameHistory.txt" ]; then
        [ -e "$scratch/$name-windows/GameHistory.txt" ] || fail "$name: no history on Windows"
        expect_same "$scratch/$name-native.history" "$scratch/$name-windows.history" \
            "$name: the history"
        if grep -qv $'\r$' "$scratch/$name-windows/GameHistory.txt"; then
            fail "$name: a line of the Windows history without CR LF"
        fi
        if [ -s "$scratch/$name-windows/GameHistory.txt" ]; then
            grep -Eq $'^Time of game : [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$' \
                "$scratch/$name-windows/GameHistory.txt" || fail "$name: no time line on Windows"
        fi
    elif [ -e "$scratch/$name-windows/GameHistory.txt" ]; then
        fail "$name: only the Windows game wrote a history"
    fi
    echo "windows: $name: the same as the native game"
}

printf '4\n' >"$scratch/exit.in"
compare exit "$scratch/exit.in" no
printf '2\nq\n3\n1\nq\n3\n2\nq\n3\n1\nq\n4\n' >"$scratch/screens.in"
compare help-and-history "$scratch/screens.in" yes
compare help-missing "$scratch/screens.in" no
for size in 4 8; do
    { printf '1\n%s\n2\nAnn\nBob\n' "$size"; keys "$size" 20000; } >"$scratch/game$size.in"
    compare "two-players-$size" "$scratch/game$size.in" no
    grep -q 'Game Finished' "$scratch/two-players-$size-windows.out" ||
        fail "two-players-$size: the keys did not finish the game"
done

# The zip: one folder with the game, the Help.txt it reads from the folder it is started in,
# a README for Windows users, the licence, the changelog and the notices of what is linked
# into the game. Help.txt is the text the game shows, byte for byte; the documents end their
# lines in CR LF, as Windows text files do. Unpacked, the game shows its help as the native
# game does.
rm -f "$build"/*.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zips=("$build"/reversi-*-win64.zip)
{ ((${#zips[@]} == 1)) && [ -f "${zips[0]}" ]; } || fail "expected one zip, found: ${zips[*]}"
zip=${zips[0]}
folder=$(basename "$zip" .zip)
unzip -Z1 "$zip" | grep -v '/$' | sort >"$scratch/zip-contents"
printf "$folder/%s\n" CHANGELOG.txt Help.txt LICENSE.txt NOTICES.txt README.txt reversi.exe |
    sort >"$scratch/zip-expected"
expect_same "$scratch/zip-expected" "$scratch/zip-contents" "the zip's files"
unzip -q "$zip" -d "$scratch/unpacked"
unpacked="$scratch/unpacked/$folder"
cmp -s Help.txt "$unpacked/Help.txt" || fail "zip: Help.txt is not the repository's"
# Every line ends in CR LF, the last one too, and there is no CR but those.
expect_crlf() {
    local name=$1 file="$unpacked/$1"
    [ -s "$file" ] || fail "zip: $name is empty"
    ! grep -qv $'\r$' "$file" || fail "zip: a line of $name without CR LF"
    [ "$(tail -c 1 "$file")" = "" ] || fail "zip: the last line of $name without CR LF"
    [ "$(tr -cd '\r' <"$file" | wc -c)" = "$(tr -cd '\n' <"$file" | wc -c)" ] ||
        fail "zip: a CR in $name that ends no line"
}
for document in README.txt LICENSE.txt NOTICES.txt CHANGELOG.txt; do
    expect_crlf "$document"
done
tr -d '\r' <"$unpacked/LICENSE.txt" | cmp -s LICENSE - || fail "zip: LICENSE.txt is not LICENSE"
tr -d '\r' <"$unpacked/CHANGELOG.txt" | cmp -s doc/changelog - ||
    fail "zip: CHANGELOG.txt is not doc/changelog"
version=${folder#reversi-}
version=${version%-win64}
grep -q "^reversi $version for Windows"$'\r$' "$unpacked/README.txt" ||
    fail "zip: README.txt is not the README for Windows of version $version"
! grep -n '@' "$unpacked/README.txt" >&2 || fail "zip: README.txt has a name left unreplaced"
grep -q 'NOTICES\.txt' "$unpacked/README.txt" || fail "zip: README.txt does not name NOTICES.txt"
# winpthreads' licence and the mingw-w64 runtime's ask for their notices to go with the game.
for notice in 'mingw-w64-libraries/winpthreads/\*' 'License: ZPL-2.1' \
    'The above copyright notice and this permission notice shall be'; do
    grep -q "$notice" "$unpacked/NOTICES.txt" || fail "zip: NOTICES.txt lacks '$notice'"
done
(cd "$unpacked" && wine ./reversi.exe <"$scratch/screens.in" >"$scratch/unpacked.out") ||
    fail "zip: the unpacked game ended with status $?"
grep -qF "$(head -1 Help.txt)" "$scratch/unpacked.out" || fail "zip: the unpacked game shows no help"
expect_same "$scratch/help-and-history-native.out" "$scratch/unpacked.out" \
    "zip: the unpacked game's screens"
echo "windows: zip: $(tr '\n' ' ' <"$scratch/zip-contents")(the documents in CR LF), and the" \
    "unpacked game shows its help"

# Output to a reader that has gone: the game ends at once, with the status the native game
# gets from SIGPIPE, instead of playing on with nobody to see it.
status=0
(cd "$scratch" && wine "$root/$game" <"$scratch/game8.in" | head -c 100 >/dev/null;
    exit "${PIPESTATUS[0]}") || status=$?
[ "$status" -eq 141 ] || fail "output to a closed pipe: status $status, not 141"
echo "windows: output to a closed pipe ends the game with status 141"

# Input from a pipe whose writer has ended is the end of the input (status 0); input that
# cannot be read at all (a folder) is an error, told, with status 1.
status=0
(cd "$scratch" && echo 4 | wine "$root/$game" >/dev/null) || status=$?
[ "$status" -eq 0 ] || fail "input from a pipe that ends: status $status, not 0"
status=0
(cd "$scratch" && wine "$root/$game" </ >/dev/null 2>"$scratch/unreadable.err") || status=$?
[ "$status" -eq 1 ] || fail "input that cannot be read: status $status, not 1"
grep -q '^reversi: cannot read standard input: ' "$scratch/unreadable.err" ||
    fail "input that cannot be read: not told ($(cat "$scratch/unreadable.err"))"
echo "windows: a pipe's end is the end of input (status 0), an unreadable input status 1"

# The console on a pseudo-terminal: wine gives the program a Windows console there, so the
# keys come through _getch and the lines through the console's own line editing.
t() {
    tmux -L "$tmux_socket" "$@"
}
screen() {
    t capture-pane -p -t "$1"
}
# Captured whole before it is searched: grep -q would stop reading early, and under
# pipefail the capture's broken pipe would count as a failure.
screen_has() {
    local now
    now=$(screen "$1") || return 1
    grep -qF -- "$2" <<<"$now"
}
wait_screen() {
    local session=$1 text=$2 i
    for ((i = 0; i < 150; i++)); do
        screen_has "$session" "$text" && return 0
        sleep 0.1
    done
    screen "$session" >&2 || true
    fail "console: '$text' never appeared"
}
wait_gone() {
    local session=$1 text=$2 i now
    for ((i = 0; i < 150; i++)); do
        if now=$(screen "$session") && ! grep -qF -- "$text" <<<"$now"; then
            return 0
        fi
        sleep 0.1
    done
    screen "$session" >&2 || true
    fail "console: '$text' never went away"
}
play_dir="$scratch/console"
mkdir -p "$play_dir"
cp "$game" "$play_dir/reversi.exe"

# A program that reports the console's output code page and output mode, to see that the game
# gives both back: wine's console here takes the mode for control sequences and then moves
# its cursor over them as over text, so the game tries the mode and turns it off again.
cat >"$scratch/codepage.cpp" <<'EOF'
#include <windows.h>
#include <cstdio>
int main() {
    DWORD mode = 0;
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    std::printf("output code page %u, output mode %lu.\n", GetConsoleOutputCP(),
                static_cast<unsigned long>(mode));
    return 0;
}
EOF
x86_64-w64-mingw32-g++ -static -o "$play_dir/codepage.exe" "$scratch/codepage.cpp"

t new-session -d -s shell -x 100 -y 40 -c "$play_dir" \
    "WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all wine cmd"
wait_screen shell '>'
t send-keys -t shell 'chcp 850' Enter
wait_screen shell 'Active code page: 850'
t send-keys -t shell 'codepage.exe' Enter
wait_screen shell 'output code page 850'
found=$(screen shell | grep -o 'output code page 850, output mode [0-9]*\.')
t send-keys -t shell 'reversi.exe' Enter
wait_screen shell '4.Exit'
t send-keys -t shell '4' Enter
wait_gone shell '4.Exit'
wait_screen shell '>'
t send-keys -t shell 'codepage.exe' Enter
# The game clears the screen as it leaves, so only this report is left on it.
wait_screen shell 'output code page'
screen_has shell "$found" ||
    fail "console: the game left '$(screen shell | grep 'code page')', not '$found'"
t kill-session -t shell
echo "windows: console: the code page and the output mode are given back at exit"

# A game at the console; the shell around it outlives Ctrl-C to report the game's status.
t new-session -d -s game -x 100 -y 40 -c "$play_dir" \
    "trap : INT; WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all wine reversi.exe; \
     echo \"status \$?\" >'$scratch/console-status'; sleep 60"
wait_screen game '4.Exit'
t send-keys -t game '1' Enter
wait_screen game 'Pleas Enter Size Of Game'
t send-keys -t game '4' Enter
wait_screen game '2.Two players'
t send-keys -t game '2' Enter
wait_screen game 'Please enter name of player1'
t send-keys -t game 'Ann' Enter
wait_screen game 'Please enter name of player2'
t send-keys -t game 'Bob' Enter
# The bare board, drawn with box-drawing characters.
wait_screen game '│ . ■ □ . │'
t send-keys -t game Right
wait_screen game 'Ann turn :'
wait_screen game '│ . x . . │'
t send-keys -t game Down
wait_screen game '│ + x □ . │'
t send-keys -t game Left
wait_screen game '│ x ■ □ . │'
t send-keys -t game Right
wait_screen game '│ + x □ . │'
t send-keys -t game Enter
wait_screen game 'Invalid Move'
# The key that ends the pause moves nothing.
t send-keys -t game w
wait_gone game 'Invalid Move'
screen_has game '│ + x □ . │' || fail "console: the key of the pause moved the cursor"
t send-keys -t game Up
wait_screen game '│ . x . . │'
t send-keys -t game Enter
wait_screen game 'Bob turn :'
wait_screen game 'Ann Score:4'
wait_screen game 'Bob Score:1'
t send-keys -t game C-c
for ((i = 0; i < 100; i++)); do
    [ -s "$scratch/console-status" ] && break
    sleep 0.1
done
[ "$(cat "$scratch/console-status" 2>/dev/null)" = "status 130" ] ||
    fail "console: Ctrl-C ended the game with '$(cat "$scratch/console-status" 2>/dev/null)'"
t kill-session -t game
echo "windows: console: keys, arrows, Enter and Ctrl-C (status 130)"
echo "windows: checked"
