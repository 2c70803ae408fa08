// The built game as its players meet it: typed at in a pseudo-terminal, and driven by a script
// through a pipe, with every screen compared byte for byte.
#include "fixed_clock.h"
#include "game_test.h"
#include "history_record.h"
#include "pty_session.h"
#include "screens.h"
#include "terminal_emulator.h"
#include "test_support.h"
#include "text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// The clear at start-up, then the main menu on a screen cleared once more.
const std::string startScreen = clearSequence + clearSequence + mainMenu;

// ---------------------------------------------------------------------------------------------
// Scripts: what is typed and what the game answers with.

enum class Input {
    line,        // typed at a line prompt; the terminal echoes it
    key,         // one key press, read without echo
    endOfInput,  // Ctrl-D at a line prompt, or the end of the script in a pipe
};

struct Step {
    Input kind;
    std::string typed;
    std::string screen;  // everything the game prints in answer, "\n" line ends
};

Step line(const std::string& typed, const std::string& screen) {
    return {Input::line, typed, screen};
}
Step key(const std::string& typed, const std::string& screen) {
    return {Input::key, typed, screen};
}
Step endOfInput() {
    return {Input::endOfInput, "", ""};
}

// Control characters spelled out, for failure messages.
std::string visible(const std::string& text) {
    std::string shown;
    for (char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == 0x1b) {
            shown += "ESC";
        } else if (c < 0x20) {
            shown += "^" + std::string(1, static_cast<char>(c + '@'));
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string scriptOf(const std::vector<Step>& steps) {
    std::string script;
    for (const Step& step : steps) {
        script += step.typed;
    }
    return script;
}

std::string answersOf(const std::vector<Step>& steps) {
    std::string screens;
    for (const Step& step : steps) {
        screens += step.screen;
    }
    return screens;
}

// Runs the steps through a pipe and checks the whole output and a clean end.
void runThroughPipe(const std::string& folder, const std::vector<Step>& steps) {
    const PipedRun run = runPiped(reversiBinary(), folder, scriptOf(steps));
    const std::string expected = startScreen + answersOf(steps);
    if (run.output.size() > 2 * expected.size() + 4096) {
        // A game that does not stop writing: the start of it tells enough.
        ADD_FAILURE() << "wrote " << run.output.size() << " bytes where " << expected.size()
                      << " were due, beginning "
                      << visible(run.output.substr(0, expected.size() + 400));
    } else {
        EXPECT_EQ(run.output, expected);
    }
    EXPECT_TRUE(run.status.exited) << "killed by signal " << run.status.signal;
    EXPECT_EQ(run.status.code, 0);
    EXPECT_EQ(run.errors, "");
}

// All the game printed since the last look, once it waits for the next input or has ended;
// what it sends the terminal as it leaves is not part of it.
std::string answer(PtySession& session) {
    if (session.waitForRead()) {
        return session.takeOutput();
    }
    session.wait();  // ended: all it printed is read
    const std::string printed = session.takeOutput();
    const std::size_t end = printed.rfind(leavingTerminal);
    return end != std::string::npos && end + leavingTerminal.size() == printed.size()
               ? printed.substr(0, end)
               : printed;
}

// Two terminals that follow one session: one fed what the game sent, one what it would have
// sent drawing every screen whole. Each is fed only what is new, so a long session costs no
// more at its last answer than at its first.
struct FollowedSession {
    explicit FollowedSession(std::uint64_t id) : session(id) {}
    std::uint64_t session;
    std::size_t fed = 0;
    TerminalEmulator shown{120, 250};
    TerminalEmulator wanted{120, 250};
};

// What the terminal shows, compared with what it showed when the game sent every screen whole
// (the bytes given, each answer's in turn): the game now sends only what changed, and the
// terminal must end up the same after every answer. False on a difference.
bool expectAnswer(PtySession& session, const std::string& expected, const std::string& after) {
    static std::unique_ptr<FollowedSession> followed;
    if (!followed || followed->session != session.id()) {
        followed = std::make_unique<FollowedSession>(session.id());
    }
    answer(session);
    std::string all = session.output();
    if (all.size() >= leavingTerminal.size() &&
        all.compare(all.size() - leavingTerminal.size(), std::string::npos, leavingTerminal) == 0) {
        all.resize(all.size() - leavingTerminal.size());
    }
    followed->shown.feed(all.substr(followed->fed));
    followed->fed = all.size();
    followed->wanted.feed(expected);
    const std::string shown = followed->shown.text();
    const std::string wanted = followed->wanted.text();
    EXPECT_EQ(shown, wanted) << "after typing " << after;
    return shown == wanted;
}

// Types the steps at the terminal, one after the other, each when the game waits for it, and
// compares every answer byte for byte; false at the first difference.
bool typeSteps(PtySession& session, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.kind) {
        case Input::line:
            session.send(step.typed);
            if (!expectAnswer(session, onTerminal(step.typed) + sentToTerminal(step.screen),
                              visible(step.typed))) {
                return false;  // the game has gone another way; what follows would not fit
            }
            break;
        case Input::key:
            if (!session.waitForKeyRead()) {
                ADD_FAILURE() << "no key read before " << visible(step.typed);
                return false;
            }
            session.send(step.typed);
            if (!expectAnswer(session, sentToTerminal(step.screen), visible(step.typed))) {
                return false;
            }
            break;
        case Input::endOfInput:
            session.send("\x04");
            break;
        }
    }
    return true;
}

// The game has ended by itself, with status 0, nothing printed after its last answer but the
// reset of the terminal's text attributes as it leaves.
void expectGameEnds(PtySession& session) {
    const ExitStatus status = session.wait();
    EXPECT_TRUE(status.exited) << "still running or killed by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
    const std::string rest = session.takeOutput();
    EXPECT_TRUE(rest.empty() || rest == leavingTerminal) << "printed after its last answer";
    const std::string& all = session.output();
    EXPECT_EQ(all.substr(all.size() - std::min(all.size(), leavingTerminal.size())),
              leavingTerminal);
}

