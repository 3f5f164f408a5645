// The program's one-line messages: the prefix, one line whatever the texts
// carry, and a long text cut without running past the line.
#include "platform/desktop/say.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace platform::desktop {
namespace {

[[gnu::format(printf, 2, 3)]] std::string lineOf(std::size_t size, const char* format, ...) {
    std::string line(size, '#');
    std::va_list arguments;
    va_start(arguments, format);
    formatLine(line.data(), size, format, arguments);
    va_end(arguments);
    return line.c_str();
}

TEST(Say, OneLineStartingWithTheProgramWhateverTheTextsCarry) {
    const std::pair<const char*, const char*> cases[] = {
        {":0", "marevo: cannot open display :0\n"},
        {"a\nb", "marevo: cannot open display a\\x0ab\n"},
        {"a\r\n", "marevo: cannot open display a\\x0d\\x0a\n"},
        {"\x1b[2Jx", "marevo: cannot open display \\x1b[2Jx\n"},
        {"tab\there\x7f", "marevo: cannot open display tab\\x09here\\x7f\n"},
        {"%s%n%d", "marevo: cannot open display %s%n%d\n"},  // a text is never a format
        {"\xc3\xa9t\xc3\xa9", "marevo: cannot open display \xc3\xa9t\xc3\xa9\n"},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(lineOf(lineSize, "cannot open display %s", text), line) << text;
}

TEST(Say, ALongTextIsCutAndTheLineStillEnds) {
    const std::string longText(2000, 'x');
    const std::string whole = lineOf(lineSize, "%s", longText.c_str());
    EXPECT_EQ(whole, "marevo: " + std::string(longestMessage, 'x') + "\n");
    const std::string controls(2000, '\n');
    const std::string escaped = lineOf(lineSize, "%s", controls.c_str());
    EXPECT_EQ(escaped.size(), sizeof("marevo: \n") - 1 + 4 * longestMessage);
    EXPECT_EQ(escaped.back(), '\n');
    // A line too small for the text: cut, never half an escape, still ended.
    EXPECT_EQ(lineOf(15, "%s", "ab\ncd"), "marevo: ab\n");
    EXPECT_EQ(lineOf(20, "%s", "abcdefghijklmnop"), "marevo: abcdefghij\n");
}

}  // namespace
}  // namespace platform::desktop
