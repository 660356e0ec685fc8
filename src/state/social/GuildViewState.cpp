/*
 * Shows one guild with its members and offers the single action the player may take on it: leave,
 * join or apply. openForGuild() opens the view with its panel hidden and asks the scripts for the
 * guild; the loaded event starts a visit that delivers the guild, the player's own post, the
 * members and an end mark, upon which the panel appears. The button's tag carries the chosen
 * action from the visit to the touch. Results of the actions come back as user events, and most of
 * them leave the view. Touching a member's row opens a small menu for that player's profile or
 * base.
 */
#include "src/state/social/GuildViewState.h"

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/visuals/TextureController.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

// Room set aside in advance to spare the vector from growing; it is no limit on the members.
constexpr size_t kReservedMembers = 25;
constexpr const char* kGuildCloneName = "cloneCell";

// The row's widget is the cell's first child, as tableCellAtIndex() adds it. A null or childless
// cell gives null, which the caller takes as a sign to build the row.
Widget* cellContent(wren::extension::TableViewCell* cell) {
    if (!cell || cell->getChildren().empty()) return nullptr;
    return dynamic_cast<Widget*>(cell->getChildren().at(0));
}

// False as well while there is no building centre, so the action button then only gives its tip.
bool ownsGuildCastle() {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    if (!buildings) return false;
    const auto* castles = buildings->buildingsOfType(DataKeys::GuildCastle);
    return castles && !castles->empty();
}

}  // namespace

GuildViewState::GuildViewState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

GuildViewState::~GuildViewState() {
    KeyBackController::instance()->removeListener(this);
    releaseTable();
}

// The retain() made in openState() is given back here. The data source and delegate are cut first
// because the layout may still hold the table, which would otherwise go on calling this view. A
// second call does nothing.
void GuildViewState::releaseTable() {
    if (!memberTable_) return;
    memberTable_->setDataSource(nullptr);
    memberTable_->setDelegate(nullptr);
    memberTable_->release();
    memberTable_ = nullptr;
}

// Null while the view is not active, which is how late script answers are recognised and dropped.
Widget* GuildViewState::window() const { return isActive() ? wren::ui::findWidgetByName(root(), "window") : nullptr; }

Widget* GuildViewState::actionButton() const { return childWidget(window(), "btn"); }

// The view is opened before the guild is asked for: openState() empties the members and starts
// listening, so the answer finds a view ready for it. The retain spans the script call.
void GuildViewState::openForGuild(int32_t guildId, int32_t race) {
    owner()->openState("GuildViewState", STATE_ACTION_NONE);
    retain();
    callScriptWithInt("GuildManage.loadGuildDetails", guildId);
    release();
    viewedGuildId_ = guildId;
    viewedRace_ = race;
}

