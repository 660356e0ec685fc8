/*
 * Runs the player's own profile: an information page, a chooser for the head icon, an invitation
 * code field and a VIP window. openState finds the widgets, hides the pages, sends the requests
 * and fills in what the scripts can tell at once. The battle statistics and the VIP data arrive
 * later as user events, and arrived() reveals the pages at the second of them. The icon chooser
 * takes the place of the pages until it is confirmed or left, with selectedHead_ shared between
 * its methods. The VIP window is created once and bound again at each opening.
 */
#include "src/state/player/PlayerInfoState.h"

#include <pugixml.hpp>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/player/VipInfoWindow.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/Tips.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/TextField.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

constexpr const char* kProfileVipTag = "VipInfoWindow";

// Gives an empty string when the script function is missing, unless the call itself stored
// something; callers therefore treat empty as nothing to show.
std::string scriptString(const char* function) {
    std::string value;
    callScriptForString(function, value);
    return value;
}

// The background of an icon cell: 1 selected, 2 not; an empty name leaves it.
void setIconBackground(Widget* cell, int32_t kind) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!cell || !scripts.getFunction("Texture.getPlayerIconBg")) return;
    scripts.pushInt(kind);
    scripts.call(1, 1);
    const std::string frame = scripts.popString();
    // The string is copied out before endCall, and only then is the frame loaded.
    scripts.endCall();
    if (!frame.empty()) loadFrame(cell, frame);
}

}  // namespace

PlayerInfoState::PlayerInfoState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// The window was made with new in openState and this object holds that reference, so it is
// released here and not in closeState.
PlayerInfoState::~PlayerInfoState() {
    KeyBackController::instance()->removeListener(this);
    if (vipWindow_) vipWindow_->release();
}

bool PlayerInfoState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    infoPage_ = wren::ui::findWidgetByName(layout, "InfoPage");
    vipPage_ = wren::ui::findWidgetByName(layout, "VipPage");
    playerPanel_ = wren::ui::findWidgetByName(layout, "Image_Player_Bg");
    header_ = wren::ui::findWidgetByName(layout, "Player_Bg");
    iconChooser_ = wren::ui::findWidgetByName(layout, "Image_Choice_Icon_Bg");
    // Both are left over from an earlier opening otherwise: arrived() compares the count with
    // exactly 2, and the old head belonged to rows that are gone.
    selectedHead_ = nullptr;
    arrivals_ = 0;
    // Has to follow the lookups above, because the handlers are attached through iconChooser_.
    attachHandlers();

    // True is the default when the script function is missing. The value is kept, since
    // fillPlayerData and useInviteCode read it again.
    inviteVisible_ = true;
    callScriptForBool("DataConfig.visibleAtInviteCode", inviteVisible_);
    if (Widget* entry = childWidget(infoPage_, "Image_Invite_Bg")) entry->setVisible(inviteVisible_);
    if (Widget* sure = wren::ui::findWidgetByName(layout, "Button_Sure_Invite")) {
        sure->setVisible(inviteVisible_);
        sure->setTouchEnabled(inviteVisible_);
        setWidgetText(sure, translatedText("TID_BTN_OK"));
        // The handler is attached only if the code entry is visible; useInviteCode checks the same
        // field once more.
        if (inviteVisible_) onTouchEnded(sure, [this] { useInviteCode(); });
    }
    if (auto* field = dynamic_cast<wren::ui::TextField*>(childWidget(childWidget(infoPage_, "Image_Invite_Bg"), "Text_Invite"))) {
        field->setPlaceHolder(translatedText("TID_PERSON_INPUT_INVIT_NUM"));
    }

    // The window outlives a closed profile, where closeState only detached it, so a later opening
    // binds it to the newly found page instead of making a second one.
    if (vipWindow_) {
        vipWindow_->rebind(vipPage_);
    } else {
        vipWindow_ = new VipInfoWindow(vipPage_);
    }
    vipWindow_->loadVipConfig(VipInfoWindow::kConfigFile);

    static const std::pair<const char*, const char*> kCaptions[] = {
        {"Label_Attack", "TID_ATTACK_WIN"},       {"Label_Defend", "TID_DEFEND_WIN"},
        {"Label_Recent_Prevent", "TID_RECENT_PREVENT"}, {"Label_Recent_Get", "TID_RECENT_GET"},
        {"Label_Support", "TID_SUPPORT"},         {"Label_Lv", "TID_PERSON_LEVEL"},
        {"Label_Camp", "TID_PERSON_CAMP"},        {"Label_User_Id", "TID_ACCOUNT"},
        {"Label_Invite", "TID_PERSON_INVIT_NUM"}, {"Label_Enter_Invite", "TID_PERSON_INPUT_INVIT"},
        {"title", "TID_PLAYER_INFO"},
    };
    for (const auto& [widget, text] : kCaptions) {
        setWidgetText(wren::ui::findWidgetByName(layout, widget), translatedText(text));
    }
    setWidgetText(childWidget(header_, "title"), translatedText("TID_PLAYER_INFO"));
    setWidgetText(childWidget(iconChooser_, "Button_Sure_Icon"), translatedText("TID_BTN_OK"));

    if (Widget* cell = childWidget(iconChooser_, "Panel_Cell")) showWidget(cell, false);
    if (header_) header_->setVisible(false);
    // Everything starts hidden: header, information page and player panel wait for arrived(), the
    // chooser and its back button for openIconChooser.
    for (Widget* panel : {infoPage_, vipPage_, playerPanel_, iconChooser_}) showWidget(panel, false);
    showWidget(wren::ui::findWidgetByName(layout, "Button_Back"), false);

    // Without the account function the statistics are asked for account 0.
    int32_t userId = 0;
    callScriptForInt("UserAccout.userId", userId);
    // Two requests whose answers come as events; each one counts once in arrived(). fillPlayerData
    // below needs no event, as its script calls return their values directly.
    callScriptWithInt("FightAndArmNum.getFightAndArmNum", userId);
    callScriptFunction("VIP.getVIPInfo");
    fillPlayerData();

    setListening(true);
    // openVipView switches these events off after opening, so each opening has to switch them on
    // again.
    setUserEventEnabled(true);
    KeyBackController::instance()->addListener(this);
    return true;
}

