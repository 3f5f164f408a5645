/*
 * Checks the effect's lookup tables against fixed numbers: a light map that is brightest in its
 * middle, and two planes that give each frame pixel a texture row and a texture column. The
 * builders fill global arrays once for the suite. The tests only read them, so they can run in any
 * order.
 */
#include "effect/effect_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class EffectTables : public testing::Test {
protected:
    static void SetUpTestSuite() {
        buildLightMap();
        buildWarpPlanes();
    }
};

struct Cell {
    int row;
    int column;
    int value;
};

// The light fades out between 318 and 319 cells from the centre at (640, 640): columns 322 and 958
// are both 318 away and hold 1, columns 321 and 959 hold 0.
TEST_F(EffectTables, LightMapValuesAtKnownCells) {
    const Cell cells[] = {
        {0, 0, 0},       {1279, 1279, 0}, {0, 640, 0},   {640, 640, 255}, {639, 641, 255},
        {640, 642, 254}, {640, 958, 1},   {640, 959, 0}, {640, 322, 1},   {640, 321, 0},
    };
    for (const Cell& cell : cells) {
        EXPECT_EQ(LightMap[cell.row * lightMapSide + cell.column], cell.value)
            << "map row " << cell.row << ", column " << cell.column;
    }
}

TEST_F(EffectTables, LightMapPeaksOnlyInTheCentreBlockAndCountsItsLitCells) {
    int lit = 0;
    for (int r = 0; r < lightMapSide; ++r) {
        for (int c = 0; c < lightMapSide; ++c) {
            const int value = LightMap[r * lightMapSide + c];
            const bool centre = r >= 639 && r <= 641 && c >= 639 && c <= 641;
            ASSERT_EQ(value == 255, centre) << "map row " << r << ", column " << c;
            lit += value != 0;
        }
    }
    EXPECT_EQ(lit, 320353);
}

TEST_F(EffectTables, PlaneValuesAtKnownPixels) {
    struct PlaneCell {
        int row, column, rowValue, columnValue;
    };
    const PlaneCell cells[] = {
        {0, 0, 171, 60},  // L truncates to -65535, not -65536
        {240, 320, 116, 3},
        {100, 200, 174, 24},
        {479, 639, 170, 60},
    };
    for (const PlaneCell& cell : cells) {
        const int p = cell.row * frameWidth + cell.column;
        EXPECT_EQ(rowPlane[p], cell.rowValue) << "row " << cell.row << ", column " << cell.column;
        EXPECT_EQ(columnPlane[p], cell.columnValue)
            << "row " << cell.row << ", column " << cell.column;
    }
}

// With two copies end to end, 480 rows can be read from any row of the first copy without
// wrapping. The ranges keep row * 256 + column inside the 256 by 256 texture: at most 240 * 256 +
// 127 = 61567.
TEST_F(EffectTables, RowPlaneIsStoredTwiceAndPlanesStayInTheirRanges) {
    EXPECT_TRUE(std::equal(rowPlane, rowPlane + frameSize, rowPlane + frameSize));
    const auto rows = std::minmax_element(rowPlane, rowPlane + frameSize);
    const auto columns = std::minmax_element(columnPlane, columnPlane + frameSize);
    EXPECT_GE(*rows.first, 16);
    EXPECT_LE(*rows.second, 240);
    EXPECT_GE(*columns.first, 1);
    EXPECT_LE(*columns.second, 127);
}

}  // namespace