bool GuildViewState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    // The cross and the cover behind the window leave the whole stack of screens, while the return
    // button goes back a single step.
    for (const char* name : {"exit", "main_cover"}) {
        onTouchEnded(wren::ui::findWidgetByName(layout, name), [] { KeyBackController::instance()->popToBottom(); });
    }
    onTouchEnded(wren::ui::findWidgetByName(layout, "return"), [] { KeyBackController::instance()->back(); });
    Widget* panel = wren::ui::findWidgetByName(layout, "window");
    onTouchEnded(childWidget(panel, "btn"), [this] { onActionTouched(); });

    highlightedCell_ = nullptr;
    selectedRow_ = 0;
    ownGuild_ = false;
    // The table of the last opening may outlive its layout: it is held until now.
    releaseTable();
    if (Widget* size = wren::ui::findWidgetByName(layout, "table_size"); size && panel) {
        memberTable_ = wren::extension::TableView::create(this, size->getContentSize());
        if (memberTable_) {
            // This reference is separate from the one the panel takes on addChild(), so
            // memberTable_ stays valid even when the layout goes first.
            memberTable_->retain();
            memberTable_->setAnchorPoint(wren::Vec2(0, 0));
            memberTable_->setPosition(size->getPosition());
            memberTable_->setDirection(wren::extension::ScrollView::Direction::VERTICAL);
            memberTable_->setVerticalFillOrder(wren::extension::TableView::VerticalFillOrder::TOP_DOWN);
            memberTable_->setDelegate(this);
            memberTable_->setHoldRepeatEnabled(false);
            memberTable_->setVisible(true);
            // Touches stay off until onReceiveEnd() has filled the table.
            memberTable_->setTouchEnabled(false);
            panel->addChild(memberTable_);
        }
    }
    members_.clear();
    members_.reserve(kReservedMembers);

    static const std::pair<const char*, const char*> kWindowTexts[] = {
        {"label_ring", "TID_TOTAL_RING"},
        {"label_guild_member", "TID_GUILD_MEMBER"},
        {"label_need_ring", "TID_NEED_RING"},
        {"label_guild_type", "TID_GUILD_TYPE"},
    };
    for (const auto& [name, text] : kWindowTexts) setWidgetText(childWidget(panel, name), translatedText(text));
    setWidgetText(wren::ui::findWidgetByName(layout, "title"), translatedText("TID_LOOK_GUILD"));
    memberMenu_ = wren::ui::findWidgetByName(layout, "Image_Menu");
    if (memberMenu_) {
        memberMenu_->setVisible(false);
        memberMenu_->setTouchEnabled(false);
    }
    Widget* details = childWidget(memberMenu_, "Button_Details");
    setWidgetText(details, translatedText("TID_DETAILS_MORE"));
    onTouchEnded(details, [this] { onDetailsTouched(); });
    Widget* visit = childWidget(memberMenu_, "Button_Visit");
    setWidgetText(visit, translatedText("TID_VISIT_PLAYER"));
    onTouchEnded(visit, [this] { onVisitTouched(); });
    // The hidden pattern for the member rows: it gives their size and is cloned for each new cell.
    // Its captions are set here once, since tableCellAtIndex() fills only the values.
    Widget* cell = childWidget(panel, "cell");
    if (cell) cell->setVisible(false);
    static const std::pair<const char*, const char*> kCellTexts[] = {
        {"label_donate", "TID_DONATE"},
        {"label_accept", "TID_ACCEPT_SOLIDER"},
        {"label_grade", "TID_PERSON_LEVEL"},
        {"label_ring", "TID_RINGEX"},
    };
    for (const auto& [name, text] : kCellTexts) setWidgetText(childWidget(cell, name), translatedText(text));

    // The panel stays hidden until onReceiveEnd(), so the last guild's texts are not seen while
    // the new one loads.
    if (panel) panel->setVisible(false);
    setListening(true);
    KeyBackController::instance()->addListener(this);
    return true;
}

// The highlighted cell and the selected row refer to the old list, so they are reset together with
// it.
void GuildViewState::clearMembers() {
    members_.clear();
    highlightedCell_ = nullptr;
    selectedRow_ = 0;
}