// Starts the game at a terminal in folder, checks the first screen, plays the steps and
// checks that the game ends with them.
void runAtTerminal(const std::string& folder, const std::vector<Step>& steps) {
    PtySession session(reversiBinary(), folder);
    if (expectAnswer(session, sentToTerminal(startScreen), "nothing") &&
        typeSteps(session, steps)) {
        expectGameEnds(session);
    }
}

// The same for steps that leave the game waiting for a key; the session ends it.
void playAtTerminal(const std::string& folder, const std::vector<Step>& steps) {
    PtySession session(reversiBinary(), folder);
    if (expectAnswer(session, sentToTerminal(startScreen), "nothing")) {
        typeSteps(session, steps);
    }
}

// ---------------------------------------------------------------------------------------------
// The rules, written out on their own to tell what the screens must show.

struct Square {
    int i;
    int j;
};

const Square directions[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

char opponentOf(char disc) {
    return disc == 'B' ? 'W' : 'B';
}

bool onBoard(const Rows& board, int i, int j) {
    const int n = static_cast<int>(board.size());
    return i >= 0 && i < n && j >= 0 && j < n;
}

char& at(Rows& board, Square s) {
    return board[static_cast<std::size_t>(s.i)][static_cast<std::size_t>(s.j)];
}

char at(const Rows& board, Square s) {
    return board[static_cast<std::size_t>(s.i)][static_cast<std::size_t>(s.j)];
}

// The discs a disc of mover on s would turn over: every unbroken line of the opponent's discs
// that runs from s and ends in one of mover's own.
std::vector<Square> turnedOver(const Rows& board, Square s, char mover) {
    std::vector<Square> turned;
    if (at(board, s) != '.') {
        return turned;
    }
    for (const Square& d : directions) {
        std::vector<Square> run;
        Square next{s.i + d.i, s.j + d.j};
        while (onBoard(board, next.i, next.j) && at(board, next) == opponentOf(mover)) {
            run.push_back(next);
            next = {next.i + d.i, next.j + d.j};
        }
        if (!run.empty() && onBoard(board, next.i, next.j) && at(board, next) == mover) {
            turned.insert(turned.end(), run.begin(), run.end());
        }
    }
    return turned;
}

std::vector<Square> legalSquares(const Rows& board, char mover) {
    std::vector<Square> legal;
    for (int i = 0; i < static_cast<int>(board.size()); ++i) {
        for (int j = 0; j < static_cast<int>(board.size()); ++j) {
            if (!turnedOver(board, {i, j}, mover).empty()) {
                legal.push_back({i, j});
            }
        }
    }
    return legal;
}

Rows played(Rows board, Square s, char mover) {
    for (const Square& turned : turnedOver(board, s, mover)) {
        at(board, turned) = mover;
    }
    at(board, s) = mover;
    return board;
}

int discs(const Rows& board, char disc) {
    int count = 0;
    for (const std::string& row : board) {
        for (char square : row) {
            count += square == disc ? 1 : 0;
        }
    }
    return count;
}

// The board as the playing view draws it: cursor over everything, then the marks.
Rows withMarks(Rows board, const std::vector<Square>& marks, Square cursor) {
    for (const Square& mark : marks) {
        at(board, mark) = '+';
    }
    at(board, cursor) = 'x';
    return board;
}

// The cursor moved by a steering key, wrapping round at the edges.
Square steered(Square cursor, char key, int n) {
    switch (std::tolower(static_cast<unsigned char>(key))) {
    case 'w':
        return {(cursor.i + n - 1) % n, cursor.j};
    case 's':
        return {(cursor.i + 1) % n, cursor.j};
    case 'a':
        return {cursor.i, (cursor.j + n - 1) % n};
    case 'd':
        return {cursor.i, (cursor.j + 1) % n};
    default:
        return cursor;
    }
}

// Keys that steer the cursor to target the shortest way round, in upper or lower case.
std::string route(Square from, Square to, int n, bool upper) {
    const int down = (to.i - from.i + n) % n;
    const int right = (to.j - from.j + n) % n;
    std::string keys;
    keys += down <= n / 2 ? std::string(static_cast<std::size_t>(down), upper ? 'S' : 's')
                          : std::string(static_cast<std::size_t>(n - down), upper ? 'W' : 'w');
    keys += right <= n / 2 ? std::string(static_cast<std::size_t>(right), upper ? 'D' : 'd')
                           : std::string(static_cast<std::size_t>(n - right), upper ? 'A' : 'a');
    return keys;
}

std::string winnerLine(const std::string& first, const std::string& second, const Rows& board) {
    const int black = discs(board, 'B');
    const int white = discs(board, 'W');
    return black > white ? first + " win !" : black < white ? second + " win !" : " DRAW !";
}

Rows startingPosition(int n) {
    Rows board(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(n), '.'));
    const int h = n / 2;
    at(board, {h - 1, h - 1}) = at(board, {h, h}) = 'W';
    at(board, {h - 1, h}) = at(board, {h, h - 1}) = 'B';
    return board;
}

// ---------------------------------------------------------------------------------------------
// Menus and prompts.

const Step exitChoice = line("4\n", clearSequence);
const Step newGame = line("1\n", clearSequence + sizePrompt);

