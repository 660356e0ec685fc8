#pragma once

#include <cstdint>

// How the scripts hand achievement lists to the screens: a screen passes itself to
// "Achievement.visit", typed "AchievementVisitor", and the script calls one method per
// achievement (and one for the VIP gift row). Every method does nothing unless the
// implementer overrides it.
//
// A visitor that goes away is forgotten by the scripts (see TroopVisitor).
class AchievementVisitor {
public:
    // One achievement: `stars` earned (0 to 3), `rewarded` of them collected, the
    // progress towards the next star, and the two numbers of the next reward's text.
    virtual void onReceiveAchievement(uint32_t /*id*/, const char* /*name*/, const char* /*condition*/,
                                      int32_t /*stars*/, int32_t /*current*/, int32_t /*target*/,
                                      int32_t /*rewarded*/, int32_t /*awardA*/, int32_t /*awardB*/) {}
    // New values for an achievement already shown.
    virtual void onUpdateAchievement(uint32_t /*id*/, const char* /*condition*/, int32_t /*stars*/,
                                     int32_t /*current*/, int32_t /*target*/, int32_t /*rewarded*/,
                                     int32_t /*awardA*/, int32_t /*awardB*/) {}
    // The VIP gift row.
    virtual void onReceiveVipAchievement(int32_t /*vipLevel*/, bool /*unused*/, int32_t /*shieldHours*/,
                                         uint32_t /*crystal*/, uint32_t /*magicspring*/) {}
    // The last reward request was answered.
    virtual void onReceiveUpdateState() {}

    // "Achievement.visit" with the visitor and the two flags; nothing without the function.
    static void visit(AchievementVisitor* visitor, bool first, bool second);

protected:
    AchievementVisitor() = default;
    AchievementVisitor(const AchievementVisitor&) = default;
    AchievementVisitor& operator=(const AchievementVisitor&) = default;
    ~AchievementVisitor();
};
