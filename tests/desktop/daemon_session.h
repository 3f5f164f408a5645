// What the tests of the saver under the real saver daemons need beyond a
// screen and child processes: the saver as the Debian package installs it,
// an unprivileged user's home to run the daemons in, windows of our own to
// stand in for a daemon's, and the checks of a fitted frame.
#pragma once

#include "desktop_session.h"

#include <set>
#include <string>
#include <vector>

namespace desktop_test {

// A fresh folder under /tmp that the unprivileged user can read (and, for a
// home, write); removed with everything in it at the end.
class TemporaryFolder {
public:
    explicit TemporaryFolder(bool ownedByNobody = false);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }
    bool write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// The package's files unpacked (dpkg-deb -x) into a folder of their own,
// so the daemons run the saver as installed, not from the build folder.
class StagedPackage {
public:
    explicit StagedPackage(const std::string& debFile);
    bool ready() const { return ready_; }
    std::string path(const std::string& installed) const { return root_.path() + installed; }

private:
    TemporaryFolder root_;
    bool ready_ = false;
};

// The command that runs `command` as the user nobody (XScreenSaver refuses
// to launch hacks as root), with HOME set to `home`.
std::vector<std::string> asNobody(const std::string& home, std::vector<std::string> command);

// Makes this process adopt its orphaned descendants, so that a saver whose
// daemon ended before it can still be waited for.
void adoptOrphans();

// The exit code of a descendant that this process may only become the parent
// of later (see adoptOrphans); none when it did not end within the time or
// someone else collected it.
std::optional<int> waitForDescendant(int pid, milliseconds limit);

// A process started as `program` (its first argument) whose environment
// holds `entry` ("NAME=value"); 0 when there is none.
int findProcess(const std::string& program, const std::string& entry);

// Whether this system lets a process have mount points of its own (root,
// and a container that allows it).
bool privateMountsWork();

// A plain top-level window of our own, standing in for a daemon's: mapped,
// filled with one colour, on a connection that stays open while it lives.
class PlainWindow {
public:
    PlainWindow(const std::string& display, int x, int y, int width, int height,
                std::uint32_t colour);
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    unsigned long id() const { return window_; }
    std::string hexId() const;
    // How many properties the window has (others' changes show here).
    int propertyCount() const;
    void destroy();
    // Closes our connection but leaves the window on the screen (for as long
    // as the X server runs).
    void leaveOnScreen();

private:
    void* connection_ = nullptr;
    unsigned long window_ = 0;
};

// Whether the process has ended (or is a zombie) within the time; an
// ended child of ours is collected on the way.
bool goneWithin(int pid, milliseconds limit);

// Waits until the process has a handler for the signal (SigCgt in
// /proc/PID/status); false on time-out.
bool waitForSignalHandler(int pid, int signal, milliseconds limit);

// Whether a client of our own can grab the keyboard now (nobody else holds it).
bool keyboardGrabbable(const std::string& display);

// The WM_CLASS class of every top-level window on the screen.
std::vector<std::string> topLevelClasses(const std::string& display);

// A 640 x 480 frame fitted into the window area of a screenshot, as the
// saver draws it: what lies where.
struct FittedFrame {
    int litBarPixels = 0;             // lit pixels in the bars beside the frame
    int pixelsOutsidePalette = 0;     // frame pixels of no palette colour
    std::size_t distinctColours = 0;  // in the frame
    int litFramePixels = 0;
    int framePixels = 0;
};
// `window` is the window's place on the screen. Pixels within four of the
// frame's border count as neither (rounding and the never-drawn edge).
FittedFrame examineFittedFrame(const RgbImage& shot, int windowX, int windowY, int windowWidth,
                               int windowHeight, const std::set<std::uint32_t>& palette);

// How many pixels of the area differ between two screenshots.
int differingPixels(const RgbImage& a, const RgbImage& b, int x, int y, int width, int height);

}  // namespace desktop_test
