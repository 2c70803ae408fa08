// Key decoding: bytes as a terminal or a script delivers them, one key at a time.
#include "console/console.h"
#include "console/key_decoding.h"
#include "test_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* input;
    std::vector<int> keys;
};

TEST(key_decoding_test, keys_are_decoded_one_at_a_time) {
    const std::vector<KeyCase> cases = {
        {"\r", {keyEnter}},
        {"\n", {keyEnter}},
        {"wS", {'w', 'S'}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1b[1;5Aw", {keyUp, 'w'}},
        {"\x1b[15~d", {keyOther, 'd'}},
        {"\x1b[20~d", {keyOther, 'd'}},
        {"\x1bOPw", {keyOther, 'w'}},
        {"\x1bwd", {keyOther, 'd'}},
        {"\x1b\x1b[A", {keyUp}},
        // A UTF-8 character is one key, as its code point; a byte that begins none is one
        // other key, and what does not continue a character begins the next key.
        {"\xc3\xa9\xe2\x82\xac\xd0\xb6w", {0xe9, 0x20ac, 0x436, 'w'}},
        {"\xf0\x9f\x98\x80", {0x1f600}},
        {"\x80\xffw", {keyOther, keyOther, 'w'}},
        {"\xe2\x82w", {keyOther, 'w'}},
        {"\xc3\x1b[A", {keyOther, keyUp}},
        // No character has two encodings: an overlong form is one other key, as is a
        // surrogate.
        {"\xe0\x80\x80\xc0\xafw\xed\xa0\x80", {keyOther, keyOther, 'w', keyOther}},
        // Arrows with a modifier steer; Alt and a key, function keys of every kind, and
        // sequences with intermediates are one other key each.
        {"\x1b[1;2B\x1b[1;3C\x1b[1;6D\x1bO5A", {keyDown, keyRight, keyLeft, keyUp}},
        {"\x1b"
         "dw",
         {keyOther, 'w'}},
        {"\x1b\xc3\xa9w", {keyOther, 'w'}},
        {"\x1b[[Aw\x1b[[Ed", {keyOther, 'w', keyOther, 'd'}},
        {"\x1b[2 Aw", {keyOther, 'w'}},
        {"\x1b[@w\x1bO@w", {keyOther, 'w', keyOther, 'w'}},
        {"\x1b[ 0w\x1b[\x7fw", {keyOther, '0', 'w', keyOther, 0x7f, 'w'}},
        {"\x1b[?1;2$yw", {keyOther, 'w'}},
        {"\x1bO2Pw", {keyOther, 'w'}},
        // rxvt's arrows: with Shift, with Ctrl, and with Alt (an Escape before the arrow).
        {"\x1b[a\x1b[b\x1b[c\x1b[d", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1bOa\x1bOb\x1bOc\x1bOd", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1b\x1b[B\x1b\x1bOD\x1b\x1b[1;5C", {keyDown, keyLeft, keyRight}},
        {"\x1b\x1bOPw\x1b\x1b\x1bw", {keyOther, 'w', keyOther, keyOther}},
        {"\x1b[2aw\x1b[ew", {keyOther, 'w', keyOther, 'w'}},
        // A mouse report, whatever its three bytes; terminals' answers and other control
        // strings up to their end (BEL ends an OSC string only; 0x9c inside a character).
        {"\x1b[M adw\x1b[M\xff\x1b\rw", {keyOther, 'w', keyOther, 'w'}},
        {"\x1b]11;rgb:dddd/dddd/dddd\x1b\\w\x1b]11;rgb:dddd/dddd/dddd\x07w",
         {keyOther, 'w', keyOther, 'w'}},
        {"\x1bP1$r0;1m\x1b\\w\x1b_Gi=1;OK\x1b\\w\x1b^dd\x1b\\w",
         {keyOther, 'w', keyOther, 'w', keyOther, 'w'}},
        {"\x1bP>|WezTerm 20230712\x1b\\w", {keyOther, 'w'}},  // an answer with a blank
        {"\x1b]0;\xd1\x9c\x1b\\w\x1bPdd\x07w", {keyOther, 'w', keyOther, 0x07, 'w'}},
        // A string ends at a control byte, which is a key of its own; an Escape in it that
        // is no ST begins the rest of the key.
        {"\x1b]dd\rw\x1b_dd\x1b[Aw", {keyOther, keyEnter, 'w', keyUp, 'w'}},
        {"\x1b]dd\x1b\x1b[Aw", {keyOther, keyUp, 'w'}},
        // Cut short by a byte that cannot be in it: one key up to there.
        {"\x1b[1;\rw", {keyOther, keyEnter, 'w'}},
        {"\x1b\rw", {keyOther, keyEnter, 'w'}},
        // CR LF is one Enter; two CRs or two LFs are two.
        {"\r\nw\r\n", {keyEnter, 'w', keyEnter}},
        {"\r\r\n\n\n\r", {keyEnter, keyEnter, keyEnter, keyEnter, keyEnter}},
    };
    for (const KeyCase& c : cases) {
        ScriptedConsole console(c.input);
        std::vector<int> keys;
        console.runUntilEnd([&] {
            for (;;) {
                keys.push_back(readKey());
            }
        });
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.input));
    }
}

