// The inhibitions that clients hold through org.freedesktop.ScreenSaver
// while marevo-idle serves it: each has a cookie and the bus connection
// that asked for it, and ends by UnInhibit from that connection or when
// the connection goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idle {

class Inhibitions {
public:
    // A new cookie (never 0, never one in use).
    std::uint32_t add(const std::string& owner, const std::string& application,
                      const std::string& reason);
    // Ends the inhibition if owner holds it; false when it does not.
    bool remove(std::uint32_t cookie, const std::string& owner);
    // Ends every inhibition of that connection; how many ended.
    int removeOwner(const std::string& owner);
    bool holdsAny(const std::string& owner) const;
    bool empty() const { return held_.empty(); }
    std::size_t size() const { return held_.size(); }
    // "application (reason)" of the first one held, for status lines.
    std::string first() const;

private:
    struct Held {
        std::uint32_t cookie;
        std::string owner, application, reason;
    };
    std::vector<Held> held_;
    std::uint32_t next_ = 1;
};

}  // namespace idle
