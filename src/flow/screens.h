// Help and Game History screens: the two text files the game shows from its menu.
#pragma once

// The help file, in the folder the game was started in, or, where that has none at all, in
// the data folder the game was installed with; the game only reads it.
constexpr const char* helpFileName = "Help.txt";

// Shows the help file, or says it could not be opened, and waits for a key.
void helpScreen();
// The history submenu: shows the history file or empties it, then waits for a key.
void historyScreen();