Step sizeAccepted(const std::string& size) {
    return line(size + "\n", clearSequence + clearSequence + modeMenu);
}

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Menu dialogs that end at a line prompt, so a terminal can end them with Ctrl-D as well.
std::vector<Scenario> menuScenarios() {
    std::vector<Scenario> scenarios = {
        {"exit at once", {exitChoice}},
        {"end of input at the main menu", {endOfInput()}},
        {"end of input at the size prompt", {newGame, endOfInput()}},
        {"odd size refused on the prompt's line",
         {newGame, line("3\n", clearSequence + invalidSizePrompt), endOfInput()}},
        {"smallest size accepted, end of input at the mode menu",
         {newGame, sizeAccepted("0"), endOfInput()}},
        {"largest size accepted", {newGame, sizeAccepted("100"), endOfInput()}},
        {"text after the menu choice is the size entry",
         {line("1abc\n", clearSequence + sizePrompt + clearSequence + invalidSizePrompt),
          sizeAccepted("4"), endOfInput()}},
        {"end of input at the name prompt",
         {newGame, sizeAccepted("4"), line("1\n", singleNamePrompt), endOfInput()}},
        {"end of input at the first name",
         {newGame, sizeAccepted("4"), line("2\n", firstNamePrompt), endOfInput()}},
        {"end of input at the second name",
         {newGame, sizeAccepted("4"), line("2\n", firstNamePrompt), line("Ann\n", secondNamePrompt),
          endOfInput()}},
        {"help pause left, then exit",
         {line("2\n", clearSequence + helpMissing), key("q", clearSequence + mainMenu),
          exitChoice}},
    };
    for (const char* entry :
         {"abc", "-2", "102", "101", "-1", "99999999999", "2147483648", "-2147483649", "x4", "-"}) {
        scenarios.push_back(
            {"size entry refused",
             {newGame, line(std::string(entry) + "\n", clearSequence + invalidSizePrompt),
              sizeAccepted("2"), endOfInput()}});
    }
    for (const char* entry : {"abc", "0", "5", "-1", "99999999999", "+"}) {
        scenarios.push_back(
            {"main menu entry not offered",
             {line(std::string(entry) + "\n", clearSequence + clearSequence + mainMenu),
              exitChoice}});
    }
    for (const char* entry : {"3", "0", "-1", "xyz", "99999999999"}) {
        scenarios.push_back(
            {"mode not offered, then exit",
             {newGame, sizeAccepted("6"), line(std::string(entry) + "\n", clearSequence + mainMenu),
              exitChoice}});
    }
    return scenarios;
}

TEST(e2e_test, menu_dialogs_through_a_pipe) {
    for (const Scenario& scenario : menuScenarios()) {
        SCOPED_TRACE(scenario.name + (": " + visible(scriptOf(scenario.steps))));
        TempWorkDir folder;
        runThroughPipe(folder.path(), scenario.steps);
    }
}

// A NUL is text like any other byte: it is no end of the input (a terminal would echo it as
// "^@", so this one runs through a pipe only).
TEST(e2e_test, a_nul_in_a_menu_line_is_no_end_of_input_through_a_pipe) {
    TempWorkDir folder;
    runThroughPipe(folder.path(),
                   {line(std::string(1, '\0') + "\n", clearSequence + clearSequence + mainMenu),
                    line(std::string("1\0", 2) + "\n",
                         clearSequence + sizePrompt + clearSequence + invalidSizePrompt),
                    sizeAccepted("4"), endOfInput()});
}

TEST(e2e_test, menu_dialogs_at_a_terminal) {
    for (const Scenario& scenario : menuScenarios()) {
        SCOPED_TRACE(scenario.name + (": " + visible(scriptOf(scenario.steps))));
        TempWorkDir folder;
        runAtTerminal(folder.path(), scenario.steps);
    }
}

TEST(e2e_test, exit_leaves_a_cleared_screen_and_status_zero) {
    TempWorkDir folder;
    PtySession session(reversiBinary(), folder.path());
    ASSERT_TRUE(session.waitForLineRead());
    session.send("4\n");
    const ExitStatus status = session.wait();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    // The whole session: the menu, the echoed choice, a cleared screen and nothing after it.
    EXPECT_EQ(shownAfter(session.output()), "");
    EXPECT_EQ(session.output().substr(session.output().size() - leavingTerminal.size()),
              leavingTerminal);
}

// Two names typed on one line fill both names; a third word is dropped with the line and never
// taken as a key.
TEST(e2e_test, two_names_on_one_line) {
    const Rows start = {"....", ".WB.", ".BW.", "...."};
    for (const char* names : {"Ann Bob\n", "Ann Bob Cy\n", "  Ann \t Bob  \n"}) {
        SCOPED_TRACE(visible(names));
        const std::vector<Step> steps = {
            newGame,
            sizeAccepted("4"),
            line("2\n", firstNamePrompt),
            line(names, secondNamePrompt + clearSequence + bareBoard(start)),
            key("d", clearSequence + playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                                 {".x..", "+WB.", ".BW+", "..+."})),
            key("\r", clearSequence + playingView("Bob", {"Ann", 4}, {"Bob", 1},
                                                  {".x..", "+BB.", ".BW+", "..+."})),
        };
        TempWorkDir folder;
        runThroughPipe(folder.path(), steps);
        playAtTerminal(folder.path(), steps);
    }
}

// Games that end as soon as they start: a board of 0 and a board of 2 squares a side.
TEST(e2e_test, boards_of_size_zero_and_two_end_at_once_in_a_draw) {
    const Rows empty = {};
    const Rows full = {"WB", "BW"};
    TempWorkDir folder;
    const std::vector<Step> steps = {
        newGame,
        sizeAccepted("0"),
        line("2\n", firstNamePrompt),
        line("Al Bo\n", secondNamePrompt + clearSequence + bareBoard(empty) +
                            finishedScreen(empty, " DRAW !", {"Al", 0}, {"Bo", 0})),
        key("\r", clearSequence + mainMenu),
        newGame,
        sizeAccepted("2"),
        line("1\n", singleNamePrompt),
        line("Cy\n", clearSequence + bareBoard(full) +
                         finishedScreen(full, " DRAW !", {"Cy", 2}, {robat, 2})),
        key("k", clearSequence + mainMenu),
        exitChoice,
    };
    const std::string earliest = localTimeText();
    runAtTerminal(folder.path(), steps);
    expectRecords(readFile("GameHistory.txt"),
                  {{"Al", "Bo", 0, " Draw !", 0, 0, ""}, {"Cy", robat, 2, " Draw !", 2, 2, ""}},
                  earliest, localTimeText());
}

// ---------------------------------------------------------------------------------------------
// A whole two-player game on a 4 x 4 board, Ann with the first discs and Bob with the second.

Step annBob(const std::string& keys, const std::string& toMove, int ann, int bob,
            const Rows& rows) {
    return key(keys, clearSequence + playingView(toMove, {"Ann", ann}, {"Bob", bob}, rows));
}

std::vector<Step> fourByFourSetup() {
    return {
        newGame,
        sizeAccepted("4"),
        line("2\n", firstNamePrompt),
        line("Ann Bob\n",
             secondNamePrompt + clearSequence + bareBoard({"....", ".WB.", ".BW.", "...."})),
    };
}