void PlayerInfoState::attachHandlers() {
    Widget* layout = root();
    onTouchEnded(wren::ui::findWidgetByName(layout, "Image_Player_Head"), [this] { openIconChooser(); });
    onTouchEnded(childWidget(iconChooser_, "Button_Sure_Icon"), [this] { confirmIcon(); });
    onTouchEnded(wren::ui::findWidgetByName(layout, "Button_Back"), [this] { leaveIconChooser(); });
    for (const char* name : {"Button_Close", "MainPanel"}) {
        onTouchEnded(wren::ui::findWidgetByName(layout, name), [] { KeyBackController::instance()->popToBottom(); });
    }
    onTouchEnded(wren::ui::findWidgetByName(layout, "Image_Vip_Lv"), [this] { openVipWindow(); });
}

// Reads the values one by one from the scripts. A number or id whose function is missing leaves
// its widget as it is.
void PlayerInfoState::fillPlayerData() {
    setWidgetText(childWidget(playerPanel_, "Label_User_Name"), scriptString("UserManage.getMeName"));
    // Id 1 stands for no guild, and it is the starting value too, so a missing script function
    // hides the flag, guild name and post just like a player without a guild.
    int32_t guildId = 1;
    callScriptForInt("GuildManage.getMeGuildId", guildId);
    Widget* flag = childWidget(playerPanel_, "Image_Guild_Flag");
    Widget* guildName = childWidget(playerPanel_, "Label_Guild_Name");
    Widget* post = childWidget(playerPanel_, "Label_Pt");
    const bool inGuild = guildId != 1;
    for (Widget* widget : {flag, guildName, post}) {
        if (widget) widget->setVisible(inGuild);
    }
    if (inGuild) {
        setWidgetText(guildName, scriptString("GuildManage.getMeGuildName"));
        int32_t flagId = 0;
        if (callScriptForInt("GuildManage.getMeGuildFlag", flagId)) {
            loadFrame(flag, TextureController::instance()->getGuildIcon(flagId));
        }
        int32_t career = 0;
        if (callScriptForInt("UserManage.getMePt", career)) setWidgetText(post, guildCareerText(career));
    }

    Widget* inviteLine = childWidget(infoPage_, "Image_Line_Four");
    if (inviteLine) inviteLine->setVisible(inviteVisible_);
    const std::string code = scriptString("UserManage.getMeInviteNum");
    // The code is shown as it stands: a plain text, never a format.
    if (!code.empty()) setWidgetText(childWidget(inviteLine, "Label_Invite_Num"), code);

    int32_t level = 0;
    if (callScriptForInt("UserManage.getMeLv", level)) {
        setWidgetText(childWidget(childWidget(infoPage_, "Image_Line_One"), "Label_Lv_Num"), intToString(level));
    }
    int32_t camp = 0;
    if (callScriptForInt("UserManage.getMeCamp", camp)) {
        setWidgetText(childWidget(childWidget(infoPage_, "Image_Line_Two"), "Label_Camp_Name"),
                      translatedText(camp == 1 ? "TID_MAN_NAME" : "TID_ORC_NAME"));
    }
    std::string id;
    if (callScriptForString("UserManage.getMeId", id)) {
        setWidgetText(childWidget(childWidget(infoPage_, "Image_Line_There"), "Label_User_Id_Num"), id);
    }
    int32_t icon = 0;
    if (callScriptForInt("UserManage.getMeIcon", icon)) {
        loadFrame(childWidget(playerPanel_, "Image_Player_Head"), TextureController::instance()->getPlayerIcon(icon));
    }
}

