#!/usr/bin/env bash
# The whole tree built with clang, warnings as errors, and every test run. clang's warnings
# are not GCC's (its -Wconversion takes in the sign conversions, for one), so a tree clean
# under GCC can fail a contributor's clang build.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing clang cmake ninja-build libgtest-dev libbenchmark-dev libvterm-dev pkgconf \
    unicode-data

build="build-clang"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DREVERSI_WERROR=ON -DREVERSI_TESTS=ON -DREVERSI_TOOLS=ON -DREVERSI_BENCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure
