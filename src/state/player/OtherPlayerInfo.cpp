/*
 * Fills another player's profile from several script answers that may arrive in any order.
 * PushOtherPlayerState::open finds the registered screen, and openFor opens it and sends three
 * requests: player, achievements and statistics. Each answer is a user event; onUserEvent calls
 * the matching visitor, which passes the values to an onReceive method. A player with a guild
 * causes a fourth request from inside the first answer. The counter answers_ and guildId_ together
 * decide in answered() when the information panel may show, while the achievement list appears on
 * its own. closeState resets both for the next player.
 */
#include "src/state/player/OtherPlayerInfo.h"

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/social/GuildViewState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

// The language whose finished stamp has a picture of its own.
constexpr int kChineseLanguage = 1;

// A widget that is missing or is not a loading bar is passed over, since dynamic_cast gives null
// for both.
void setBarPercent(Widget* widget, float percent) {
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget)) bar->setPercent(percent);
}

}  // namespace

OtherPlayerInfo::OtherPlayerInfo(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// closeState already takes the listener out; this covers a profile destroyed while still open,
// which would otherwise leave a dangling pointer in the controller.
OtherPlayerInfo::~OtherPlayerInfo() {
    KeyBackController::instance()->removeListener(this);
}

bool OtherPlayerInfo::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    for (const char* name : {"Button_Exit", "OtherPlayer_Panel"}) {
        // The exit button and the area around the panel empty the whole stack of key listeners
        // down to the bottom, while Button_Back below goes a single step back.
        onTouchEnded(wren::ui::findWidgetByName(layout, name), [] { KeyBackController::instance()->popToBottom(); });
    }
    onTouchEnded(wren::ui::findWidgetByName(layout, "Button_Back"), [] { KeyBackController::instance()->back(); });
    onTouchEnded(wren::ui::findWidgetByName(layout, "Button_Check_Guild"), [this] { checkGuild(); });

    achievementList_ = dynamic_cast<wren::ui::ListView*>(wren::ui::findWidgetByName(layout, "List_Achievement"));
    achievementTemplate_ = wren::ui::findWidgetByName(layout, "Image_Achievement_Cell");
    infoPanel_ = wren::ui::findWidgetByName(layout, "Image_Playerinfo_Bg");
    // The list waits for the achievements event and the panel for answered(). The template cell is
    // never shown itself; onReceiveAchievement clones it for each row.
    showWidget(achievementList_, false);
    showWidget(achievementTemplate_, false);
    if (infoPanel_) infoPanel_->setVisible(false);

    setWidgetText(childWidget(wren::ui::findWidgetByName(layout, "Image_Bg"), "Label_Title"),
                  translatedText("TID_OTHER_PLAYERINFO"));
    static const std::pair<const char*, const char*> kPanelTexts[] = {
        {"Label_Attack_Win", "TID_ATTACK_WIN"},
        {"Label_Defend_Win", "TID_DEFEND_WIN"},
        {"Label_Recent_Prevent", "TID_DONATE"},
        {"Label_Recent_Get", "TID_ACCEPT_SOLIDER"},
    };
    for (const auto& [name, text] : kPanelTexts) setWidgetText(childWidget(infoPanel_, name), translatedText(text));
    setWidgetText(wren::ui::findWidgetByName(layout, "Button_Check_Guild"), translatedText("TID_LOOK_GUILD"));
    static const std::pair<const char*, const char*> kFoundTexts[] = {
        {"Label_Camp", "TID_PERSON_CAMP"},
        {"Label_User", "TID_ACCOUNT"},
        {"Label_Invite", "TID_PERSON_INVIT_NUM"},
    };
    for (const auto& [name, text] : kFoundTexts) {
        setWidgetText(wren::ui::findWidgetByName(infoPanel_, name), translatedText(text));
    }

    KeyBackController::instance()->addListener(this);
    setListening(true);
    return true;
}

// The screen is opened first, so that the widgets are found and listening is on before the
// requests go out. The flag is stored before them too, because the achievements answer passes it
// on to its visitor.
void OtherPlayerInfo::openFor(int32_t playerId, bool hideGuildButton, bool flag) {
    owner()->openState("OtherPlayerInfo", STATE_ACTION_NONE);
    openFlag_ = flag;
    // The scripts may close the profile from inside a call: it is held for them.
    retain();
    for (const char* function :
         {"OtherPlayerInfo.getOtherPlayerInfo", "Achievement.getAchievementList", "FightAndArmNum.getFightAndArmNum"}) {
        callScriptWithInt(function, playerId);
    }
    // isActive is asked again after the calls, as one of them may have closed the profile.
    if (hideGuildButton && isActive()) {
        if (Widget* button = wren::ui::findWidgetByName(root(), "Button_Check_Guild")) button->setVisible(false);
    }
    release();
}