// The action passed in is not used; the view slides out each time. The members are cleared before
// the table is reloaded, so that the reload finds no rows.
void GuildViewState::closeState(State_Action) {
    setListening(false);
    KeyBackController::instance()->removeListener(this);
    clearMembers();
    if (memberMenu_) memberMenu_->setVisible(false);
    // The table goes with the layout once it has slid out; until then it shows nothing.
    if (memberTable_) {
        memberTable_->setTouchEnabled(false);
        memberTable_->reloadData(true);
    }
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

// Hides the panel and stops the table's touches at once, then has the owner close the state, which
// runs closeState().
void GuildViewState::onKeyBack() {
    if (Widget* panel = window()) panel->setVisible(false);
    if (memberTable_) memberTable_->setTouchEnabled(false);
    owner()->closeState(this);
}

// Fills the guild's details and settles what the button does. The conditions are tested in order
// and the first that fits decides: no castle or another race hides it, the own guild offers
// leaving, membership elsewhere hides it, and only then does the join type count.
void GuildViewState::onReceiveGuildBaseInfo(int32_t guildId, const char* name, int32_t iconId,
                                            const char* announcement, int32_t joinType, int32_t needRing,
                                            int32_t memberCount, int32_t totalRing) {
    Widget* panel = window();
    if (!panel) return;
    // Kept for onReceiveMeCareer(), which needs it to tell whether the chairman is alone.
    memberCount_ = memberCount;
    setWidgetText(childWidget(panel, "guild_name"), name ? name : "");
    setWidgetText(childWidget(panel, "ring_um"), std::to_string(totalRing));
    setWidgetText(childWidget(panel, "member_num"), std::to_string(memberCount) + "/" + std::to_string(kMaxMembers));
    setWidgetText(childWidget(panel, "need_ring_num"), std::to_string(needRing));
    // Only 0, 1 and 2 have a text; with another value the label keeps what it had.
    if (joinType >= 0 && joinType <= 2) {
        setWidgetText(childWidget(panel, "guild_type"), guildJoinTypeText(static_cast<unsigned>(joinType)));
    }
    const bool quiet = !announcement || !*announcement;
    // The announcement is the guild's own text: shown as it stands.
    setWidgetText(childWidget(panel, "ad"), quiet ? translatedText("TID_THE_CHAIRMAN_BUSY") : announcement);
    loadFrame(childWidget(panel, "guild_icon"), TextureController::instance()->getGuildIcon(iconId));

    Widget* button = actionButton();
    if (!button) return;
    // The tag is what onActionTouched() acts on. A null title changes the action but leaves the
    // caption as it is.
    auto show = [button](int32_t tag, const char* title) {
        button->setTag(tag);
        if (title) setWidgetText(button, translatedText(title));
        button->setVisible(true);
        button->setEnabled(true);
        button->setTouchEnabled(true);
    };
    auto hide = [button] {
        button->setVisible(false);
        button->setEnabled(false);
    };
    ownGuild_ = false;
    // Stands for having no guild unless the script call supplies an id.
    int32_t mine = kNoGuild;
    callScriptForInt("GuildManage.getMeGuildId", mine);
    // Starts as true, so the button is hidden here only when the script has answered and the
    // answer is no.
    bool hasCastle = true;
    if (callScriptForBool("GuildManage.checkHaveGuildCaste", hasCastle) && !hasCastle) {
        hide();
        return;
    }
    if (viewedRace_ != GameWorld::instance().race()) {
        hide();
        return;
    }
    if (guildId == mine) {
        ownGuild_ = true;
        show(kLeave, "TID_EXIT_GUILD");
        return;
    }
    if (mine != kNoGuild) {
        hide();
        return;
    }
    if (joinType == 0) {
        show(kJoin, "TID_JOIN_GUILD");
    } else if (joinType == 1) {
        show(kApply, "TID_BTN_APPLY_JOIN_GUILD");
    } else {
        // A closed guild takes nobody, whatever the trophies.
        hide();
        // Returning here matters: the trophy check below calls show(), which would bring the
        // hidden button back.
        return;
    }
    // Too few trophies leave the button in sight with its join or apply caption, but a touch then
    // only explains the refusal. With needRing 800, a player with 650 gets kTooFewTrophies, while
    // one with exactly 800 keeps the join or apply action. If the script gives no number, the
    // action also stays.
    int32_t ring = 0;
    if (callScriptForInt("UserManage.getMeRing", ring) && ring < needRing) show(kTooFewTrophies, nullptr);
}

// Relies on onReceiveGuildBaseInfo() having run before it in the same visit, since that sets
// ownGuild_, memberCount_ and the button. For other posts the button is left as it was set there.
void GuildViewState::onReceiveMeCareer(int32_t career) {
    myCareer_ = career;
    Widget* button = actionButton();
    // A chairman leaves his own guild only as its last member.
    if (career != kChairman || !button || !ownGuild_) return;
    // With a count of 1 the chairman sees the leave button; with 2 or more it is hidden and
    // disabled.
    const bool alone = memberCount_ == 1;
    button->setVisible(alone);
    button->setEnabled(alone);
}

// Appends in the order of arrival, which is also the order of the rows and of the grades shown.
// The unnamed number and the final time are ignored.
void GuildViewState::onReceiveMemberInfo(int32_t id, const char* name, int32_t level, int32_t, int32_t ring,
                                         int32_t career, int32_t donated, int32_t received, double) {
    members_.push_back({id, name ? name : "", level, ring, career, donated, received});
}

// Ends the visit: with all members in, the panel is shown, the table reads members_ and its
// touches are let through. If the view was closed meanwhile, nothing is done.
void GuildViewState::onReceiveEnd() {
    Widget* panel = window();
    if (!panel) return;
    panel->setVisible(true);
    if (memberTable_) {
        memberTable_->reloadData(false);
        memberTable_->setTouchEnabled(true);
    }
}

// The event's first number tells which request is answered, the second how it went. The return
// value tells whether the event was taken as this view's own.
bool GuildViewState::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER) return false;
    const int32_t code = event->m_data.m_user.m_u0;
    const int32_t result = event->m_data.m_user.m_u1;
    Tips* tips = Tips::instance();
    auto tip = [tips](const char* text, bool important) { tips->addTips(translatedText(text).c_str(), important); };
    // The scripts' answers and the closes below may end the view: it is held for them.
    retain();
    bool consumed = true;
    switch (code) {
    case kGuildLoadedEvent:
        // Only result 1 starts the visit that fills the view. With another result the event is
        // passed on as not consumed and the panel stays as it was.
        if (result == 1) {
            GuildVisitor::visitGuildView(this);
        } else {
            consumed = false;
        }
        break;
    case kApplyEvent:
        // For applying, 0 means the request now waits for approval and anything else is a failure;
        // the screens are left either way.
        tip(result != 0 ? "TID_JOIN_GUILD_FAILED" : "TID_GUILD_WAIT_PASS", true);
        KeyBackController::instance()->popToBottom();
        break;
    case kExitEvent:
        if (result == 0) {
            tip("TID_EXIT_GUILD_OK", false);
        } else {
            tip("TID_EXIT_GUILD_FAILD", true);
        }
        KeyBackController::instance()->popToBottom();
        break;
    case kJoinEvent:
        switch (result) {
        case 0: tip("TID_JOIN_GUILD_OK", false); break;
        case 4: tip("TID_JOIN_GUILD_MEMBER_TOO", true); break;
        case 5: tip("TID_JOIN_GUILD_APPLY_TOO", true); break;
        default: tip("TID_JOIN_GUILD_FAILED", true); break;
        }
        // Result 7 is the one join answer that keeps the view open. The old rows are dropped and
        // the panel is hidden until the next loaded event leads to onReceiveEnd(), which shows it
        // again. Every other result, success included, leaves the screens.
        if (result == 7) {
            // The guild changed meanwhile: it is loaded again in place.
            tip("TID_JOIN_GUILD_FAILED", true);
            callScriptWithInt("GuildManage.loadGuildDetails", viewedGuildId_);
            clearMembers();
            if (Widget* panel = window()) panel->setVisible(false);
        } else {
            KeyBackController::instance()->popToBottom();
        }
        break;
    default: consumed = false; break;
    }
    release();
    return consumed;
}