// Bytes as a terminal's reads bring them: each read at its time, in milliseconds from the
// first.
struct TimedRead {
    std::string bytes;
    int arrivalMs;
};

class TableBytes final : public ByteSource {
public:
    explicit TableBytes(const std::vector<TimedRead>& reads) {
        for (std::size_t read = 0; read < reads.size(); ++read) {
            for (const char byte : reads[read].bytes) {
                const auto arrival =
                    Clock::time_point{} + std::chrono::milliseconds(reads[read].arrivalMs);
                bytes_.push_back({static_cast<unsigned char>(byte), read, arrival});
            }
        }
    }

    int peekBy(Clock::time_point deadline) override {
        if (next_ >= bytes_.size() || bytes_[next_].arrival > deadline) {
            return -1;
        }
        return bytes_[next_].value;
    }
    void take() override { ++next_; }
    int lastTaken() const override { return next_ == 0 ? -1 : bytes_[next_ - 1].value; }
    Clock::time_point lastArrival() const override {
        return next_ == 0 ? Clock::time_point{} : bytes_[next_ - 1].arrival;
    }
    bool sameRead() const override {
        return next_ > 0 && next_ < bytes_.size() && bytes_[next_].read == bytes_[next_ - 1].read;
    }

private:
    struct Byte {
        int value;
        std::size_t read;
        Clock::time_point arrival;
    };
    std::vector<Byte> bytes_;
    std::size_t next_ = 0;
};

struct TimedKeyCase {
    std::vector<TimedRead> reads;
    std::vector<int> keys;
};

std::vector<int> decodeAll(ByteSource& bytes) {
    std::vector<int> keys;
    for (int key = decodeKey(bytes); key >= 0; key = decodeKey(bytes)) {
        keys.push_back(key);
    }
    return keys;
}

// At a terminal the reads tell keys apart: the bytes of a key may come in several reads, each
// within a quarter of a second of the byte before it, and a LF is the second half of a CR LF
// only in the CR's read.
TEST(key_decoding_test, the_decoder_takes_a_key_from_reads_as_they_arrive) {
    const std::vector<TimedKeyCase> cases = {
        {{{"\r\n", 0}}, {keyEnter}},
        {{{"\r", 0}, {"\n", 1}}, {keyEnter, keyEnter}},
        {{{"\r", 0}, {"\nw", 1}}, {keyEnter, keyEnter, 'w'}},
        {{{"\r", 0}, {"\r\n", 1}}, {keyEnter, keyEnter}},
        // Each byte's wait counts from the arrival of the one before it, not from the first.
        {{{"\x1b", 0}, {"[", 200}, {"A", 400}}, {keyUp}},
        {{{"\x1b", 0}, {"[", 250}, {"A", 500}}, {keyUp}},
        {{{"\x1b", 0}, {"[A", 251}}, {keyOther, '[', 'A'}},
        {{{"\x1b[", 0}, {"A", 251}}, {keyOther, 'A'}},
        {{{"\x1b[1;5", 0}, {"A", 100}}, {keyUp}},
        {{{"\xc3", 0}, {"\xa9", 250}}, {0xe9}},
        {{{"\xe2\x82", 0}, {"\xac", 300}}, {keyOther, keyOther}},
        {{{"\x1b", 0}, {"\x1b", 100}}, {keyOther, keyOther}},
        // rxvt's Alt and an arrow come in one read; Escape and then an arrow do not.
        {{{"\x1b\x1b[A", 0}}, {keyUp}},
        {{{"\x1b", 0}, {"\x1b[A", 10}}, {keyOther, keyUp}},
        // A mouse report and a string whose bytes come apart, each within the wait after the
        // byte before; past it, what comes after is keys again.
        {{{"\x1b[M", 0}, {" a", 100}, {"d", 200}}, {keyOther}},
        {{{"\x1b[M ", 0}, {"ad", 300}}, {keyOther, 'a', 'd'}},
        // Any byte, a NUL too: xterm's for a place past column 223.
        {{{std::string("\x1b[M \0!w", 7), 0}}, {keyOther, 'w'}},
        {{{"\x1b]11;rgb:dd", 0}, {"dd/dddd", 200}, {"\x1b\\", 400}}, {keyOther}},
        {{{"\x1b]11;rgb:dd", 0}, {"dd", 300}}, {keyOther, 'd', 'd'}},
    };
    for (const TimedKeyCase& c : cases) {
        TableBytes bytes(c.reads);
        std::vector<std::string> reads;
        for (const TimedRead& read : c.reads) {
            reads.push_back(read.bytes + " at " + std::to_string(read.arrivalMs));
        }
        EXPECT_EQ(decodeAll(bytes), c.keys) << testing::PrintToString(reads);
    }
}

}  // namespace
