// The game's fixed texts, written out independently of its own code, and what a test reads
// back from the screens it printed.
#pragma once

#include <string>
#include <vector>

// Home, then erase the display: every screen starts with it.
inline const std::string clearSequence = "\x1b[H\x1b[2J";
inline const std::string mainMenu = "1.Newgame\n2.Help\n3.Game History\n4.Exit\n";
inline const std::string sizePrompt = "Pleas Enter Size Of Game\n";
inline const std::string invalidSizePrompt = "Invalid " + sizePrompt;
inline const std::string modeMenu = "1.Single play\n2.Two players\n";
inline const std::string historyMenu = "1.Report Game History\n2.Delete Game History\n";
inline const std::string firstNamePrompt = "Please enter name of player1\n";
inline const std::string secondNamePrompt = "Please enter name of player2\n";
inline const std::string singleNamePrompt = "Please enter your name\n";
inline const std::string helpMissing = "Help not opened\n";
inline const std::string historyMissing = "Game history file not opened\n";
inline const std::string historyDeleted = "Successfully deleted";
inline const std::string historyNotDeleted = "Game history file not deleted";
// The name of the computer player.
inline const std::string robat = "Robat";

// The views, written out independently of the game's own. Boards are rows in the notation of
// setBoard ('B', 'W', '.', '+') with 'x' for the cursor.
using Rows = std::vector<std::string>;

struct Score {
    std::string name;
    int discs;
};

// The framed board as the bare view draws it, discs and empty squares only.
std::string bareBoard(const Rows& rows);
// The playing view; no turn line when toMove is empty, as on the pass screen.
std::string playingView(const std::string& toMove, const Score& first, const Score& second,
                        const Rows& rows);
// The pass screen and the final screen, each from its clear.
std::string passScreen(const Score& first, const Score& second, const Rows& rows);
std::string finishedScreen(const Rows& rows, const std::string& winnerLine, const Score& first,
                           const Score& second);

// What sets the terminal's modes as the game draws in them, whatever another program left:
// replace mode, origin mode off, the whole window to scroll, autowrap on, plain attributes,
// and ASCII in G0, shifted in (not on Windows, whose console may show the SI as a glyph).
#ifdef _WIN32
inline const std::string terminalModesSet = "\x1b[4l\x1b[?6l\x1b[r\x1b[?7h\x1b[0m\x1b(B";
#else
inline const std::string terminalModesSet = "\x1b[4l\x1b[?6l\x1b[r\x1b[?7h\x1b[0m\x1b(B\x0f";
#endif
// How the game begins a screen at a terminal, where it overwrites the last one instead of
// clearing the display: the modes set, the cursor home, and the first line erased.
inline const std::string screenStartAtTerminal = terminalModesSet + "\x1b[H\x1b[K";
// The terminal's cursor hidden while a board waits for a key (its x is the cursor), and shown.
inline const std::string hideCursor = "\x1b[?25l";
inline const std::string showCursor = "\x1b[?25h";
// What the game sends a terminal as it leaves: the text attributes reset.
inline const std::string leavingTerminal = "\x1b[0m";

// What the player saw between one clear and the next; the first entry is what was printed
// before the first clear. Screens sent to a terminal are split where each starts there.
std::vector<std::string> splitFrames(const std::string& output,
                                     const std::string& screenStart = clearSequence);
// The last of them: what the screen shows now.
std::string lastFrame(const std::string& output);

// Text as a terminal shows it: its output processing turns every newline into CR LF. So it
// shows what the user types.
std::string onTerminal(const std::string& text);
// Screens as the game sends them to a terminal, from the text it prints through a pipe: a
// clear as screenStartAtTerminal, each line erased as it begins, the rest of the screen
// where a screen with something on it ends (before the next clear, and at the end).
std::string sentToTerminal(const std::string& screens);
// The other way: what a terminal got, typing and screens, as the game prints it through a
// pipe (the terminal's CR LF as a newline, a screen's start as the clear, the erasing left
// out).
std::string fromTerminal(const std::string& text);

// What a terminal of this size shows after it got the bytes (the game's output at a
// pseudo-terminal, its newlines CR LF): the window's rows, each with a newline, without the
// blanks at their ends and without the blank rows at the bottom.
std::string shownAfter(const std::string& terminalOutput, int lines = 120, int columns = 250);
// The same for text as the game prints it through a pipe, shown on a blank terminal.
std::string shownFresh(const std::string& screenText, int lines = 120, int columns = 250);

// The board rows drawn on a screen, in the notation of setBoard ('B', 'W', '.', '+') with 'x'
// for the cursor and '?' for anything else on a square; empty when the screen has no board.
// Line ends may be the terminal's.
std::vector<std::string> boardOnScreen(const std::string& screen);