// The action passed in is ignored and the profile slides out in every case. The VIP window is
// detached but kept, to be bound again in openState.
void PlayerInfoState::closeState(State_Action) {
    setListening(false);
    arrivals_ = 0;
    KeyBackController::instance()->removeListener(this);
    // The VIP window goes quiet with the page it stands on.
    if (vipWindow_) vipWindow_->detach();
    selectedHead_ = nullptr;
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void PlayerInfoState::onKeyBack() { owner()->closeState(this); }

// The four values go to labels on the player panel, which stays hidden until arrived() has counted
// both answers.
void PlayerInfoState::onReceiveFightAndArmNum(int32_t attackWins, int32_t defendWins, int32_t prevented,
                                              int32_t gained) {
    const std::pair<const char*, int32_t> values[] = {{"Label_Attack_Num", attackWins},
                                                      {"Label_Defend_Num", defendWins},
                                                      {"Label_Prevent_Num", prevented},
                                                      {"Label_Get_Num", gained}};
    for (const auto& [name, value] : values) setWidgetText(childWidget(playerPanel_, name), std::to_string(value));
}

bool PlayerInfoState::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& data = event->m_data.m_user;
    switch (data.m_u0) {
    // The scripts report an accepted invitation code with this event; useInviteCode itself shows
    // no success message.
    case kInviteUsedEvent:
        Tips::instance()->addTips(translatedText("TID_USE_INVITE_OK").c_str(), true);
        return true;
    case kFightNumEvent: {
        // The scripts may close the profile from inside their answer.
        retain();
        FightAndArmNumVisitor::visit(this);
        // Counted only if the visit left the profile open, so a closed profile does not start its
        // next opening with an arrival already counted.
        if (isActive()) arrived();
        release();
        return true;
    }
    case kLoadVipInfoEvent:
        // The event carries the VIP level and the points. The arrival counts even if
        // showVipProgress could not load its file, so a missing file does not keep the pages
        // hidden.
        showVipProgress(data.m_u1, data.m_u2);
        arrived();
        return true;
    default:
        return false;
    }
}

// Only the second arrival shows the pages. The test is for equality, so a later repeat of either
// event does not bring them back on top of an open icon chooser.
void PlayerInfoState::arrived() {
    if (++arrivals_ != 2) return;
    if (header_) header_->setVisible(true);
    showWidget(infoPage_, true);
    showWidget(playerPanel_, true);
}

std::array<int32_t, PlayerInfoState::kVipTableSize> PlayerInfoState::readVipThresholds(
    const pugi::xml_node& document) {
    std::array<int32_t, kVipTableSize> table{};
    // Filling starts at 1, so table[n] holds the gems of the nth privilege element and table[0]
    // stays 0.
    int index = 1;
    const pugi::xml_node first = document.child("vip").child("privilege");
    // Levels past the table's last entry are ignored.
    for (pugi::xml_node element = first; element && index < kVipTableSize; element = element.next_sibling()) {
        // Nodes that are not elements, such as comments, are skipped without using up an index,
        // which keeps levels and entries in step.
        if (element.type() != pugi::node_element) continue;
        table[index++] = element.attribute("gems").as_int(kMissingVipGems);
    }
    return table;
}