// The action passed in is ignored and the screen slides out in every case. Guild id and answer
// count go back to their starting values; a count left over from one player would make the next
// player's panel show too early or not at all.
void OtherPlayerInfo::closeState(State_Action) {
    KeyBackController::instance()->removeListener(this);
    setListening(false);
    if (achievementList_) achievementList_->removeAllItems();
    callScriptFunction("OtherPlayerInfo.clearData");
    guildId_ = kNoGuild;
    answers_ = 0;
    camp_ = 0;
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void OtherPlayerInfo::onKeyBack() { owner()->closeState(this); }

bool OtherPlayerInfo::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER) return false;
    const int32_t code = event->m_data.m_user.m_u0;
    // Events of other kinds are returned as not handled, before the profile is retained, so every
    // path past this check reaches the release at the end.
    if (code != kPlayerInfoEvent && code != kGuildLoadedEvent && code != kFightNumEvent && code != kAchievementsEvent) {
        return false;
    }
    // The scripts' answers may close the profile: it is held for the calls.
    retain();
    Widget* layout = root();
    switch (code) {
    case kPlayerInfoEvent: {
        // The guild id must be known before answered() runs below, since it decides how many
        // answers the panel waits for. If the script function is missing, guildId_ keeps its
        // value.
        callScriptForInt("OtherPlayerInfo.getOtherPlayerGuildId", guildId_);
        Widget* guildIcon = childWidget(infoPanel_, "Image_Guild_Name");
        if (guildId_ == kNoGuild) {
            if (Widget* button = wren::ui::findWidgetByName(layout, "Button_Check_Guild")) {
                button->setVisible(false);
                // Hiding and disabling go together here, so a player without a guild has no way
                // into checkGuild through this button.
                button->setTouchEnabled(false);
            }
            for (const char* name : {"Label_Guild_Name", "Label_pt"}) {
                if (Widget* widget = wren::ui::findWidgetByName(layout, name)) widget->setVisible(false);
            }
            if (guildIcon) {
                guildIcon->setVisible(false);
                // The trophies move up into the guild's line.
                if (Widget* ring = childWidget(infoPanel_, "Image_Ring")) {
                    ring->setPositionY(guildIcon->getPositionY());
                }
            }
        } else {
            // The guild's data is only requested here; it arrives as event 13 and counts as an
            // answer of its own.
            callScriptWithInt("OtherPlayerInfo.getOtherPlayerGuildInfo", guildId_);
        }
        int32_t head = 0;
        if (callScriptForInt("OtherPlayerInfo.getOtherPlayerHd", head)) {
            loadFrame(wren::ui::findWidgetByName(layout, "Image_Player_Head"),
                      TextureController::instance()->getPlayerIcon(head));
        }
        // The code is shown unless the script says otherwise; the number and its caption follow
        // the same switch.
        bool showCode = true;
        callScriptForBool("DataConfig.visibleAtInviteCode", showCode);
        if (Widget* number = wren::ui::findWidgetByName(layout, "Label_Invite_Num")) {
            number->setVisible(showCode);
            std::string code;
            // The code is a plain text, never a format.
            if (callScriptForString("OtherPlayerInfo.getOtherPlayerCd", code)) setWidgetText(number, code);
        }
        if (Widget* label = wren::ui::findWidgetByName(layout, "Label_Invite")) label->setVisible(showCode);
        int32_t post = 0;
        if (callScriptForInt("OtherPlayerInfo.getOtherPlayerPt", post)) {
            if (Widget* label = wren::ui::findWidgetByName(layout, "Label_Pt")) {
                setWidgetText(label, guildCareerText(post));
                // Only posts 1 to 4 are shown; for any other value the label is filled but hidden.
                label->setVisible(post >= 1 && post <= 4);
            }
        }
        OtherPlayerInfoVisitor::visitOtherPlayerBaseInfo(this);
        answered();
        break;
    }
    case kGuildLoadedEvent:
        OtherPlayerInfoVisitor::visitOtherPlayerGuildInfo(this);
        answered();
        break;
    case kFightNumEvent:
        FightAndArmNumVisitor::visit(this);
        answered();
        break;
    case kAchievementsEvent:
        // Achievements do not count towards the panel, so answered() is not called: the list shows
        // as soon as its rows are in.
        AchievementVisitor::visit(this, false, openFlag_);
        if (isActive()) showWidget(achievementList_, true);
        break;
    }
    release();
    return true;
}

// The panel shows when the sum reaches exactly 3. With a guild that takes player, statistics and
// guild. Without one, the missing guild answer is made up by the added 1. If the statistics come
// first, guildId_ is still 1 and the sum is 1 + 1 = 2, so nothing shows yet; the player's answer
// then sets the real guild, giving 2 + 0 = 2, and the guild's answer completes it.
void OtherPlayerInfo::answered() {
    ++answers_;
    if (infoPanel_ && isActive() && answers_ + (guildId_ == kNoGuild ? 1 : 0) == 3) infoPanel_->setVisible(true);
}