wren::Size GuildViewState::cellSizeForTable(wren::extension::TableView*) {
    Widget* cell = childWidget(window(), "cell");
    return cell ? cell->getContentSize() : wren::Size(0, 0);
}

ssize_t GuildViewState::numberOfCellsInTableView(wren::extension::TableView*) {
    return static_cast<ssize_t>(members_.size());
}

void GuildViewState::setHighlight(Widget* content, bool shown) {
    if (Widget* mark = childWidget(content, "bg_cell_select_left")) mark->setVisible(shown);
}

// Reuses a cell the table has set aside, or builds one from the hidden pattern, then writes the
// member's values into it. A reused row still holds another member's values, so each of them is
// written anew.
wren::extension::TableViewCell* GuildViewState::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    Widget* model = childWidget(window(), "cell");
    wren::extension::TableViewCell* cell = table->dequeueCell();
    Widget* content = cellContent(cell);
    if (content) {
        // A reused cell may carry the mark of the row it showed before.
        setHighlight(content, false);
    } else {
        cell = wren::extension::TableViewCell::create();
        // With no pattern to clone, the table still receives a cell, though an empty one.
        if (!model) return cell;
        content = model->clone();
        content->setName(kGuildCloneName);
        const wren::Size size = model->getContentSize();
        // Puts the clone's position at the middle of the cell: for a pattern of 600 by 80 that is
        // (300, 40).
        content->setPosition(wren::Vec2(size.width / 2, size.height / 2));
        setHighlight(content, false);
        // The pattern itself was hidden in openState(), so its clone is made visible explicitly.
        content->setVisible(true);
        cell->addChild(content);
    }
    if (index < 0 || static_cast<size_t>(index) >= members_.size()) return cell;
    if (index == 0) {
        highlightedCell_ = content;
        selectedRow_ = 0;
    }
    Widget* grade = childWidget(content, "grade");
    Widget* gradeIcon = childWidget(content, "grade_icon");
    if (grade && gradeIcon) {
        // Rows count from 0 and grades from 1. Indexes 0 to 2 show the pictures for grades 1 to 3,
        // and index 3 shows the number 4. The other widget is hidden each time because a reused
        // cell may have shown it.
        if (index > 2) {
            setWidgetText(grade, intToString(static_cast<int>(index + 1)));
            grade->setVisible(true);
            gradeIcon->setVisible(false);
        } else {
            gradeIcon->setVisible(true);
            loadFrame(gradeIcon, TextureController::instance()->getRankGrade(static_cast<int32_t>(index + 1)));
            grade->setVisible(false);
        }
    }
    const GuildMemberCell& member = members_[static_cast<size_t>(index)];
    // Names are the players' own: shown as they stand.
    setWidgetText(childWidget(content, "name"), member.name);
    setWidgetText(childWidget(content, "career"), guildCareerText(member.career));
    setWidgetText(childWidget(content, "donate_num"), intToString(member.donated));
    setWidgetText(childWidget(content, "accept_num"), intToString(member.received));
    setWidgetText(childWidget(content, "grade_num"), intToString(member.level));
    setWidgetText(childWidget(content, "ring_num"), intToString(member.ring));
    return cell;
}

