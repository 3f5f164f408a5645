// Where marevo-idle learns that the session has been idle: the desktop's
// own idle service, never the input devices. One source a session:
//   Wayland: ext-idle-notify-v1, else org_kde_kwin_idle (wayland_idle.cpp)
//   GNOME's mutter: org.gnome.Mutter.IdleMonitor on the session bus
//   X11: the X server's screen-saver timer, MIT-SCREEN-SAVER (x11_idle.cpp)
// The watcher polls the source's descriptor with the others and asks after
// each look whether the idle moment came. A source wakes nobody between
// its idle moments: the desktop tells it.
#pragma once

#include <memory>
#include <string>

namespace idle {

class SessionBus;

class IdleSource {
public:
    virtual ~IdleSource() = default;
    // "ext-idle-notify-v1 on Wayland display wayland-1", for status lines.
    virtual std::string name() const = 0;
    // The descriptor to poll for input, or -1 (a source on the session bus).
    virtual int descriptor() const { return -1; }
    // Before the poll: hands over what was asked and takes in what is
    // already queued. Calls desktopLost when the desktop has gone.
    virtual void beforePoll() {}
    // After the poll, with what it saw on the descriptor.
    virtual void afterPoll(short /*revents*/) {}
    // The session has been idle for the timeout since the last question.
    bool takeIdle() {
        const bool came = idle_;
        idle_ = false;
        return came;
    }
    // Counts the timeout afresh from now (an inhibition ended, the saver
    // ended, a client simulated activity); the desktop's own timers for
    // its blanking and lock are left alone.
    virtual void restart() = 0;
    // A client of the session bus asks for activity (SimulateUserActivity):
    // where the desktop has a way, its idle time starts again.
    virtual void simulateActivity() { restart(); }
    // While marevo-idle's own inhibitions last (X: the server's screen
    // saver is suspended, so the server neither blanks nor wakes us).
    virtual void hold(bool /*held*/) {}

protected:
    bool idle_ = false;
};

// Each source, or nothing (with why) where the desktop does not offer it.
std::unique_ptr<IdleSource> openWaylandIdle(int timeoutSeconds, std::string& why);
std::unique_ptr<IdleSource> openMutterIdle(SessionBus& bus, int timeoutSeconds, std::string& why);
std::unique_ptr<IdleSource> openX11Idle(int timeoutSeconds, std::string& why);
// The X source's name where the server offers it, else empty (and why),
// without changing the server's settings (for status).
std::string probeX11Idle(std::string& why);

}  // namespace idle