void OtherPlayerInfo::onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t camp,
                                               uint32_t playerId) {
    if (!infoPanel_ || !isActive()) return;
    // Kept for checkGuild, which passes it to the guild view.
    camp_ = static_cast<int32_t>(camp);
    setWidgetText(childWidget(infoPanel_, "Label_Lv"), std::to_string(static_cast<int32_t>(level)));
    setWidgetText(childWidget(infoPanel_, "Label_User_Name"), name ? name : "");
    setWidgetText(childWidget(infoPanel_, "Label_Camp_Name"), translatedText(camp == 1 ? "TID_MAN_NAME" : "TID_ORC_NAME"));
    setWidgetText(childWidget(infoPanel_, "Label_User_Id"), std::to_string(static_cast<int32_t>(playerId)));
    setWidgetText(childWidget(childWidget(infoPanel_, "Image_Ring"), "Label_Ring"),
                  std::to_string(static_cast<int32_t>(ring)));
}

void OtherPlayerInfo::onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) {
    if (!infoPanel_ || !isActive()) return;
    setWidgetText(childWidget(infoPanel_, "Label_Guild_Name"), guildName ? guildName : "");
    loadFrame(childWidget(infoPanel_, "Image_Guild_Name"),
              TextureController::instance()->getGuildIcon(static_cast<int32_t>(guildIcon)));
}

// Each number goes to its own label; the captions beside them were set once in openState.
void OtherPlayerInfo::onReceiveFightAndArmNum(int32_t attackWins, int32_t defendWins, int32_t donated,
                                              int32_t received) {
    if (!isActive()) return;
    const std::pair<const char*, int32_t> values[] = {{"Label_Attack_Num", attackWins},
                                                      {"Label_Defend_Num", defendWins},
                                                      {"Label_Prevent_Num", donated},
                                                      {"Label_Get_Num", received}};
    for (const auto& [name, value] : values) setWidgetText(childWidget(infoPanel_, name), std::to_string(value));
}

void OtherPlayerInfo::onReceiveAchievement(uint32_t, const char* name, const char* condition, int32_t stars,
                                           int32_t current, int32_t target, int32_t, int32_t, int32_t) {
    if (!achievementList_ || !achievementTemplate_ || !isActive()) return;
    // Each achievement gets a fresh copy of the hidden template, which is why the row has to be
    // made visible before it joins the list.
    Widget* row = achievementTemplate_->clone();
    setWidgetText(childWidget(row, "Label_Achievement_Name"), name ? name : "");
    setWidgetText(childWidget(row, "Label_Achievement_Condition"), condition ? condition : "");
    setWidgetText(childWidget(row, "Label_Loading"), std::to_string(current) + "/" + std::to_string(target));
    // The finished stamp needs an exact match of current and target; language 1 swaps in its own
    // picture.
    if (current == target) {
        if (Widget* flag = childWidget(row, "flag")) {
            flag->setVisible(true);
            if (owner()->getAppLanguange() == kChineseLanguage) loadFrame(flag, "have_Achievement_china.png");
        }
    }
    // A target of 0 or less counts as reached.
    const float percent = target > 0 ? static_cast<float>(current * 100.0 / target) : 100.0f;
    setBarPercent(childWidget(row, "Loading_Achievement"), percent);
    setBarPercent(childWidget(row, "Loading_Achievement_Bg"), 100.0f - percent);
    // A mask of 0 leaves the star label as the template has it.
    if (stars != 0) {
        if (auto* starsLabel = dynamic_cast<wren::ui::TextBMFont*>(childWidget(row, "BitmapLabel_starts"))) {
            starsLabel->setString(starMaskText(stars));
        }
    }
    showWidget(row, true);
    achievementList_->pushBackItem(row);
}

void OtherPlayerInfo::checkGuild() {
    AppGame* app = owner();
    // A guild view that is already open is popped first, so that the call below opens it anew for
    // this player's guild. This happens when the profile was itself reached from a guild view.
    if (BaseAppState* guildView = app->findState("GuildViewState"); guildView && guildView->isActive()) {
        app->popState("GuildViewState");
    }
    setListening(false);
    // The guild view compares this with the world's race: the viewed player's camp.
    PushGuildViewState::open(guildId_, camp_);
}

// The cast gives null if the state is not registered, and the request is then dropped.
void PushOtherPlayerState::open(int32_t playerId, bool hideGuildButton, bool flag) {
    if (auto* profile = dynamic_cast<OtherPlayerInfo*>(AppGame::instance()->findState("OtherPlayerInfo"))) {
        profile->openFor(playerId, hideGuildButton, flag);
    }
}
