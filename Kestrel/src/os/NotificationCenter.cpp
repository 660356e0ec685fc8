#include "Kestrel/src/os/NotificationCenter.h"

#include <algorithm>
#include <vector>

#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

// Every centre alive, in the order made: the last is the registered one. When it goes,
// the one made before it (if still there) is registered again rather than none.
std::vector<NotificationCenter*>& liveCentres() {
    static std::vector<NotificationCenter*> centres;
    return centres;
}

}  // namespace

NotificationCenter::NotificationCenter() { liveCentres().push_back(this); }

NotificationCenter::~NotificationCenter() {
    forgetScriptOwnership(this);
    std::vector<NotificationCenter*>& centres = liveCentres();
    centres.erase(std::remove(centres.begin(), centres.end(), this), centres.end());
}

void NotificationCenter::addNotification(const char*, uint32_t) {}

void NotificationCenter::addDailyNotifycation(const char*, int32_t) {}

void NotificationCenter::clear() {}

NotificationCenter* NotificationCenter::get() { return liveCentres().empty() ? nullptr : liveCentres().back(); }

}  // namespace kestrel