// The moves and the screen after every key. White passes twice: in the middle of the game,
// and at the end, when neither side can move and the game is over.
std::vector<Step> fourByFourMoves() {
    return {
        annBob("d", "Ann", 2, 2, {".x..", "+WB.", ".BW+", "..+."}),
        annBob("S", "Ann", 2, 2, {".+..", "+xB.", ".BW+", "..+."}),
        // An occupied square is refused; the key that ends the pause does not move the cursor.
        key("\r", "Invalid Move"),
        annBob("w", "Ann", 2, 2, {".+..", "+xB.", ".BW+", "..+."}),
        annBob("w", "Ann", 2, 2, {".x..", "+WB.", ".BW+", "..+."}),
        // The redraw after a move: the cursor over the new disc, the turned disc, the other
        // player's turn line and the mover's remaining marks.
        annBob("\r", "Bob", 4, 1, {".x..", "+BB.", ".BW+", "..+."}),
        annBob("d", "Bob", 4, 1, {"+Bx.", ".BB.", "+BW.", "...."}),
        annBob("\r", "Ann", 3, 3, {"+Bx.", ".BW.", "+BW.", "...."}),
        annBob("D", "Ann", 3, 3, {".BWx", ".BW+", ".BW+", "...+"}),
        annBob("\r", "Bob", 6, 1, {".BBx", ".BB+", ".BW+", "...+"}),
        // Off the right edge and back in at the left.
        annBob("d", "Bob", 6, 1, {"xBBB", ".BB.", "+BW.", "...."}),
        annBob("\r", "Ann", 5, 3, {"xBBB", ".WB.", "+BW.", "...."}),
        annBob("s", "Ann", 5, 3, {"WBBB", "xWB.", "+BW+", "..+."}),
        annBob("s", "Ann", 5, 3, {"WBBB", "+WB.", "xBW+", "..+."}),
        key("\r", clearSequence +
                      playingView("Bob", {"Ann", 7}, {"Bob", 2}, {"WBBB", "+BB.", "xBW+", "..+."}) +
                      passScreen({"Ann", 7}, {"Bob", 2}, {"WBBB", ".BB.", "xBW.", "...."})),
        // The key ends the pause; Ann moves again and the screen stays until her next key.
        key("z", ""),
        annBob("s", "Ann", 7, 2, {"WBBB", ".BB.", "BBW+", "x.++"}),
        // Off the left edge and back in at the right.
        annBob("a", "Ann", 7, 2, {"WBBB", ".BB.", "BBW+", "..+x"}),
        key("\r", clearSequence +
                      playingView("Bob", {"Ann", 9}, {"Bob", 1}, {"WBBB", ".BB.", "BBB+", "..+x"}) +
                      passScreen({"Ann", 9}, {"Bob", 1}, {"WBBB", ".BB.", "BBB.", "...x"})),
        key("q",
            finishedScreen({"WBBB", ".BB.", "BBB.", "...B"}, "Ann win !", {"Ann", 9}, {"Bob", 1})),
        key("\r", clearSequence + mainMenu),
    };
}

std::vector<Step> fourByFourGame() {
    std::vector<Step> steps = fourByFourSetup();
    const std::vector<Step> moves = fourByFourMoves();
    steps.insert(steps.end(), moves.begin(), moves.end());
    steps.push_back(exitChoice);
    return steps;
}

// A two-player game typed at the keyboard: the squares played, in order, each steered to from
// where the cursor stands; passes come by themselves. Gives every step with the screen that
// follows it by the rules, up to the key that leaves the final screen. The cursor carries over
// from game to game, as it does in the game.
std::vector<Step> twoPlayerGame(const std::string& first, const std::string& second, int n,
                                const std::vector<Square>& moves, Square& cursor) {
    Rows board = startingPosition(n);
    char mover = 'B';
    auto nameOf = [&](char side) { return side == 'B' ? first : second; };
    auto view = [&](const std::string& toMove, const std::vector<Square>& marks) {
        return playingView(toMove, {first, discs(board, 'B')}, {second, discs(board, 'W')},
                           withMarks(board, marks, cursor));
    };
    auto finished = [&] {
        return finishedScreen(board, winnerLine(first, second, board), {first, discs(board, 'B')},
                              {second, discs(board, 'W')});
    };
    std::vector<Step> steps = {
        newGame, sizeAccepted(std::to_string(n)), line("2\n", firstNamePrompt),
        line(first + " " + second + "\n", secondNamePrompt + clearSequence + bareBoard(board))};
    cursor = {cursor.i % n, cursor.j % n};
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const std::vector<Square> legal = legalSquares(board, mover);
        if (turnedOver(board, moves[k], mover).empty()) {
            ADD_FAILURE() << "the script plays an illegal square, move " << k + 1;
            break;
        }
        for (char steer : route(cursor, moves[k], n, k % 2 == 1)) {
            cursor = steered(cursor, steer, n);
            steps.push_back(key(std::string(1, steer), clearSequence + view(nameOf(mover), legal)));
        }
        board = played(board, moves[k], mover);
        mover = opponentOf(mover);
        const std::string redraw = clearSequence + view(nameOf(mover), legal);
        bool over = false;
        if (!legalSquares(board, mover).empty()) {
            steps.push_back(key("\r", redraw));
        } else if (discs(board, '.') == 0) {
            over = true;
            steps.push_back(key("\r", redraw + finished()));
        } else {
            steps.push_back(key("\r", redraw + clearSequence + "PASS!\n" + view("", {})));
            mover = opponentOf(mover);
            over = legalSquares(board, mover).empty();
            steps.push_back(key("p", over ? finished() : ""));
        }
        if (over) {
            steps.push_back(key("\r", clearSequence + mainMenu));
            break;
        }
    }
    return steps;
}

// Plays the whole 4 x 4 game with run and checks the record it leaves.
void playFourByFourGame(void (*run)(const std::string&, const std::vector<Step>&)) {
    TempWorkDir folder;
    const std::string earliest = localTimeText();
    run(folder.path(), fourByFourGame());
    expectRecords(readFile("GameHistory.txt"), {{"Ann", "Bob", 4, "Ann win !", 9, 1, ""}}, earliest,
                  localTimeText());
}

