// Console: the wiring of its input and output to the terminal, or to the streams of a script.
#include "console/console.h"

#include "console/input.h"
#include "console/output.h"
#include "console/terminal.h"

#include <cstdlib>

namespace {
void closeConsole() {
    finishOutput();
    terminalRestore();
}
}  // namespace

void openConsole() {
    terminalOpen();
    std::atexit(closeConsole);
}

void useStreams(std::istream& input, std::string& output) {
    startOutput(&output);
    startInput(&input);
}

void useTerminal() {
    startOutput(nullptr);
    startInput(nullptr);
}
