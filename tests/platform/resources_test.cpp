// The image is resource 102 of type RT_RCDATA, and nothing else is there.
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "resources/embedded_image.h"
#include "resources/resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Follows the usual order of find, load and lock. Each step needs the handle from the one before,
// so the ASSERTs stop the test before a null is used.
TEST(ResourcesTest, TheImageIsResource102OfTypeRcdata) {
    sim::reset();
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCE(IDR_MAREVO_IMAGE), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    const void* bytes = LockResource(loaded);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 66314u);
    EXPECT_EQ(std::memcmp(bytes, "RIX3", 4), 0);
    EXPECT_EQ(std::memcmp(bytes, embeddedImage, embeddedImageSize), 0);
    // A name of "#" and a decimal number means the same as the integer id, and the program's own
    // module handle the same as null. Both spellings must give the same resource handle.
    EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "#102", RT_RCDATA), found);
}

// Each lookup changes one part of the valid request: the id, the type, or a text name in place of
// the number.
TEST(ResourcesTest, OtherNamesAndTypesAreNotFound) {
    sim::reset();
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(101), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(IDR_MAREVO_IMAGE), MAKEINTRESOURCE(2)),
              nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "MAREVO", RT_RCDATA), nullptr);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

}  // namespace