// Marks the touched row and opens the member menu beside the touch. Touching the selected row
// again toggles the menu, while touching another row always opens it, except on the player's own
// row.
void GuildViewState::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                      wren::Touch* touch) {
    const ssize_t index = cell ? cell->getIndex() : -1;
    if (index < 0 || static_cast<size_t>(index) >= members_.size() || !memberMenu_) return;
    Widget* content = cellContent(cell);
    int32_t me = 0;
    callScriptForInt("UserManage.getMeId", me);
    // Must be compared before selectedRow_ is updated below. Since the selection starts at 0 with
    // the menu hidden, the first touch on the first row toggles it into view.
    if (index == selectedRow_) {
        memberMenu_->setVisible(!memberMenu_->isVisible());
    } else {
        memberMenu_->setVisible(true);
    }
    if (highlightedCell_) setHighlight(highlightedCell_, false);
    setHighlight(content, true);
    // Comes after the toggle so that it has the last word: the player gets no menu on their own
    // row.
    if (members_[static_cast<size_t>(index)].id == me) memberMenu_->setVisible(false);
    // A hidden menu must not take touches meant for the rows beneath it.
    memberMenu_->setTouchEnabled(memberMenu_->isVisible());
    selectedRow_ = static_cast<int32_t>(index);
    highlightedCell_ = content;
    if (touch && root()) {
        const wren::Vec2 p = root()->convertToNodeSpace(touch->getLocation());
        const wren::Size menu = memberMenu_->getContentSize();
        Widget* arrow = childWidget(memberMenu_, "Image_Aroow");
        const float arrowWidth = arrow ? arrow->getContentSize().width : 0.0f;
        // The menu goes to the right of and above the finger, with room for its arrow. A touch at
        // (100, 200) with a menu of 160 by 80 and an arrow 10 wide gives (190, 240).
        memberMenu_->setPosition(wren::Vec2(p.x + menu.width / 2 + arrowWidth, p.y + menu.height / 2));
    }
}