TEST(e2e_test, two_player_game_on_4x4_at_a_terminal) {
    playFourByFourGame(runAtTerminal);
}

TEST(e2e_test, two_player_game_on_4x4_through_a_pipe) {
    playFourByFourGame(runThroughPipe);
}

// In a pipe Enter may come as a newline as well as a carriage return.
TEST(e2e_test, newline_is_enter_through_a_pipe) {
    std::vector<Step> steps = fourByFourGame();
    for (Step& step : steps) {
        if (step.kind == Input::key && step.typed == "\r") {
            step.typed = "\n";
        }
    }
    TempWorkDir folder;
    runThroughPipe(folder.path(), steps);
    EXPECT_EQ(parseHistory(readFile("GameHistory.txt")).size(), 1u);
}

// Through a pipe the bytes of a CR LF may come in two reads however they were written: the
// LF still belongs to the CR's Enter. Enter on the empty corner pauses at "Invalid Move"; the
// second CR then ends that pause instead of being refused again.
TEST(e2e_test, a_cr_lf_split_between_reads_is_one_enter_through_a_pipe) {
    TempWorkDir folder;
    PipedProgram game(reversiBinary(), folder.path());
    game.give("1\n4\n2\nAnn\nBob\n\r");
    ASSERT_TRUE(game.waitForRead());
    game.give("\n\r");
    const PipedRun run = game.finish();
    EXPECT_EQ(countOccurrences(run.output, "Invalid Move"), 1u) << visible(run.output);
}

// Through a pipe the rest of a line may come long after its number: the screen the number
// brings is shown while the game waits for that rest.
TEST(e2e_test, the_screen_a_number_brings_comes_before_the_rest_of_its_line_through_a_pipe) {
    TempWorkDir folder;
    writeFile("Help.txt", "How to play\n");
    PipedProgram game(reversiBinary(), folder.path());
    game.give("2 and the rest");
    ASSERT_TRUE(game.waitForRead());
    EXPECT_EQ(lastFrame(game.output()), "How to play\n");
    game.give(" of the line\nx4\n");
    const PipedRun run = game.finish();
    EXPECT_TRUE(run.status.exited && run.status.code == 0);
    EXPECT_EQ(lastFrame(run.output), "") << "not ended at Exit";
}

// Through a pipe the key decoder has no time limit: an Up whose bytes come one at a time,
// each once the game waits for more (however long after the byte before), is one Up, as if
// the three had come at once; taken apart, "[" and "A" (left) would be keys of their own.
TEST(e2e_test, an_arrow_whose_bytes_come_apart_through_a_pipe_is_one_arrow) {
    const std::string setup = "1\n4\n2\nAnn\nBob\n";
    TempWorkDir atOnce;
    const PipedRun together = runPiped(reversiBinary(), atOnce.path(), setup + "\x1b[A");
    ASSERT_NE(together.output.find("Ann turn :"), std::string::npos);
    TempWorkDir folder;
    PipedProgram game(reversiBinary(), folder.path());
    game.give(setup);
    for (const std::string byte : {"\x1b", "[", "A"}) {
        ASSERT_TRUE(game.waitForRead());
        game.give(byte);
    }
    const PipedRun apart = game.finish();
    EXPECT_EQ(visible(apart.output), visible(together.output));
}

