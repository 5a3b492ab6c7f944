#include "common/key_mapper.h"
#include "common/keyboard_factory.h"
#include "common/piped_keyboard.h"
#include "common/resize_notice.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace common {
namespace {

using platform::kEndOfInput;
using platform::KeyWord;

// A pipe whose reading end feeds a keyboard; the test writes the keys.
class Pipe {
  public:
    Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~Pipe() {
        ::close(fds_[0]);
        closeWriter();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int reader() const { return fds_[0]; }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2] = {-1, -1};
};

// Every key the bytes give, up to the end of input.
std::vector<KeyWord> keysOf(const std::string& bytes) {
    Pipe pipe;
    pipe.write(bytes);
    pipe.closeWriter();
    PipedKeyboard keyboard(pipe.reader());
    std::vector<KeyWord> keys;
    for (KeyWord key = keyboard.readKey(); key != kEndOfInput; key = keyboard.readKey())
        keys.push_back(key);
    return keys;
}

TEST(PipedKeyboard, MapsBytesAndSequencesToBiosKeyWords) {
    struct Case {
        std::string bytes;
        std::vector<KeyWord> keys;
    };
    const Case cases[] = {
        // Grey keys: character E0h and the scan code.
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", {0x47E0, 0x4FE0, 0x47E0, 0x4FE0}},
        {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
         {0x47E0, 0x52E0, 0x53E0, 0x4FE0, 0x49E0, 0x51E0}},
        {"\x1b[1;5A\x1b[3;2~", {0x48E0, 0x53E0}}, // modifiers do not change the key
        // ... but Ctrl on Home and End: the PC's Ctrl+Home and Ctrl+End.
        {"\x1b[1;5H\x1b[1;5F\x1b[7;5~\x1b[8;5~\x1b[1;2H", {0x77E0, 0x75E0, 0x77E0, 0x75E0, 0x47E0}},
        // Function keys: character 00h.
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
        {"\x1b[23~\x1b[24~", {0x8500, 0x8600}},
        {"\x1b[11~\x1b[[A\x1b[[E", {0x3B00, 0x3B00, 0x3F00}},
        // Keys with their own key words.
        {"\x1b", {0x011B}},
        {"\x1b\x1b[A", {0x011B, 0x48E0}},
        {"\x1bx", {0x011B, 0x2D78}},
        {"\t", {0x0F09}},
        {"\r", {0x1C0D}},
        {"\n", {0x1C0D}},
        {"\r\n", {0x1C0D}}, // one Enter
        {"\r\r\n", {0x1C0D, 0x1C0D}},
        {"\n\r", {0x1C0D, 0x1C0D}},
        {"\n\n", {0x1C0D, 0x1C0D}},
        {"\x7f\x08", {0x0E08, 0x0E08}},
        // Ctrl-letters and printable characters with their US scan codes.
        {"\x03\x01\x1a", {0x2E03, 0x1E01, 0x2C1A}},
        {"%aA 1!", {0x0625, 0x1E61, 0x1E41, 0x3920, 0x0231, 0x0221}},
        {"~\\|z/?=[y", {0x297E, 0x2B5C, 0x2B7C, 0x2C7A, 0x352F, 0x353F, 0x0D3D, 0x1A5B, 0x1579}},
        {"sSnNmM", {0x1F73, 0x1F53, 0x316E, 0x314E, 0x326D, 0x324D}},
        // Unknown sequences vanish; a UTF-8 character becomes its CP437 byte.
        {"\x1b[99~q", {0x1071}},
        {"\xc3\xa9", {0x0082}},
        {"\xe2\x94\x80", {0x00C4}},
        {"\xe2\x82\xac", {}}, // the euro sign is not in the code page
        {"\x82", {0x0082}},   // not UTF-8: the byte as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(keysOf(c.bytes), c.keys);
    }
}

TEST(PipedKeyboard, EndOfInputReadsFfffForever) {
    Pipe pipe;
    pipe.write("y");
    pipe.closeWriter();
    PipedKeyboard keyboard(pipe.reader());
    EXPECT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey(), 0x1579);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(keyboard.keyAvailable()); // the end counts as a key
        EXPECT_EQ(keyboard.readKey(), kEndOfInput);
    }
}

