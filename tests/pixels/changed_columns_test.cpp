// Which column spans of a band changed: every changed column lies in a
// span, runs closer than the gap join, and what was kept follows the frame.
#include "platform/pixels/changed_columns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using platform::pixels::ChangedColumns;
using platform::pixels::Span;

using Spans = std::vector<std::pair<int, int>>;

Spans asPairs(const std::vector<Span>& spans) {
    Spans pairs;
    for (const Span& span : spans) pairs.emplace_back(span.left, span.right);
    return pairs;
}

TEST(ChangedColumns, GivesTheChangedGroupsOfEightAsSpansJoinedAcrossShortGaps) {
    struct Case {
        const char* what;
        int left, right, gap;
        std::vector<int> changedColumns;  // in a 100-column row
        Spans expected;
    };
    const Case cases[] = {
        {"nothing changed", 0, 100, 32, {}, {}},
        {"one column: its group", 0, 100, 32, {13}, {{8, 16}}},
        {"groups count from left", 3, 100, 32, {13}, {{11, 19}}},
        {"first and last column of a group", 0, 100, 0, {16, 23}, {{16, 24}}},
        {"neighbouring groups join", 0, 100, 0, {7, 8}, {{0, 16}}},
        // 32 unchanged columns, 8..39, between the two groups
        {"a gap below the limit joins", 0, 100, 33, {0, 40}, {{0, 48}}},
        {"a gap of the limit parts", 0, 100, 32, {0, 40}, {{0, 8}, {40, 48}}},
        {"the short last group", 0, 100, 8, {98}, {{96, 100}}},
        {"outside the range is left alone", 10, 50, 8, {5, 60}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> kept(100, 7);
        std::vector<std::uint8_t> in = kept;
        for (int column : c.changedColumns) in[static_cast<std::size_t>(column)] = 9;
        ChangedColumns changed;
        changed.start(c.left, c.right);
        changed.keepRow(in.data(), kept.data());
        EXPECT_EQ(asPairs(changed.spans(c.gap)), c.expected);
        for (int x = c.left; x < c.right; ++x)
            EXPECT_EQ(kept[static_cast<std::size_t>(x)], in[static_cast<std::size_t>(x)]) << x;
    }
}

TEST(ChangedColumns, MarksWhatChangedInAnyRowOfTheBandUntilStartedAgain) {
    constexpr int width = 640;
    std::vector<std::uint8_t> kept(3 * width, 0);
    std::vector<std::uint8_t> in = kept;
    in[5] = 1;                // row 0, group 0
    in[width + 300] = 1;      // row 1, group 37
    in[2 * width + 639] = 1;  // row 2, the last group
    ChangedColumns changed;
    changed.start(0, width);
    for (int row = 0; row < 3; ++row)
        changed.keepRow(in.data() + row * width, kept.data() + row * width);
    EXPECT_EQ(asPairs(changed.spans(32)), (Spans{{0, 8}, {296, 304}, {632, 640}}));
    EXPECT_EQ(kept, in);

    // Kept as the frame now is: the same rows again change nothing.
    changed.start(0, width);
    for (int row = 0; row < 3; ++row)
        changed.keepRow(in.data() + row * width, kept.data() + row * width);
    EXPECT_TRUE(changed.spans(32).empty());
}

}  // namespace
