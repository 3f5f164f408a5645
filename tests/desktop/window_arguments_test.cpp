// The window arguments of the saver daemons: which window, and which
// arguments are left for the saver.
#include "platform/entry/window_arguments.h"

#include <gtest/gtest.h>

namespace platform::entry {
namespace {

// An id must fit 32 bits, be above zero and take up the whole text, so a sign, a blank or a stray
// letter refuses it. Letters count as digits only after 0x or 0X: 0x60000A is 6291466, while the
// bare 60000A is refused.
TEST(WindowIds, HexadecimalWithPrefixOrDecimalAndNothingElse) {
    const std::pair<const char*, std::optional<unsigned long>> cases[] = {
        {"0x60000A", 0x60000A},       {"0X60000a", 0x60000A},       {"4194305", 4194305},
        {"0xFFFFFFFF", 0xFFFFFFFFul}, {"4294967295", 4294967295ul}, {"0x100000000", std::nullopt},
        {"4294967296", std::nullopt},  // beyond 32 bits
        {"0", std::nullopt},          {"0x0", std::nullopt},        {"0x", std::nullopt},
        {"", std::nullopt},           {"nope", std::nullopt},       {"12abc", std::nullopt},
        {"-5", std::nullopt},         {"+5", std::nullopt},         {" 5", std::nullopt},
        {"5 ", std::nullopt},         {"60000A", std::nullopt},     {"0x60000G", std::nullopt},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(parseWindowId(text), id) << '"' << text << '"';
}

struct ArgumentCase {
    std::vector<std::string> arguments;
    // Null stands for unset. With a root option an empty string acts the same, but other text that
    // is no window id is a problem.
    const char* environmentWindow;
    std::optional<unsigned long> window;
    bool rootWindow;
    bool problem;
    // What is left once the window options and the id's value are taken out, in the order given.
    std::vector<std::string> rest;
};

// An explicit id wins on either side of the root option, and without a root option the
// environment's window is ignored. A --window-id with a missing or bad value is a problem even
// where the environment holds a usable 0x10: there is no falling back.
TEST(WindowArguments, RootTakesTheEnvironmentsWindowOrTheRootWindowAndWindowIdWins) {
    const ArgumentCase cases[] = {
        {{}, nullptr, std::nullopt, false, false, {}},
        {{"/s"}, "0x60000A", std::nullopt, false, false, {"/s"}},  // a window of our own
        {{"--root"}, "0x60000A", 0x60000A, false, false, {}},
        {{"-root"}, "4194305", 4194305, false, false, {}},
        {{"--root", "--window-id", "0x2a00007"}, "0x60000A", 0x2a00007, false, false, {}},
        {{"-window-id", "77", "-root"}, "0x60000A", 77, false, false, {}},
        {{"/s", "--root", "x"}, "0x10", 0x10, false, false, {"/s", "x"}},
        // Started by hand, as the daemons' hacks: on the root window.
        {{"--root"}, nullptr, std::nullopt, true, false, {}},
        {{"-root", "/s"}, "", std::nullopt, true, false, {"/s"}},
        {{"--root", "--window-id", "77"}, nullptr, 77, false, false, {}},
        {{"--root"}, "window", std::nullopt, false, true, {}},
        {{"--window-id"}, "0x10", std::nullopt, false, true, {}},
        {{"--root", "--window-id", "nope"}, "0x10", std::nullopt, false, true, {}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " with " +
                     (c.environmentWindow ? c.environmentWindow : "(unset)"));
        const WindowArguments result = takeWindowArguments(c.arguments, c.environmentWindow);
        EXPECT_EQ(result.window, c.window);
        EXPECT_EQ(result.rootWindow, c.rootWindow);
        EXPECT_EQ(!result.problem.empty(), c.problem) << result.problem;
        // The table promises nothing about rest once a problem is reported.
        if (!c.problem) {
            EXPECT_EQ(result.rest, c.rest);
        }
    }
}

// Options it does not know are refused; the screen-saver forms keep the
// saver's own rule, and what is not an option is the saver's too.
TEST(WindowArguments, AnUnknownOptionIsTheFirstDashedArgumentNotTheSaversOwn) {
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{}, std::nullopt},
        {{"/s"}, std::nullopt},
        {{"/c:1234"}, std::nullopt},
        {{"/p", "1234"}, std::nullopt},
        {{"-s"}, std::nullopt},
        {{"-S"}, std::nullopt},
        {{"-c"}, std::nullopt},
        {{"-C:1234"}, std::nullopt},
        {{"-p", "1234"}, std::nullopt},
        {{"-p 1234"}, std::nullopt},  // one argument, as a shell's quotes make it
        {{"c"}, std::nullopt},
        {{"::/p"}, std::nullopt},
        {{"/CONFIG"}, std::nullopt},
        {{"anything"}, std::nullopt},
        {{"--bogus"}, "--bogus"},
        {{"--hlep"}, "--hlep"},
        {{"/s", "--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"-sc"}, "-sc"},
        {{"-s1"}, "-s1"},
        {{"-"}, "-"},
        {{"--"}, "--"},
        {{"-config"}, "-config"},
        {{"--c"}, "--c"},
        {{"/s", "-q", "--also"}, "-q"},
    };
    for (const auto& [arguments, unknown] : cases)
        EXPECT_EQ(unknownOption(arguments), unknown) << testing::PrintToString(arguments);
}

// The problem is printed as one line: what a hostile or broken caller put in
// the id (newlines, a terminal's escape sequences, megabytes of text) must
// not reach the terminal as it stands.
TEST(WindowArguments, AProblemIsOneShortPrintableLineWhateverTheIdHolds) {
    const std::string huge(100000, '7');
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--window-id", "0x60000A\nmarevo: forged second line"}, nullptr},
        {{"--window-id", "\x1b]2;title\x07\x1b[31mred"}, nullptr},
        {{"--window-id", huge + "x"}, nullptr},
        {{"--root"}, "0x60000A\n"},
        {{"--root"}, "\x1b[2J\xff"},
    };
    for (const auto& [arguments, environmentWindow] : cases) {
        const WindowArguments result = takeWindowArguments(arguments, environmentWindow);
        // An empty problem would pass the length and byte checks below without testing anything,
        // so it stops the test here.
        ASSERT_FALSE(result.problem.empty());
        EXPECT_LT(result.problem.size(), 120u);
        // The range check holds whether char is signed or not: byte 0xFF is either -1, below 0x20,
        // or 255, above 0x7E.
        for (const char c : result.problem)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c))
                                               << " in: " << result.problem.substr(0, 200);
    }
    // The newline is expected as the four characters \x0a; the b after them is the id's own
    // letter.
    EXPECT_EQ(takeWindowArguments({"--window-id", "a\nb"}, nullptr).problem,
              "window id \"a\\x0ab\" is not a number");
}

}  // namespace
}  // namespace platform::entry
