// The eight directions, as (row step, column step), in the order every rule walks them:
// east, west, north, south, north-west, north-east, south-west, south-east.
#pragma once

struct direction {
    int dr;
    int dc;
};

constexpr direction directions[8] = {{0, 1},   {0, -1}, {-1, 0}, {1, 0},
                                     {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

inline bool onBoard(int i, int j, int n) {
    return i >= 0 && i < n && j >= 0 && j < n;
}
