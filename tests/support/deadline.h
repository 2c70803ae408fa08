// A point in time that a wait must not pass, so a program that hangs fails a test instead of
// hanging it.
#pragma once

#include <chrono>

class Deadline {
public:
    explicit Deadline(int milliseconds)
        : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}
    // Whole milliseconds left, 0 once it has passed.
    int left() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    bool passed() const { return left() == 0; }
    // The time left, at most milliseconds: for a single wait within a longer one.
    int leftAtMost(int milliseconds) const {
        const int remaining = left();
        return remaining < milliseconds ? remaining : milliseconds;
    }

private:
    std::chrono::steady_clock::time_point end_;
};
