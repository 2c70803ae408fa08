#!/usr/bin/env bash
# Fuzzes the whole game for a bounded time; any crash, leak, undefined behaviour or input that
# does not end fails the step. FUZZ_SECONDS sets the time (default 120); FUZZ_FORK=N runs N
# fuzzing processes side by side. What the fuzzer finds is kept in build-fuzz/corpus, so a
# later run goes on from there.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing clang libclang-rt-14-dev cmake ninja-build

build="build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DREVERSI_FUZZ=ON -DREVERSI_WERROR=ON -DREVERSI_TESTS=OFF -DREVERSI_TOOLS=OFF
cmake --build "$build" --target fuzz_game

# The fuzzer adds what it finds to the first folder; the seeds in the repository stay as
# they are.
corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
# -timeout: an input still running after 10 s is a hang, and a hang is a finding.
"$build/fuzz/fuzz_game" -max_total_time="${FUZZ_SECONDS:-120}" -timeout=10 -rss_limit_mb=2048 \
    ${FUZZ_FORK:+-fork="$FUZZ_FORK"} -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$corpus" fuzz/corpus
