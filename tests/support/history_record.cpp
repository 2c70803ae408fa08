// The history file's record, written and read back. No GoogleTest here: the fuzzer reads
// the history with it too.
#include "history_record.h"

#include "test_support.h"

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

// The eight lines from offset on, without their newlines; fewer where the text ends first.
std::vector<std::string> recordLinesAt(const std::string& text, std::size_t offset) {
    std::vector<std::string> lines;
    for (std::size_t end = text.find('\n', offset);
         lines.size() < recordLines && end != std::string::npos; end = text.find('\n', offset)) {
        lines.push_back(text.substr(offset, end - offset));
        offset = end + 1;
    }
    return lines;
}

// Reads the record in those lines; the text written back from it shows whether it was one.
HistoryRecord readRecord(const std::vector<std::string>& lines) {
    HistoryRecord record;
    record.first = after(lines[1], "Player1 name :");
    record.second = after(lines[2], "Player2 name :");
    record.size = countIn(after(lines[3], "Gamesize :"));
    record.outcome = lines[4];
    record.firstScore = countIn(after(lines[5], record.first + " scores :"));
    record.secondScore = countIn(after(lines[6], record.second + " scores :"));
    record.time = after(lines[7], "Time of game : ");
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

HistoryReading readHistory(const std::string& text) {
    HistoryReading reading;
    std::size_t offset = 0;
    for (std::size_t line = 1; offset < text.size(); line += recordLines) {
        const std::vector<std::string> lines = recordLinesAt(text, offset);
        if (lines.size() < recordLines) {
            reading.fault =
                "a record cut short at line " + std::to_string(line) + ":\n" + text.substr(offset);
            break;
        }
        const HistoryRecord record = readRecord(lines);
        const std::string written = recordText(record);
        if (text.compare(offset, written.size(), written) != 0 || !isTimeText(record.time)) {
            reading.fault = "not a whole record at line " + std::to_string(line) + ":\n" +
                            text.substr(offset, written.size());
            break;
        }
        reading.records.push_back(record);
        offset += written.size();
    }
    return reading;
}
