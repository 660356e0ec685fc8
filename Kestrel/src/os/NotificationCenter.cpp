#include "Kestrel/src/os/NotificationCenter.h"

namespace kestrel {
namespace {

NotificationCenter* s_registered = nullptr;

}  // namespace

NotificationCenter::NotificationCenter() { s_registered = this; }

NotificationCenter::~NotificationCenter() {
    if (s_registered == this) s_registered = nullptr;
}

void NotificationCenter::addNotification(const char*, uint32_t) {}

void NotificationCenter::addDailyNotifycation(const char*, int32_t) {}

void NotificationCenter::clear() {}

NotificationCenter* NotificationCenter::get() { return s_registered; }

}  // namespace kestrel
