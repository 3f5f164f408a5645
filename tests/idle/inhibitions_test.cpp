// The inhibitions marevo-idle keeps for org.freedesktop.ScreenSaver: a
// cookie ends only for the connection that holds it, a connection's end
// takes all of its own and no other's.
#include "idle/inhibitions.h"

#include <gtest/gtest.h>

namespace {

TEST(Inhibitions, EndByTheirOwnConnectionOnly) {
    idle::Inhibitions held;
    const auto film = held.add(":1.5", "mpv", "a film plays");
    const auto call = held.add(":1.7", "browser", "a call");
    EXPECT_NE(film, 0u);
    EXPECT_NE(film, call);
    EXPECT_FALSE(held.remove(film, ":1.7")) << "another connection's cookie";
    EXPECT_FALSE(held.remove(999, ":1.5")) << "a cookie never given";
    EXPECT_EQ(held.size(), 2u);
    EXPECT_TRUE(held.remove(film, ":1.5"));
    EXPECT_FALSE(held.remove(film, ":1.5")) << "only once";
    EXPECT_FALSE(held.empty());
    EXPECT_EQ(held.first(), "browser (a call)");
}

TEST(Inhibitions, AConnectionsEndTakesAllOfItsOwn) {
    idle::Inhibitions held;
    held.add(":1.5", "mpv", "one");
    held.add(":1.5", "mpv", "two");
    const auto other = held.add(":1.9", "vlc", "three");
    EXPECT_EQ(held.removeOwner(":1.5"), 2);
    EXPECT_FALSE(held.holdsAny(":1.5"));
    EXPECT_TRUE(held.holdsAny(":1.9"));
    EXPECT_EQ(held.removeOwner(":1.5"), 0);
    EXPECT_TRUE(held.remove(other, ":1.9"));
    EXPECT_TRUE(held.empty());
}

}  // namespace
