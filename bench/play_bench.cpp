// Benchmarks of play: the playing view after a key, a key press as the human's move reads
// it, and a whole random game.
#include "board/game_state.h"
#include "board/marking.h"
#include "console/console.h"
#include "display/board_view.h"
#include "positions.h"
#include "test_support.h"
#include "turns/human_move.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Output goes into a string instead of the terminal, so the figures are the program's own
// work, not the terminal's.
class capturedConsole {
public:
    // At a terminal screens overwrite the last one and a board view is checked against the
    // terminal's size; those bytes are collected as they would be written.
    explicit capturedConsole(bool atTerminal = false) {
        useStreams(input, output);
        if (atTerminal) {
            useScreenOfSize(120, 250);
        }
    }
    ~capturedConsole() { useTerminal(); }
    capturedConsole(const capturedConsole&) = delete;
    capturedConsole& operator=(const capturedConsole&) = delete;

    std::istringstream input;
    std::string output;
};

// A game in progress: names, the side to move's marks and its count.
void setUpPlayingView() {
    Player1.name = "Ann";
    Player2.name = "Robat";
    clearPossible();
    markLegalSquares();
    cursor_i = gamesize / 2;
    cursor_j = gamesize / 2;
}

void runPrintMap(benchmark::State& state) {
    setUpPlayingView();
    capturedConsole console;
    std::size_t viewBytes = 0;
    for (auto _ : state) {
        printMap();
        flushOutput();
        viewBytes = console.output.size();
        benchmark::DoNotOptimize(console.output.data());
        console.output.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(viewBytes));
    resetProgramState();
}

void BM_printMap_8x8(benchmark::State& state) {
    setBoard(crowded8);
    runPrintMap(state);
}
BENCHMARK(BM_printMap_8x8);

void BM_printMap_100x100(benchmark::State& state) {
    resetProgramState();
    playRandomPlies(100, 4000, 1);
    runPrintMap(state);
}
BENCHMARK(BM_printMap_100x100);

// The bytes a terminal gets for each cursor key of a walk along every row and down every
// column, the screen redrawn as a key redraws it: the median and the largest.
void countKeyBytes(benchmark::State& state) {
    capturedConsole console(true);
    clearScreen();
    printMap();
    flushOutput();
    std::vector<std::size_t> sizes;
    for (int step = 0; step < 2 * gamesize * gamesize; ++step) {
        console.output.clear();
        if (step < gamesize * gamesize) {
            ++cursor_j;
        } else {
            ++cursor_i;
        }
        clearScreen();
        printMap();
        flushOutput();
        sizes.push_back(console.output.size());
    }
    std::sort(sizes.begin(), sizes.end());
    state.counters["bytes/key median"] = static_cast<double>(sizes[sizes.size() / 2]);
    state.counters["bytes/key largest"] = static_cast<double>(sizes.back());
}

// What a key costs a player: move() reads the key, steers the cursor, clears the screen and
// draws the playing view; at a terminal (120 x 250) the view is laid into the model of the
// screen and only what changed is sent. Each iteration presses 'd' keysPerMove times, then Enter on an
// occupied square, whose "Invalid Move" pause takes one more key; the board is unchanged.
void runKeyPresses(benchmark::State& state, bool atTerminal = false) {
    constexpr int keysPerMove = 99;
    setUpPlayingView();
    const std::string keys = std::string(keysPerMove, 'd') + "\r" + "x";
    // After keysPerMove steps right from column 0 the cursor rests in this column; Enter there
    // must be refused, so find a row where the square is not a legal one.
    const int restColumn = keysPerMove % gamesize;
    int row = 0;
    while (row + 1 < gamesize && gameboard[row][restColumn].possible) {
        ++row;
    }
    capturedConsole console(atTerminal);
    for (auto _ : state) {
        console.input.clear();
        console.input.str(keys);
        console.output.clear();
        cursor_i = row;
        cursor_j = 0;
        move();
    }
    state.counters["keys/s"] =
        benchmark::Counter(keysPerMove + 2.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per key"] =
        benchmark::Counter(keysPerMove + 2.0, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
    if (atTerminal) {
        countKeyBytes(state);
    }
    resetProgramState();
}

void BM_keyPress_8x8(benchmark::State& state) {
    setBoard(crowded8);
    runKeyPresses(state);
}
BENCHMARK(BM_keyPress_8x8);

void BM_keyPress_100x100(benchmark::State& state) {
    resetProgramState();
    playRandomPlies(100, 4000, 1);
    runKeyPresses(state);
}
BENCHMARK(BM_keyPress_100x100);

void BM_keyPress_8x8_atTerminal(benchmark::State& state) {
    setBoard(crowded8);
    runKeyPresses(state, true);
}
BENCHMARK(BM_keyPress_8x8_atTerminal);

void BM_keyPress_100x100_atTerminal(benchmark::State& state) {
    resetProgramState();
    playRandomPlies(100, 4000, 1);
    runKeyPresses(state, true);
}
BENCHMARK(BM_keyPress_100x100_atTerminal);

// A whole 8 x 8 game, both sides choosing as the computer does, seeded anew each game so the
// figure is an average over many games.
void BM_randomGame_8x8(benchmark::State& state) {
    unsigned seed = 0;
    int moves = 0;
    for (auto _ : state) {
        resetProgramState();
        moves += playRandomGame(8, ++seed % 1000);
    }
    state.counters["moves/s"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
    resetProgramState();
}
BENCHMARK(BM_randomGame_8x8);

}  // namespace