TEST(PipedKeyboard, KeyAvailableOnlyWhenAKeyArrived) {
    Pipe pipe;
    PipedKeyboard keyboard(pipe.reader());
    EXPECT_FALSE(keyboard.keyAvailable());
    pipe.write("\x1b[A");
    EXPECT_TRUE(keyboard.keyAvailable());
    keyboard.flush(); // piped keys are never dropped
    EXPECT_EQ(keyboard.readKey(), 0x48E0);
    EXPECT_FALSE(keyboard.keyAvailable());
}

TEST(PipedKeyboard, LoneEscWithNothingAfterItIsTheEscKey) {
    Pipe pipe; // the writer stays open: only the pause ends the sequence
    pipe.write("\x1b");
    PipedKeyboard keyboard(pipe.reader());
    EXPECT_EQ(keyboard.readKey(), 0x011B);
    pipe.write("\x1b[B");
    EXPECT_EQ(keyboard.readKey(), 0x50E0);
}

TEST(PipedKeyboard, GivesUpOnceAfterTheLimitOfReadsPastTheEnd) {
    Pipe pipe;
    pipe.write("a");
    pipe.closeWriter();
    int givenUp = 0;
    PipedKeyboard keyboard(pipe.reader(), EndOfInputGuard(5, [&givenUp] { ++givenUp; }));
    EXPECT_EQ(keyboard.readKey(), 0x1E61);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(keyboard.readKey(), kEndOfInput);
    EXPECT_EQ(givenUp, 0);
    EXPECT_EQ(keyboard.readKey(), kEndOfInput);
    EXPECT_EQ(givenUp, 1);
}

TEST(PipedKeyboardDeathTest, ProgramWaitingPastTheEndIsEndedWithOneLine) {
    auto waitForever = [] {
        Pipe pipe;
        pipe.closeWriter();
        PipedKeyboard keyboard(pipe.reader());
        while (keyboard.readKey() == kEndOfInput) {
        }
    };
    EXPECT_EXIT(waitForever(), ::testing::ExitedWithCode(3),
                "^keyboard input ended while a key was awaited\n$");
}

// A change of the terminal's size (SIGWINCH once notices are on) comes out
// of a key source that watches for it as one kScreenResized, however many
// signals came, between the keys typed before and after; a source that
// does not watch (piped keys, pellam's console) never sees it.
TEST(KeySource, TerminalSizeChangesComeAsOneKeyBetweenTheKeys) {
    ASSERT_GE(enableResizeNotices(), 0);
    drainResizeNotices();
    struct Case {
        const char* name;
        bool watch;
        std::vector<KeyWord> keys;
    };
    const Case cases[] = {
        {"watching", true, {0x1E61, platform::kScreenResized, 0x3062}},
        {"not watching", false, {0x1E61, 0x3062}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        KeySource source(pipe.reader(), c.watch);
        pipe.write("a");
        std::vector<KeyWord> got;
        got.push_back(source.take(true).value_or(0));
        ::raise(SIGWINCH);
        ::raise(SIGWINCH);
        pipe.write("b");
        pipe.closeWriter();
        while (auto key = source.take(true))
            got.push_back(*key);
        EXPECT_EQ(got, c.keys);
        drainResizeNotices();
    }
}

TEST(KeyboardFactory, HeadlessRunsReadStandardInputAsAPipe) {
    platform::MapEnvironment env;
    env.set("BMC_SCREEN", "headless");
    auto keyboard = common::makeKeyboard(env);
    EXPECT_NE(dynamic_cast<PipedKeyboard*>(keyboard.get()), nullptr);
}

TEST(KeyMapper, WaitsForTheRestOfASequence) {
    KeyMapper mapper;
    const std::uint8_t partial[] = {0x1B, '[', '1'};
    EXPECT_FALSE(mapper.next(partial, true).has_value());
    auto cut = mapper.next(partial, false);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->key, 0x011B);
    EXPECT_EQ(cut->consumed, 1u);
}

TEST(KeyMapper, AsciiKeysCoverThePrintableRange) {
    for (int ch = 0x20; ch < 0x7F; ++ch) {
        SCOPED_TRACE(ch);
        auto key = asciiKey(static_cast<std::uint8_t>(ch));
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key & 0xFF, ch);
        EXPECT_NE(*key >> 8, 0);
    }
}

} // namespace
} // namespace common
