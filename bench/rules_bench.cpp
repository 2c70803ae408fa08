// Benchmarks of the rules: the marking before every move, flipping, and perft 8 9 as a whole.
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"
#include "perft.h"
#include "positions.h"
#include "test_support.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// The marking sequence every move starts with, as the turn loop and the computer run it.
void runMarking(benchmark::State& state) {
    for (auto _ : state) {
        clearPossible();
        markLegalSquares();
        benchmark::DoNotOptimize(numberOfPossible);
        benchmark::ClobberMemory();
    }
    state.counters["legal"] = numberOfPossible;
    state.counters["squares/s"] = benchmark::Counter(static_cast<double>(gamesize * gamesize),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    resetProgramState();
}

void BM_marking_8x8_start(benchmark::State& state) {
    setBoard(start8);
    runMarking(state);
}
BENCHMARK(BM_marking_8x8_start);

void BM_marking_8x8_crowded(benchmark::State& state) {
    setBoard(crowded8);
    runMarking(state);
}
BENCHMARK(BM_marking_8x8_crowded);

void BM_marking_100x100_start(benchmark::State& state) {
    resetProgramState();
    playRandomPlies(100, 0, 1);
    runMarking(state);
}
BENCHMARK(BM_marking_100x100_start);

// 100 x 100 after 4000 random moves: 4004 discs, with long lines and many legal squares.
void BM_marking_100x100_crowded(benchmark::State& state) {
    resetProgramState();
    playRandomPlies(100, 4000, 1);
    runMarking(state);
}
BENCHMARK(BM_marking_100x100_crowded);

// 'B' at (3, 3) turning eight lines. Each iteration puts the position back first, a copy of
// 128 bytes, which is part of the figure.
void BM_checkSurround_eight_lines(benchmark::State& state) {
    setBoard(eightLines8);
    const std::vector<cell> before = gameboard.cells;
    for (auto _ : state) {
        gameboard.cells = before;
        gameboard[3][3].piece = 'B';
        checkSurround(3, 3);
        benchmark::ClobberMemory();
    }
    resetProgramState();
}
BENCHMARK(BM_checkSurround_eight_lines);

void BM_perft_8_9(benchmark::State& state) {
    std::uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = perft(8, 9);
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    resetProgramState();
}
BENCHMARK(BM_perft_8_9)->Unit(benchmark::kMillisecond);

}  // namespace
