// The history file's record, written and read back.
#include "history_record.h"

#include "test_support.h"
#include "text_helpers.h"

#include <gtest/gtest.h>
#include <regex>

bool isTimeText(const std::string& text) {
    static const std::regex time(timePattern);
    return std::regex_match(text, time);
}

bool operator==(const HistoryRecord& a, const HistoryRecord& b) {
    return recordText(a) == recordText(b);
}

std::ostream& operator<<(std::ostream& out, const HistoryRecord& record) {
    return out << recordText(record);
}

std::string recordText(const HistoryRecord& record) {
    return recordRule + "\nPlayer1 name :" + record.first + "\nPlayer2 name :" + record.second +
           "\nGamesize :" + std::to_string(record.size) + "\n" + record.outcome + "\n" +
           record.first + " scores :" + std::to_string(record.firstScore) + "\n" + record.second +
           " scores :" + std::to_string(record.secondScore) + "\nTime of game : " + record.time +
           "\n";
}

std::string historyText(const std::vector<HistoryRecord>& records) {
    std::string text;
    for (const HistoryRecord& record : records) {
        text += recordText(record);
    }
    return text;
}

namespace {

constexpr std::size_t recordLines = 8;

// What follows prefix on line; empty when the line does not start with it.
std::string after(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

// A count written in decimal digits; -1 for anything else.
int countIn(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(text);
}

// Reads the record on lines [at, at + 8); the text written back from it shows whether it was
// one.
HistoryRecord readRecord(const std::vector<std::string>& lines, std::size_t at) {
    HistoryRecord record;
    record.first = after(lines[at + 1], "Player1 name :");
    record.second = after(lines[at + 2], "Player2 name :");
    record.size = countIn(after(lines[at + 3], "Gamesize :"));
    record.outcome = lines[at + 4];
    record.firstScore = countIn(after(lines[at + 5], record.first + " scores :"));
    record.secondScore = countIn(after(lines[at + 6], record.second + " scores :"));
    record.time = after(lines[at + 7], "Time of game : ");
    return record;
}

}  // namespace

std::string readHistoryFile(const std::string& path) {
    std::string text = readFile(path);
#ifdef _WIN32
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
#endif
    return text;
}

std::vector<HistoryRecord> parseHistory(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    std::vector<HistoryRecord> records;
    std::size_t offset = 0;
    for (std::size_t at = 0; at < lines.size(); at += recordLines) {
        if (at + recordLines > lines.size()) {
            ADD_FAILURE() << "a record cut short at line " << at + 1 << ":\n"
                          << text.substr(offset);
            break;
        }
        const HistoryRecord record = readRecord(lines, at);
        const std::string written = recordText(record);
        if (text.compare(offset, written.size(), written) != 0 || !isTimeText(record.time)) {
            ADD_FAILURE() << "not a whole record at line " << at + 1 << ":\n"
                          << text.substr(offset, written.size());
            break;
        }
        records.push_back(record);
        offset += written.size();
    }
    return records;
}

void expectRecords(const std::string& history, std::vector<HistoryRecord> expected,
                   const std::string& earliest, const std::string& latest) {
    const std::vector<HistoryRecord> records = parseHistory(history);
    ASSERT_EQ(records.size(), expected.size()) << history;
    for (std::size_t k = 0; k < records.size(); ++k) {
        // This form sorts as the time it shows.
        EXPECT_LE(earliest, records[k].time) << "record " << k + 1;
        EXPECT_LE(records[k].time, latest) << "record " << k + 1;
        expected[k].time = records[k].time;
    }
    EXPECT_EQ(records, expected);
}
