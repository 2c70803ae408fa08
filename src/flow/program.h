// The program's main loop: menu, game, menu again, until Exit. Kept apart from main so that
// the tests, the fuzzer and the tools can run the whole program on a scripted console.
#pragma once

// Plays game after game as the menu configures them; returns once Exit is chosen.
void mainLoop();
