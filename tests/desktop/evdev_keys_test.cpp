// Linux key codes (a Wayland keyboard's, an evdev device's) as the
// platform's virtual keys, and which ones arrive as system keys.
#include "platform/evdev/evdev_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

using platform::evdev::isSystemKey;
using platform::evdev::virtualKeyOf;

TEST(EvdevKeys, CodesBecomeThePlatformsVirtualKeys) {
    const std::pair<std::uint32_t, WPARAM> cases[] = {
        {KEY_A, 'A'},
        {KEY_L, 'L'},
        {KEY_Q, 'Q'},
        {KEY_P, 'P'},
        {KEY_Z, 'Z'},
        {KEY_M, 'M'},
        {KEY_1, '1'},
        {KEY_0, '0'},
        {KEY_ESC, 0x1B},
        {KEY_SPACE, 0x20},
        {KEY_ENTER, 0x0D},
        {KEY_F1, 0x70},
        {KEY_F10, 0x79},
        {KEY_F12, 0x7B},
        {KEY_LEFTALT, 0x12},
        {KEY_KP9, 0x69},
        {KEY_LEFTMETA, 0x5B},
        // A key the table does not know still arrives as a key.
        {KEY_VOLUMEUP, 0xFE},
        {0, 0xFE},
    };
    for (const auto& [code, virtualKey] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(virtualKeyOf(code), virtualKey);
    }
}

TEST(EvdevKeys, AltAndF10AndKeysWithAltHeldAreSystemKeys) {
    EXPECT_TRUE(isSystemKey(KEY_LEFTALT, false));
    EXPECT_TRUE(isSystemKey(KEY_RIGHTALT, false));
    EXPECT_TRUE(isSystemKey(KEY_F10, false));
    EXPECT_TRUE(isSystemKey(KEY_A, true));
    EXPECT_FALSE(isSystemKey(KEY_A, false));
    EXPECT_FALSE(isSystemKey(KEY_F9, false));
}

}  // namespace
