// The history file's records as the tests check them.
#include "history_record.h"

#include <gtest/gtest.h>

std::vector<HistoryRecord> parseHistory(const std::string& text) {
    HistoryReading reading = readHistory(text);
    if (!reading.fault.empty()) {
        ADD_FAILURE() << reading.fault;
    }
    return reading.records;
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