void PlayerInfoState::showVipProgress(int32_t level, int32_t points) {
    kestrel::XmlFile file;
    if (!file.load(VipInfoWindow::kConfigFile)) {
        kestrel::Logger::instance()->error(kProfileVipTag, "load vip.xml fail!");
        return;
    }
    const std::array<int32_t, kVipTableSize> table = readVipThresholds(file.document());
    // A level out of the table on either side has no threshold.
    const int64_t next = static_cast<int64_t>(level) + 1;
    const int32_t threshold = next >= 0 && next < kVipTableSize ? table[next] : 0;
    Widget* group = childWidget(playerPanel_, "bg_loading");
    const std::string format = translatedText("TID_VIP");
    setWidgetText(childWidget(group, "vip_cur"), formatChecked(format, {level}));
    // The caption of the next level stops at the top level, even though next itself may be one
    // higher.
    setWidgetText(childWidget(group, "vip_next"), formatChecked(format, {std::min<int64_t>(next, kTopVipLevel)}));
    setWidgetText(childWidget(group, "num"), std::to_string(points) + "/" + std::to_string(threshold));
    // A threshold of 0 would divide by zero, so the bar then keeps its state. Otherwise 150 points
    // of 600 fill it to 25 percent.
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(childWidget(group, "loading")); bar && threshold != 0) {
        bar->setPercent(static_cast<float>(points * 100.0 / threshold));
    }
    loadFrame(childWidget(playerPanel_, "Image_Vip"), TextureController::instance()->getVipIcon(level));
}

// Builds the rows from clones of one model cell. Icon numbers run from 1 to count, and rows and
// places follow from them by division, so the first loop must have made all rows before the last
// loop looks them up.
void PlayerInfoState::openIconChooser() {
    auto* list = dynamic_cast<wren::ui::ListView*>(childWidget(iconChooser_, "List_Head_Icon"));
    Widget* model = childWidget(iconChooser_, "Panel_Cell");
    if (!list) return;
    int32_t count = 0;
    callScriptForInt("Texture.getNumPlayerIcon", count);
    // The count comes from a script, so it is held between 0 and the maximum before it sets the
    // number of rows.
    count = std::clamp<int32_t>(count, 0, kMaxPlayerIcons);
    list->removeAllItems();
    selectedHead_ = nullptr;
    // Rounded up: with 4 icons in a row, 10 icons need (10 + 3) / 4 = 3 rows. Without a model
    // there are none.
    const int32_t rows = model ? (count + kIconsPerRow - 1) / kIconsPerRow : 0;
    for (int32_t r = 0; r < rows; ++r) {
        Widget* row = model->clone();
        row->setVisible(true);
        row->setEnabled(true);
        list->pushBackItem(row);
    }
    // The last row keeps the cells of the icons it holds.
    if (rows > 0) {
        Widget* last = list->getItem(rows - 1);
        // In the same example the last row keeps 10 - 2 * 4 = 2 icons, so its cells 3 and 4 are
        // removed.
        const int32_t kept = count - (rows - 1) * kIconsPerRow;
        for (int32_t cell = kept + 1; cell <= kIconsPerRow; ++cell) {
            if (Widget* extra = childWidget(last, "Image_bg" + std::to_string(cell))) extra->removeFromParent();
        }
    }
    for (int32_t k = 1; k <= count; ++k) {
        // Places count from 1 and rows from 0: with 4 in a row, icon 5 lands at place 1 of row 1.
        const int32_t place = (k - 1) % kIconsPerRow + 1;
        Widget* row = list->getItem((k - 1) / kIconsPerRow);
        Widget* cell = childWidget(row, "Image_bg" + std::to_string(place));
        Widget* head = childWidget(cell, "Image_head" + std::to_string(place));
        if (!cell || !head) continue;
        loadFrame(head, TextureController::instance()->getPlayerIcon(k));
        // The tag carries the icon number; selectHead and confirmIcon read it back from there.
        head->setTag(k);
        cell->setTag(0);
        head->setTouchEnabled(true);
        onTouchEnded(head, [this, head] { selectHead(head); });
        // The first icon starts out selected, so confirming without a touch sets icon 1.
        if (k == 1) {
            setIconBackground(cell, 1);
            selectedHead_ = head;
        }
    }
    showWidget(infoPage_, false);
    showWidget(playerPanel_, false);
    showWidget(iconChooser_, true);
    showWidget(wren::ui::findWidgetByName(root(), "Button_Back"), true);
    setWidgetText(childWidget(header_, "title"), translatedText("TID_EDIT_ICON"));
}

