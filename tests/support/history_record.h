// The eight-line record a finished game appends to the history file, written and read back
// independently of the game's own code. The tests and the fuzzer share it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The first line of every record.
inline const std::string recordRule(36, '-');
// The form of a record's time, local time to the second: "2024-01-02 03:04:05".
inline const std::string timePattern = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
bool isTimeText(const std::string& text);

struct HistoryRecord {
    std::string first;  // the player with the first discs
    std::string second;
    int size = 0;
    std::string outcome;  // "Ann win !" or " Draw !"
    int firstScore = 0;
    int secondScore = 0;
    std::string time;
};
bool operator==(const HistoryRecord& a, const HistoryRecord& b);
std::ostream& operator<<(std::ostream& out, const HistoryRecord& record);

// The record's lines as the game writes them.
std::string recordText(const HistoryRecord& record);
std::string historyText(const std::vector<HistoryRecord>& records);
// The history file as the game writes it on this platform, its lines read as ended by LF:
// there it ends them with CR LF, as Windows text files are.
std::string readHistoryFile(const std::string& path);
// A history file read back: its whole records, each with a time of the record's form, up to
// the first thing that is not one, and what that was (empty when there was none).
struct HistoryReading {
    std::vector<HistoryRecord> records;
    std::string fault;
};
HistoryReading readHistory(const std::string& text);

// The rest needs GoogleTest (history_checks.cpp).

// The records of a history file. Anything that is not a whole record with a time of the
// record's form fails the test; the records before it are returned.
std::vector<HistoryRecord> parseHistory(const std::string& text);
// Checks that history holds exactly the records expected, in order, each made between earliest
// and latest (local time texts, as localTimeText gives); the expected records' times are not
// looked at.
void expectRecords(const std::string& history, std::vector<HistoryRecord> expected,
                   const std::string& earliest, const std::string& latest);