// The end of the script at every point of the game, key reads and pauses included, ends the
// program at once with status 0, and only a finished game leaves a record.
TEST(e2e_test, end_of_input_anywhere_in_a_game_through_a_pipe) {
    const std::vector<Step> game = fourByFourGame();
    for (std::size_t length = 0; length < game.size(); ++length) {
        const std::vector<Step> part(game.begin(), game.begin() + static_cast<long>(length));
        SCOPED_TRACE("script ends after " + visible(scriptOf(part)));
        TempWorkDir folder;
        runThroughPipe(folder.path(), part);
        const bool finished = answersOf(part).find("Game Finished") != std::string::npos;
        EXPECT_EQ(parseHistory(readFile("GameHistory.txt")).size(), finished ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Arrow keys steer as w, s, a and d; other escape sequences only redraw.

TEST(e2e_test, arrow_keys_move_the_cursor_at_a_terminal) {
    TempWorkDir folder;
    std::vector<Step> steps = fourByFourSetup();
    const std::vector<Step> arrows = {
        annBob("\x1b[B", "Ann", 2, 2, {".+..", "xWB.", ".BW+", "..+."}),
        annBob("\x1b[C", "Ann", 2, 2, {".+..", "+xB.", ".BW+", "..+."}),
        annBob("\x1b[A", "Ann", 2, 2, {".x..", "+WB.", ".BW+", "..+."}),
        annBob("\x1b[D", "Ann", 2, 2, {"x+..", "+WB.", ".BW+", "..+."}),
        annBob("\x1b[A", "Ann", 2, 2, {".+..", "+WB.", ".BW+", "x.+."}),
        annBob("\x1b[D", "Ann", 2, 2, {".+..", "+WB.", ".BW+", "..+x"}),
        annBob("\x1bOB", "Ann", 2, 2, {".+.x", "+WB.", ".BW+", "..+."}),
        annBob("\x1bOD", "Ann", 2, 2, {".+x.", "+WB.", ".BW+", "..+."}),
        annBob("\x1bOC", "Ann", 2, 2, {".+.x", "+WB.", ".BW+", "..+."}),
        annBob("\x1bOA", "Ann", 2, 2, {".+..", "+WB.", ".BW+", "..+x"}),
        annBob("\x1b[5~", "Ann", 2, 2, {".+..", "+WB.", ".BW+", "..+x"}),
        // An arrow with Ctrl steers as the plain one does; Ctrl with F1 is another key.
        annBob("\x1b[1;5A", "Ann", 2, 2, {".+..", "+WB.", ".BWx", "..+."}),
        annBob("\x1b[1;5P", "Ann", 2, 2, {".+..", "+WB.", ".BWx", "..+."}),
        annBob("\r", "Bob", 4, 1, {".+..", "+WB.", ".BBx", "..+."}),
    };
    steps.insert(steps.end(), arrows.begin(), arrows.end());
    playAtTerminal(folder.path(), steps);
}

// ---------------------------------------------------------------------------------------------
// The Help screen and the Game History submenu.

TEST(e2e_test, help_screen_shows_the_help_file) {
    for (const HelpFileCase& c : helpFileCases()) {
        SCOPED_TRACE(c.what);
        TempWorkDir folder;
        makeFound("Help.txt", c.found, c.content);
        // The key that ends the pause is "4": taken as a menu choice it would end the game.
        runAtTerminal(folder.path(), {line("2\n", clearSequence + c.shown),
                                      key("4", clearSequence + mainMenu), exitChoice});
        expectFound("Help.txt", c.found, c.content);
    }
}

// The game as `cmake --install` lays it out under a prefix of the test's own.
TEST(e2e_test, the_installed_game_shows_its_help_where_the_working_folder_has_none) {
#ifndef REVERSI_INSTALLED_DATADIR
    GTEST_SKIP() << "this build has no install rules";
#else
    const TempWorkDir prefix;
    const std::string install = std::string("'") + REVERSI_CMAKE + "' --install '" +
                                REVERSI_BUILD_TREE + "' --prefix '" + prefix.path() +
                                "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const std::string installed = prefix.path() + "/" + REVERSI_INSTALLED_BINDIR + "/reversi";
    const std::string installedHelp =
        readFile(prefix.path() + "/" + REVERSI_INSTALLED_DATADIR + "/Help.txt");
    ASSERT_NE(installedHelp, "");
    // Started through a link elsewhere, as from a folder on the PATH.
    const std::string link = prefix.path() + "/linked-reversi";
    std::filesystem::create_symlink(installed, link);
    struct Case {
        const char* what;
        std::string program;
        Found found;  // in the working folder
        std::string content;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"nothing in the working folder", installed, Found::nothing, "", installedHelp},
        {"started through a link", link, Found::nothing, "", installedHelp},
        {"the working folder's own first", installed, Found::file, "Our own rules\n",
         "Our own rules\n"},
        {"one in the working folder that cannot be opened", installed, Found::folder, "",
         helpMissing},
        {"the game in the build tree", reversiBinary(), Found::nothing, "", helpMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempWorkDir folder;
        makeFound("Help.txt", c.found, c.content);
        const PipedRun run = runPiped(c.program, folder.path(), "2\nx4\n");
        EXPECT_TRUE(run.output == startScreen + clearSequence + c.shown + clearSequence + mainMenu +
                                      clearSequence)
            << visible(run.output.substr(0, 400));
        EXPECT_EQ(run.status.code, 0);
    }
#endif
}

std::string twoRecords() {
    return historyText({{"Ann", "Bob", 8, "Ann win !", 33, 31, "2024-01-02 03:04:05"},
                        {"Cy", robat, 4, " Draw !", 8, 8, "2024-12-31 23:59:59"}});
}

const Step historyChoice = line("3\n", clearSequence + historyMenu);

TEST(e2e_test, history_report_shows_the_file_as_it_is) {
    TempWorkDir folder;
    writeFile("GameHistory.txt", twoRecords());
    runAtTerminal(folder.path(), {historyChoice, line("1\n", clearSequence + twoRecords()),
                                  key("k", clearSequence + mainMenu), exitChoice});
    EXPECT_EQ(readFile("GameHistory.txt"), twoRecords());
}

TEST(e2e_test, history_report_without_a_file) {
    for (bool folderOfThatName : {false, true}) {
        SCOPED_TRACE(folderOfThatName ? "a folder of that name" : "no file");
        TempWorkDir folder;
        if (folderOfThatName) {
            ASSERT_TRUE(std::filesystem::create_directory("GameHistory.txt"));
        }
        runAtTerminal(folder.path(), {historyChoice, line("1\n", clearSequence + historyMissing),
                                      key("k", clearSequence + mainMenu), exitChoice});
    }
}

TEST(e2e_test, history_deleted_then_reported_shows_an_empty_screen) {
    TempWorkDir folder;
    writeFile("GameHistory.txt", twoRecords());
    runAtTerminal(folder.path(),
                  {historyChoice, line("2\n", clearSequence + historyDeleted),
                   key("k", clearSequence + mainMenu), historyChoice, line("1\n", clearSequence),
                   key("k", clearSequence + mainMenu), exitChoice});
    EXPECT_EQ(readFile("GameHistory.txt"), "");
}

TEST(e2e_test, history_delete_creates_a_missing_file) {
    TempWorkDir folder;
    runAtTerminal(folder.path(), {historyChoice, line("2\n", clearSequence + historyDeleted),
                                  key("k", clearSequence + mainMenu), exitChoice});
    std::FILE* file = std::fopen("GameHistory.txt", "rb");
    ASSERT_NE(file, nullptr) << "the history file was not created";
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);
}

TEST(e2e_test, history_submenu_again_for_a_choice_not_offered) {
    TempWorkDir folder;
    writeFile("GameHistory.txt", twoRecords());
    runAtTerminal(folder.path(), {historyChoice, line("7\n", clearSequence + historyMenu),
                                  line("abc\n", clearSequence + historyMenu),
                                  line("0\n", clearSequence + historyMenu),
                                  line("1\n", clearSequence + twoRecords()),
                                  key("k", clearSequence + mainMenu), exitChoice});
}

TEST(e2e_test, history_pauses_end_with_the_input_through_a_pipe) {
    TempWorkDir folder;
    writeFile("GameHistory.txt", twoRecords());
    runThroughPipe(folder.path(), {historyChoice, line("1\n", clearSequence + twoRecords())});
    runThroughPipe(folder.path(), {historyChoice, line("2\n", clearSequence + historyDeleted)});
    EXPECT_EQ(readFile("GameHistory.txt"), "");
    writeFile("Help.txt", "Help\n");
    runThroughPipe(folder.path(), {line("2\n", clearSequence + "Help\n")});
}

// Records written by games played at the terminal, then shown by the report of the same run.
// The second game ends with White to move, yet the third opens with Black again; the cursor is
// where the last game left it.
TEST(e2e_test, history_of_real_games_shown_exactly) {
    TempWorkDir folder;
    const std::string earliest = localTimeText();
    PtySession session(reversiBinary(), folder.path());
    ASSERT_TRUE(expectAnswer(session, sentToTerminal(startScreen), "nothing"));
    std::vector<Step> first = fourByFourSetup();
    const std::vector<Step> moves = fourByFourMoves();
    first.insert(first.end(), moves.begin(), moves.end());
    ASSERT_TRUE(typeSteps(session, first));
    Square cursor{3, 3};
    const std::vector<Step> second = twoPlayerGame(
        "Dee", "Eve", 4, {{0, 1}, {0, 0}, {2, 3}, {0, 2}, {1, 0}, {2, 0}, {3, 2}}, cursor);
    ASSERT_TRUE(typeSteps(session, second));
    const std::vector<Step> third =
        twoPlayerGame("Fay", "Gus", 4, {{0, 1}, {0, 2}, {0, 3}, {0, 0}, {2, 0}, {3, 3}}, cursor);
    ASSERT_TRUE(typeSteps(session, third));

    const std::string history = readFile("GameHistory.txt");
    expectRecords(history,
                  {{"Ann", "Bob", 4, "Ann win !", 9, 1, ""},
                   {"Dee", "Eve", 4, "Eve win !", 1, 10, ""},
                   {"Fay", "Gus", 4, "Fay win !", 9, 1, ""}},
                  earliest, localTimeText());
    ASSERT_TRUE(typeSteps(session, {historyChoice, line("1\n", clearSequence + history),
                                    key("k", clearSequence + mainMenu), exitChoice}));
    expectGameEnds(session);
}

// Names typed at a Latin-1 terminal: each accented letter a byte that begins no UTF-8
// character, kept as typed. The terminal shows one replacement character for it, and every
// screen of a whole game, drawn by what changed, keeps the rest of each line in its place.
TEST(e2e_test, names_in_latin_1_keep_their_lines_in_place_through_a_whole_game) {
    Square cursor{0, 0};
    std::vector<Step> steps = twoPlayerGame(
        "Jos\xe9", "Zo\xeb", 4, {{0, 1}, {0, 0}, {2, 3}, {0, 2}, {1, 0}, {2, 0}, {3, 2}}, cursor);
    steps.push_back(exitChoice);
    TempWorkDir folder;
    runThroughPipe(folder.path(), steps);
    runAtTerminal(folder.path(), steps);
}

// ---------------------------------------------------------------------------------------------
// Robat's seed: the clock as the game starts.

// What a game against Robat on 8 x 8, started at the time given, shows through a pipe: Ann's
// first move, steered there from the top-left corner, and Robat's reply.
std::string robatsReplyWithTheClockAt(std::time_t seconds) {
    TempWorkDir folder;
    PipedProgram game(reversiBinary(), folder.path(), {}, clockFixedAt(seconds));
    game.give("1\n8\n1\nAnn\nssddd\rz");
    const PipedRun run = game.finish();
    EXPECT_TRUE(run.status.exited && run.status.code == 0) << "at " << seconds;
    EXPECT_EQ(boardOnScreen(lastFrame(run.output)).size(), 8u) << "at " << seconds;
    return run.output;
}

TEST(e2e_test, robat_replies_as_the_clock_at_the_start_seeds_it) {
    if (!clockCanBeFixed()) {
        GTEST_SKIP() << "the game's clock cannot be fixed here";
    }
    // Two moments that give Robat different first replies, each tried twice.
    const std::time_t one = 1000000000;
    const std::time_t other = 1000000002;
    const std::string atOne = robatsReplyWithTheClockAt(one);
    const std::string atOther = robatsReplyWithTheClockAt(other);
    EXPECT_EQ(robatsReplyWithTheClockAt(one), atOne);
    EXPECT_EQ(robatsReplyWithTheClockAt(other), atOther);
    EXPECT_NE(boardOnScreen(lastFrame(atOne)), boardOnScreen(lastFrame(atOther)));
}

// ---------------------------------------------------------------------------------------------
// A single-player game on 8 x 8 against Robat, played to its end. Robat plays at random, so
// the screens are read back and checked against the rules.

class RobatGame {
public:
    explicit RobatGame(PtySession& session) : session_(session), board_(startingPosition(8)) {}

    const Rows& board() const { return board_; }
    int robatMoves() const { return robatMoves_; }
    int annMoves() const { return annMoves_; }
    int passes() const { return passes_; }

    bool start() {
        return typeSteps(session_, {newGame, sizeAccepted("8"), line("1\n", singleNamePrompt),
                                    line("Ann\n", clearSequence + bareBoard(board_))});
    }

    // Plays Ann's moves, and checks every screen, until the game is over; false when a screen
    // was not the one the rules allow.
    bool playToTheEnd() {
        bool annToMove = true;  // the game waits in Ann's move with the board known
        for (int guard = 0; guard < 400; ++guard) {
            if (annToMove) {
                if (!playAnnsMove()) {
                    return false;
                }
                annToMove = false;
                continue;
            }
            // What comes next depends on Robat's move, which is unknown: a key shows it. It is
            // taken by Ann's move, which redraws, or by a pause, whose screen stays until a
            // key after it; a screen that waits for a pause may be known already.
            const std::string screen = screenAfterKey();
            if (screen.empty()) {
                return false;
            }
            const std::string& body = screen;
            if (body.rfind("Ann turn :\n", 0) == 0) {
                if (!followRobat(screen) || toMove_ != 'B') {
                    ADD_FAILURE() << "Ann asked to move out of turn";
                    return false;
                }
                EXPECT_EQ(screen, shownFresh(view("Ann", legalSquares(board_, 'B'))));
                annToMove = true;
            } else if (body.rfind("PASS!\n", 0) == 0) {
                if (!followRobat(screen)) {
                    return false;
                }
                EXPECT_TRUE(legalSquares(board_, toMove_).empty()) << toMove_ << " passed";
                EXPECT_LT(discs(board_, 'B') + discs(board_, 'W'), 64) << "pass on a full board";
                EXPECT_EQ(screen, shownFresh("PASS!\n" + view("", {})));
                ++passes_;
                toMove_ = opponentOf(toMove_);
            } else if (body.find("Game Finished\n") != std::string::npos) {
                if (!followRobat(screen)) {
                    return false;
                }
                EXPECT_TRUE(legalSquares(board_, 'B').empty());
                EXPECT_TRUE(legalSquares(board_, 'W').empty());
                EXPECT_EQ(screen, shownFresh(finishedScreen(
                                      board_, winnerLine("Ann", robat, board_),
                                      {"Ann", discs(board_, 'B')}, {robat, discs(board_, 'W')})));
                // A key ends the last pause.
                session_.send("z");
                EXPECT_EQ(nextScreen(), shownFresh(mainMenu));
                return true;
            } else {
                ADD_FAILURE() << "unexpected screen " << visible(screen);
                return false;
            }
        }
        ADD_FAILURE() << "the game did not end";
        return false;
    }

private:
    // What the terminal shows once the game waits again (or has ended).
    std::string nextScreen() {
        answer(session_);
        terminal_.feed(session_.output().substr(fed_));
        fed_ = session_.output().size();
        last_ = terminal_.text();
        return last_;
    }

    // The screen after a key that shows what followed Robat's move: one kept from before, or
    // the first that differs from the one shown (a key that ends a pause changes nothing
    // until the next one is taken).
    std::string screenAfterKey() {
        if (!kept_.empty()) {
            return std::exchange(kept_, std::string());
        }
        const std::string before = last_;
        for (int presses = 0; presses < 3; ++presses) {
            if (!press("z")) {
                return "";
            }
            if (nextScreen() != before) {
                return last_;
            }
        }
        ADD_FAILURE() << "no new screen after three keys";
        return "";
    }

    bool press(const std::string& keys) {
        if (!session_.waitForKeyRead()) {
            ADD_FAILURE() << "the game does not wait for a key";
            return false;
        }
        session_.send(keys);
        return true;
    }

    std::string view(const std::string& toMove, const std::vector<Square>& marks) const {
        return playingView(toMove, {"Ann", discs(board_, 'B')}, {robat, discs(board_, 'W')},
                           withMarks(board_, marks, cursor_));
    }

    // Ann plays one of her legal squares, steering the cursor there by the shortest way round.
    bool playAnnsMove() {
        const std::vector<Square> legal = legalSquares(board_, 'B');
        if (legal.empty()) {
            ADD_FAILURE() << "Ann has no square, yet the game asks her to move";
            return false;
        }
        const Square target = legal[choose_() % legal.size()];
        for (char k : route(cursor_, target, 8, annMoves_ % 2 == 1)) {
            if (!press(std::string(1, k))) {
                return false;
            }
            cursor_ = steered(cursor_, k, 8);
            EXPECT_EQ(nextScreen(), shownFresh(view("Ann", legal))) << "after key " << k;
        }
        if (!press("\r")) {
            return false;
        }
        board_ = played(board_, target, 'B');
        toMove_ = 'W';
        ++annMoves_;
        // Drawn before the marks are renewed: Ann's other squares are still marked. Where
        // Robat must pass, or the game ends, the screen of that stands in its place.
        const std::string screen = nextScreen();
        if (screen.rfind(robat + " turn :\n", 0) == 0) {
            EXPECT_EQ(screen, shownFresh(view(robat, legal)));
        } else {
            kept_ = screen;
        }
        return !::testing::Test::HasFailure();
    }

    // When Robat was to move and could, the screen shows its move: exactly one new disc, a 'W'
    // on a square legal for it. Then the board follows the move.
    bool followRobat(const std::string& screen) {
        if (toMove_ != 'W' || legalSquares(board_, 'W').empty()) {
            return true;
        }
        const Rows shown = boardOnScreen(screen);
        if (shown.size() != board_.size()) {
            ADD_FAILURE() << "no board on " << visible(screen);
            return false;
        }
        std::vector<Square> placed;
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const char now = at(shown, {i, j});
                if (at(board_, {i, j}) == '.' && (now == 'B' || now == 'W')) {
                    placed.push_back({i, j});
                }
            }
        }
        if (placed.size() != 1 || at(shown, placed[0]) != 'W' ||
            turnedOver(board_, placed[0], 'W').empty()) {
            ADD_FAILURE() << "Robat's move is not one legal 'W' disc: " << visible(screen);
            return false;
        }
        board_ = played(board_, placed[0], 'W');
        toMove_ = 'B';
        ++robatMoves_;
        return true;
    }

    PtySession& session_;
    TerminalEmulator terminal_{120, 250};  // fed all the session's output so far
    std::size_t fed_ = 0;
    std::string last_;  // the screen the terminal showed at the last look
    std::string kept_;  // one shown already, not yet looked at
    Rows board_;
    Square cursor_{0, 0};
    char toMove_ = 'B';
    std::mt19937 choose_{20240607u};
    int robatMoves_ = 0;
    int annMoves_ = 0;
    int passes_ = 0;
};

TEST(e2e_test, single_player_game_on_8x8_with_only_legal_computer_moves) {
    TempWorkDir folder;
    PtySession session(reversiBinary(), folder.path());
    ASSERT_TRUE(expectAnswer(session, sentToTerminal(startScreen), "nothing"));
    RobatGame game(session);
    const std::string earliest = localTimeText();
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.playToTheEnd());
    ASSERT_TRUE(typeSteps(session, {exitChoice}));
    expectGameEnds(session);
    EXPECT_GT(game.annMoves(), 0);
    EXPECT_GT(game.robatMoves(), 0);
    RecordProperty("ann_moves", game.annMoves());
    RecordProperty("robat_moves", game.robatMoves());
    RecordProperty("passes", game.passes());
    const int ann = discs(game.board(), 'B');
    const int computer = discs(game.board(), 'W');
    const std::string outcome = ann > computer   ? "Ann win !"
                                : ann < computer ? robat + " win !"
                                                 : " Draw !";
    expectRecords(readFile("GameHistory.txt"), {{"Ann", robat, 8, outcome, ann, computer, ""}},
                  earliest, localTimeText());
}

}  // namespace