// The previous cell is reset before the new one is marked. When the selected head is touched again
// both are the same cell, and this order leaves it marked.
void PlayerInfoState::selectHead(Widget* head) {
    loadFrame(childWidget(iconChooser_, "Image_Cur_Icon"), TextureController::instance()->getPlayerIcon(head->getTag()));
    if (selectedHead_) setIconBackground(selectedHead_->getWidgetParent(), 2);
    selectedHead_ = head;
    setIconBackground(head->getWidgetParent(), 1);
}

void PlayerInfoState::confirmIcon() {
    if (!selectedHead_) return;
    // Read before the call, because closing the profile from inside it clears selectedHead_.
    const int32_t icon = selectedHead_->getTag();
    // The scripts may close the profile from inside the call.
    retain();
    // The picture here and on the home screen changes only if the script took the icon and the
    // profile is still open; otherwise the chooser is left as it is.
    if (callScriptWithInt("UserManage.setMeIcon", icon) && isActive()) {
        const std::string frame = TextureController::instance()->getPlayerIcon(icon);
        loadFrame(childWidget(playerPanel_, "Image_Player_Head"), frame);
        if (HomeState* home = HomeState::find()) home->setHead(icon);
        leaveIconChooser();
    }
    release();
}

// Serves both the back button and a confirmed choice. The selection is a bare pointer to a head in
// the list, so it is cleared together with the rows.
void PlayerInfoState::leaveIconChooser() {
    showWidget(infoPage_, true);
    showWidget(playerPanel_, true);
    showWidget(iconChooser_, false);
    showWidget(wren::ui::findWidgetByName(root(), "Button_Back"), false);
    setWidgetText(childWidget(header_, "title"), translatedText("TID_PLAYER_INFO"));
    selectedHead_ = nullptr;
    if (auto* list = dynamic_cast<wren::ui::ListView*>(childWidget(iconChooser_, "List_Head_Icon"))) {
        list->removeAllItems();
    }
}

void PlayerInfoState::useInviteCode() {
    if (!inviteVisible_) return;
    // The field is searched from the whole layout if the information page was not found. A missing
    // field counts as an empty code and leads to the same tip.
    Widget* scope = infoPage_ ? infoPage_ : root();
    auto* field = dynamic_cast<wren::ui::TextField*>(wren::ui::findWidgetByName(scope, "Text_Invite"));
    const std::string code = field ? field->getText() : std::string();
    if (code.empty()) {
        Tips::instance()->addTips(translatedText("TID_INVITE_CODE_NULL").c_str(), true);
        return;
    }
    // A plain string value: the code never reaches the scripts as source or a format.
    callScriptWithString("UserManage.useInviteNum", code);
}

void PlayerInfoState::openVipWindow() {
    // The profile stops listening before the VIP window is shown, so the two do not both react
    // while it is open.
    setListening(false);
    if (vipWindow_) vipWindow_->show(false);
}

// Opens the profile only to get at its VIP window. The state is looked up again after opening and
// must be active, as the opening may have failed.
void PlayerInfoState::openVipView() {
    AppGame* app = AppGame::instance();
    app->openState("PlayerInfoState", STATE_ACTION_SLIDE_IN);
    auto* profile = dynamic_cast<PlayerInfoState*>(app->findState("PlayerInfoState"));
    if (!profile || !profile->isActive()) return;
    // Must come after openState, which switches user events on; the other way round they would
    // stay on.
    profile->setUserEventEnabled(false);
    if (profile->vipWindow_) profile->vipWindow_->show(true);
}
