// The program's main loop: menu, game, menu again, until Exit.
#pragma once

// Plays game after game as the menu configures them; returns once Exit is chosen.
void mainLoop();
