// marevo-idle's command line: what each form means, and what is refused.
#include "idle/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using idle::Command;

idle::Options parse(std::vector<const char*> words) {
    words.insert(words.begin(), "marevo-idle");
    return idle::parseOptions(static_cast<int>(words.size()), words.data());
}

TEST(IdleOptions, TheFormsItTakes) {
    struct Case {
        std::vector<const char*> words;
        Command command;
        int timeout, minutes;
        const char* saver;
    };
    const Case cases[] = {
        {{}, Command::watch, 0, 0, ""},
        {{"--timeout", "90"}, Command::watch, 90, 0, ""},
        {{"--saver", "/opt/s", "--timeout", "1"}, Command::watch, 1, 0, "/opt/s"},
        {{"--timeout", "86400"}, Command::watch, 86400, 0, ""},
        {{"enable"}, Command::enable, 0, 0, ""},
        {{"enable", "10"}, Command::enable, 0, 10, ""},
        {{"disable"}, Command::disable, 0, 0, ""},
        {{"status"}, Command::status, 0, 0, ""},
        {{"--help"}, Command::help, 0, 0, ""},
        {{"--version"}, Command::version, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const idle::Options options = parse(c.words);
        SCOPED_TRACE(
            testing::PrintToString(std::vector<std::string>(c.words.begin(), c.words.end())));
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.command, c.command);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        EXPECT_EQ(options.minutes, c.minutes);
        EXPECT_EQ(options.saver, c.saver);
    }
}

TEST(IdleOptions, RefusesWhatItCannotMean) {
    const std::vector<std::vector<const char*>> refused = {
        {"--timeout"},
        {"--timeout", "0"},
        {"--timeout", "86401"},
        {"--timeout", "-5"},
        {"--timeout", "1.5"},
        {"--timeout", "99999999999"},
        {"--timeout", ""},
        {"--timeout", "five"},
        {"--saver"},
        {"--saver", ""},
        {"--saver", "marevo"},
        {"--saver", "./marevo"},
        {"enable", "0"},
        {"enable", "1441"},
        {"enable", "ten"},
        {"enable", "5", "6"},
        {"disable", "now"},
        {"status", "-v"},
        {"--frobnicate"},
        {"watch"},
    };
    for (const auto& words : refused) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(words.begin(), words.end())));
        EXPECT_NE(parse(words).error, "");
    }
}

TEST(IdleOptions, TheTimeoutComesBeforeTheDesktopsBlank) {
    const std::pair<int, int> delays[] = {{300, 270}, {900, 810}, {60, 54}, {30, 25},
                                          {6, 1},     {1, 1},     {0, 300}, {-1, 300}};
    for (const auto& [delay, timeout] : delays)
        EXPECT_EQ(idle::timeoutBeforeBlank(delay), timeout) << "idle delay " << delay;
}

}  // namespace
