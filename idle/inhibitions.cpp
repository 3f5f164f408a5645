#include "idle/inhibitions.h"

#include <algorithm>

namespace idle {

std::uint32_t Inhibitions::add(const std::string& owner, const std::string& application,
                               const std::string& reason) {
    const auto inUse = [this](std::uint32_t cookie) {
        return std::any_of(held_.begin(), held_.end(),
                           [cookie](const Held& held) { return held.cookie == cookie; });
    };
    while (next_ == 0 || inUse(next_)) ++next_;
    held_.push_back({next_, owner, application, reason});
    return next_++;
}

bool Inhibitions::remove(std::uint32_t cookie, const std::string& owner) {
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const Held& held) {
        return held.cookie == cookie && held.owner == owner;
    });
    if (found == held_.end()) return false;
    held_.erase(found);
    return true;
}

int Inhibitions::removeOwner(const std::string& owner) {
    const auto before = held_.size();
    std::erase_if(held_, [&](const Held& held) { return held.owner == owner; });
    return static_cast<int>(before - held_.size());
}

bool Inhibitions::holdsAny(const std::string& owner) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& held) { return held.owner == owner; });
}

std::string Inhibitions::first() const {
    if (held_.empty()) return {};
    return held_.front().application + " (" + held_.front().reason + ")";
}

}  // namespace idle
