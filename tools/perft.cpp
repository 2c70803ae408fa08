// Perft: counts the positions a game can reach, played through the game's own rules.
#include "perft.h"

#include "board/directions.h"
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// The board is program-wide, so each ply keeps a copy to come back to after every move it
// tries. One buffer per ply, allocated the first time the walk gets that deep, so the walk
// itself never allocates. A deque, because a deeper ply's buffer must not move the buffers
// of the plies above it, which are still in use.
class plyBoards {
public:
    std::vector<cell>& at(int ply) {
        while (static_cast<int>(saved_.size()) <= ply) {
            saved_.emplace_back(gameboard.cells.size());
        }
        return saved_[static_cast<std::size_t>(ply)];
    }

private:
    std::deque<std::vector<cell>> saved_;
};

void markForSideToMove() {
    clearPossible();
    markLegalSquares();
}

std::uint64_t walk(int depth, int ply, plyBoards& boards) {
    if (depth == 0) {
        return 1;
    }
    markForSideToMove();
    if (numberOfPossible == 0) {
        // Whether the other side can move or the game is over, a last ply ends in one leaf.
        if (depth == 1) {
            return 1;
        }
        turn = !turn;
        markForSideToMove();
        const std::uint64_t leaves = numberOfPossible == 0 ? 1 : walk(depth - 1, ply + 1, boards);
        turn = !turn;
        return leaves;
    }
    if (depth == 1) {
        // Every marked square is one leaf: no need to play them.
        return static_cast<std::uint64_t>(numberOfPossible);
    }

    std::vector<cell>& saved = boards.at(ply);
    std::copy(gameboard.cells.begin(), gameboard.cells.end(), saved.begin());
    const bool mover = turn;
    std::uint64_t leaves = 0;
    for (int i = 0; i < gamesize; ++i) {
        for (int j = 0; j < gamesize; ++j) {
            const std::size_t index =
                static_cast<std::size_t>(i) * static_cast<std::size_t>(gamesize) +
                static_cast<std::size_t>(j);
            if (!saved[index].possible) {
                continue;
            }
            // The same steps as a player's move: the disc, its flips, then the other side.
            gameboard[i][j].piece = moverPiece(mover);
            checkSurround(i, j);
            turn = !mover;
            leaves += walk(depth - 1, ply + 1, boards);
            turn = mover;
            std::copy(saved.begin(), saved.end(), gameboard.cells.begin());
        }
    }
    return leaves;
}

}  // namespace

std::uint64_t countLeaves(int depth) {
    plyBoards boards;
    return walk(depth, 0, boards);
}

std::uint64_t perft(int size, int depth) {
    gamesize = size;
    make(gamesize);
    map(gamesize);
    turn = true;
    const std::uint64_t leaves = countLeaves(depth);
    cleanIt();
    turn = true;
    return leaves;
}