void GuildViewState::scrollViewDidScroll(wren::extension::ScrollView*) {
    // The menu stands where the touch was, so once the rows move it would point at a different
    // member.
    if (memberMenu_ && isActive()) memberMenu_->setVisible(false);
}

// Carries out the action last stored in the button's tag by onReceiveGuildBaseInfo(). The castle
// is looked up again among the player's buildings at the moment of the touch; without one, a tip
// is all that happens. The outcome arrives later in onUserEvent().
void GuildViewState::onActionTouched() {
    if (!ownsGuildCastle()) {
        Tips::instance()->addTips(translatedText("TID_NOT_HAVA_GUILD_CASTLE").c_str(), true);
        return;
    }
    Widget* button = actionButton();
    if (!button) return;
    switch (button->getTag()) {
    case kLeave: callScriptFunction("GuildManage.quitGuild"); break;
    case kJoin: callScriptWithInt("GuildManage.joinGuild", viewedGuildId_); break;
    case kApply: callScriptWithInt("GuildManage.applyJoinGuild", viewedGuildId_); break;
    case kTooFewTrophies: Tips::instance()->addTips(translatedText("TID_RING_NOT_ENOUGH").c_str(), true); break;
    default: break;
    }
}

void GuildViewState::onDetailsTouched() {
    if (memberMenu_) memberMenu_->setVisible(false);
    // The selection is an index, and the list may have been emptied by a reload since the row was
    // touched.
    if (selectedRow_ < 0 || static_cast<size_t>(selectedRow_) >= members_.size()) return;
    // Copied out first, because going back can close screens, and closing this view empties
    // members_.
    const int32_t id = members_[static_cast<size_t>(selectedRow_)].id;
    if (LookPlayerState* view = LookPlayerState::find(); view && view->isActive()) {
        KeyBackController::instance()->back();
    }
    // A profile already open under this view stopped listening when it opened the view:
    // it listens again whichever screen lies below, so that its answers reach it.
    if (auto* profile = dynamic_cast<OtherPlayerInfo*>(owner()->findState("OtherPlayerInfo"))) {
        profile->setListening(true);
    }
    PushOtherPlayerState::open(id, true, false);
}

// Leaves for the member's base. The id is read before popToBottom(), since closing this view
// clears the list it comes from; only then is the game mode switched and the visit opened.
void GuildViewState::onVisitTouched() {
    if (selectedRow_ < 0 || static_cast<size_t>(selectedRow_) >= members_.size()) return;
    const int32_t id = members_[static_cast<size_t>(selectedRow_)].id;
    KeyBackController::instance()->popToBottom();
    setListening(false);
    GameController::instance().setGameMode(1);
    pushVisitPlayer::open(id, false, 0, 0);
}

// Entry point for other screens, such as the guild ranking. If no state of that name and type is
// found, nothing happens.
void PushGuildViewState::open(int32_t guildId, int32_t race) {
    if (auto* view = dynamic_cast<GuildViewState*>(AppGame::instance()->findState("GuildViewState"))) {
        view->openForGuild(guildId, race);
    }
}
