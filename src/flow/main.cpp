// Reversi in the terminal, for one player against Robat or for two.
#include "console/console.h"
#include "flow/program.h"

#include <cstdlib>
#include <ctime>

int main() {
    openConsole();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    setUtf8();
    clearScreen();
    mainLoop();
    flushOutput();
    return 0;
}
