#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/AchievementVisitor.h"
#include "src/script/visitors/FightAndArmNumVisitor.h"
#include "src/script/visitors/OtherPlayerInfoVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// Another player's profile: name, level, camp, id, trophies, head icon, invitation
// code, guild and post, battle statistics and achievements. It asks the scripts for
// the player, the achievements and the statistics at once; the information panel shows
// once the player, the statistics and (for a player with a guild) the guild have come.
class OtherPlayerInfo : public BaseAppState,
                        public KeyBackListener,
                        public AchievementVisitor,
                        public ScreenListener,
                        public FightAndArmNumVisitor,
                        public OtherPlayerInfoVisitor {
public:
    static constexpr int32_t kGuildLoadedEvent = 13;
    static constexpr int32_t kAchievementsEvent = 18;
    static constexpr int32_t kFightNumEvent = 29;
    static constexpr int32_t kPlayerInfoEvent = 30;
    static constexpr int32_t kNoGuild = 1;

    OtherPlayerInfo(AppGame* owner, const char* name, const std::string& layoutFile);
    ~OtherPlayerInfo() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    void onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t camp,
                                  uint32_t playerId) override;
    void onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) override;
    void onReceiveFightAndArmNum(int32_t attackWins, int32_t defendWins, int32_t donated, int32_t received) override;
    void onReceiveAchievement(uint32_t id, const char* name, const char* condition, int32_t stars, int32_t current,
                              int32_t target, int32_t rewarded, int32_t awardA, int32_t awardB) override;
    void onKeyBack() override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // Opens the profile for the player and asks the scripts for it.
    void openFor(int32_t playerId, bool hideGuildButton, bool flag);
    int32_t guildId() const { return guildId_; }
    int32_t answers() const { return answers_; }
    bool openFlag() const { return openFlag_; }

private:
    void answered();
    void checkGuild();

    wren::ui::ListView* achievementList_ = nullptr;
    wren::ui::Widget* achievementTemplate_ = nullptr;
    wren::ui::Widget* infoPanel_ = nullptr;
    int32_t guildId_ = kNoGuild;
    int32_t answers_ = 0;
    // The viewed player's camp, as the player's answer gave it; 0 before.
    int32_t camp_ = 0;
    bool openFlag_ = false;
};

// How the chat, guild, ranking, mail, base and remains screens open another player's
// profile.
class PushOtherPlayerState {
public:
    static void open(int32_t playerId, bool hideGuildButton, bool flag);
};
