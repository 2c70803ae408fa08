// Main menu: new game, help, history, exit; the new-game dialog and the player setup.
#pragma once

// Shows the main menu until a game is configured (gamesize, both players, singlemood) or
// Exit is chosen (nonexit false).
void menu();
// Player setup for a game against Robat: reads Player1's name.
void singlePlayer();
// Player setup for two people: reads both names.
void twoPlayer();
