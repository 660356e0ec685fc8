/*
 * Fills the camp contest page of the ranking screen with data from the scripts. request() starts
 * listening and calls the script; the matching user event then runs CampRankVisitor, whose
 * callbacks store the scores and append the rows, before the score bar and the winner's marks are
 * drawn and the page is shown. Listening ends with that one answer, so a refresh needs a new
 * request(), with hide() in between to empty the lists. init() has to come first, since it finds
 * the lists and templates that the callbacks use.
 */
#include "src/state/social/CampItemSource.h"

#include <algorithm>
#include <string>

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/social/GameRankState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"

namespace {

using wren::ui::Widget;

// The mankind camp's share is capped here, the orc camp's raised to the rest.
constexpr double kCampShareCap = 70.0;
// Has to stay 100 minus the cap, so that the two shares still add up to 100: scores of 900 and 100
// give 90 and 10, shown as 70 and 30.
constexpr double kCampShareFloor = 30.0;
// The camp numbers serve twice: as the script's answer to who won and as the tags of the two
// heads.
constexpr int32_t kMankind = 1;
constexpr int32_t kOrc = 2;

void campBar(Widget* widget, float percent) {
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget)) bar->setPercent(percent);
}

wren::FiniteTimeAction* campPulse(float to) { return wren::ScaleTo::create(0.15f, to); }

}  // namespace

CampItemSource::CampItemSource(GameRankState* owner) : owner_(owner) {}

CampItemSource::~CampItemSource() { setListening(false); }

// The flag keeps registration paired: a second request() doesn't register twice, and the
// destructor may call this whether or not an answer ever came.
void CampItemSource::setListening(bool listening) {
    if (listening == listening_) return;
    listening_ = listening;
    if (listening) {
        kestrel::Kestrel::addUserEventListener(this);
    } else {
        kestrel::Kestrel::removeUserEventListener(this);
    }
}

Widget* CampItemSource::campPage() const { return owner_ ? owner_->campPanel() : nullptr; }

void CampItemSource::init() {
    Widget* root = owner_ ? owner_->root() : nullptr;
    if (!root) return;
    humanList_ = dynamic_cast<wren::ui::ListView*>(screen::find(root, "List_Human"));
    orcList_ = dynamic_cast<wren::ui::ListView*>(screen::find(root, "List_Orc"));
    rowTemplate_ = screen::find(root, "Panel_cell");
    buffPanel_ = screen::find(root, "Panel_Buff");
    buffList_ = dynamic_cast<wren::ui::ListView*>(screen::find(root, "List_Buff"));
    buffLineTemplate_ = dynamic_cast<wren::ui::Text*>(screen::find(root, "Label_Buff_Cell"));
    screen::setVisible(humanList_, true);
    screen::setVisible(orcList_, true);
    // Both heads start with a camp's tag, so either one leads to the winner's buffs until
    // showWinner() gives the loser kLoserTag.
    for (const auto& [name, tag] : {std::pair<const char*, int32_t>{"mankind_head", kMankind}, {"orc_head", kOrc}}) {
        Widget* head = screen::find(root, name);
        if (!head) continue;
        head->setTag(tag);
        onTouchEnded(head, [this, head] { openBuffs(head); });
    }
    for (Widget* closer : {screen::find(root, "Button_Close_Buff"), screen::child(campPage(), "Panel_Buff")}) {
        if (!closer) continue;
        closer->setTouchEnabled(true);
        // Any phase closes, not only the end of the touch.
        closer->addTouchEventListener([this](wren::Ref*, Widget::TouchEventType) { onClickCloseBuff(); });
    }
    // The page waits for its data, and the templates show only through their clones. The cast is
    // needed because a braced list must have one element type.
    for (Widget* hidden : {campPage(), rowTemplate_, buffPanel_, static_cast<Widget*>(buffLineTemplate_)}) {
        screen::setVisible(hidden, false);
    }
    buffShown_ = false;
}

// Listening starts before the script call, so that an answer sent during the call isn't missed.
void CampItemSource::request() {
    setListening(true);
    screen::Held hold(this);
    callScriptFunction("Rank.getCampRankList");
}

void CampItemSource::hide() {
    if (humanList_) humanList_->removeAllItems();
    if (orcList_) orcList_->removeAllItems();
    setListening(false);
}

// Returns true for the camp data event alone. The visit comes first, because updateScoreBar()
// reads the scores that onReceiveOtherData() stores; the page appears once it is filled.
bool CampItemSource::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const auto& user = event->m_data.m_user;
    if (user.m_u0 != kRankEvent || user.m_u1 != kCampData) return false;
    screen::Held hold(this);
    CampRankVisitor::visitCampRank(this);
    updateScoreBar();
    showWinner();
    screen::setVisible(campPage(), true);
    setListening(false);
    return true;
}

// Squeezes the share so that three quarters of a head's width stay free at either end of the bar.
// With a bar of 400 and a head of 40, base is 7.5 and k is 0.85: 0 becomes 7.5, 30 becomes 33, 70
// becomes 67 and 100 becomes 92.5. The two branches meet at 50, and shares that add up to 100
// still do so afterwards.
float CampItemSource::barPercent(float share, float barWidth, float headWidth) {
    // No bar width to share out: the share as it is.
    if (barWidth <= 0.0f) return share;
    const float base = headWidth * 100.0f * 0.25f * 3.0f / barWidth;
    const float k = (barWidth - 1.5f * headWidth) / barWidth;
    return share < 50.0f ? base + share * k : (share - 50.0f) * k + 50.0f;
}

void CampItemSource::updateScoreBar() {
    Widget* bar = screen::find(campPage(), "bg_loading_ring");
    // Scores that add up to nothing (or less) have no shares: the layout's look stays.
    const int64_t total = static_cast<int64_t>(humanScore_) + orcScore_;
    if (!bar || total <= 0) return;
    const double t = static_cast<double>(total);
    const double h = std::min(humanScore_ * 100.0 / t, kCampShareCap);
    const double o = std::max(orcScore_ * 100.0 / t, kCampShareFloor);
    char text[64];
    // The count is worked back from the clamped share, so it fits the percent beside it: scores of
    // 900 and 100 read 700(70%) and (30%)300. The cast drops fractions.
    std::snprintf(text, sizeof text, "%d(%0.f%%)", static_cast<int>(h / 100.0 * t), h);
    setWidgetText(screen::child(bar, "manking_score"), text);
    std::snprintf(text, sizeof text, "(%0.f%%)%d", o, static_cast<int>(o / 100.0 * t));
    setWidgetText(screen::child(bar, "orc_score"), text);
    Widget* mankind = screen::child(bar, "loading_mankind");
    Widget* head = screen::child(bar, "mankind_head");
    // A missing bar or head counts as width 0, and in either case barPercent() returns the share
    // unchanged.
    const float barWidth = mankind ? mankind->getContentSize().width : 0.0f;
    const float headWidth = head ? head->getContentSize().width : 0.0f;
    const float humanPercent = barPercent(static_cast<float>(h), barWidth, headWidth);
    const float orcPercent = barPercent(static_cast<float>(o), barWidth, headWidth);
    campBar(mankind, humanPercent);
    campBar(screen::child(bar, "loading_mankind1"), humanPercent);
    campBar(screen::child(bar, "loading_orc"), orcPercent);
    campBar(screen::child(bar, "loading_orc1"), orcPercent);
    if (Widget* cursor = screen::child(bar, "cursor")) {
        Widget* orc = screen::child(bar, "loading_orc");
        const float width = orc ? orc->getContentSize().width : 0.0f;
        // With its anchor at the left edge, the cursor is set a third of its own width before the
        // end of the mankind share: a width of 400 at 67 percent and a cursor of 30 give 268 - 10
        // = 258.
        cursor->setAnchorPoint(wren::Vec2(0.0f, 0.5f));
        cursor->setPositionX(width * (humanPercent / 100.0f) - cursor->getContentSize().width / 3.0f);
    }
}

// Without an answer the heads and marks stay as they are. A winner that is neither camp leaves the
// tags alone and gives both camps the loser's mark.
void CampItemSource::showWinner() {
    int32_t winner = 0;
    if (!callScriptForInt("Rank.getWhoisWinner", winner)) return;
    Widget* page = campPage();
    Widget* mankind = screen::find(page, "mankind_head");
    Widget* orc = screen::find(page, "orc_head");
    if (mankind && orc) {
        if (winner == kMankind) {
            mankind->setTag(kMankind);
            orc->setTag(kLoserTag);
        } else if (winner == kOrc) {
            orc->setTag(kOrc);
            mankind->setTag(kLoserTag);
        }
    }
    const int language = AppGame::instance() ? AppGame::instance()->getLanguage(true) : 0;
    auto mark = [language](bool won) {
        // The letter carries the language and its case the result: for language 2 the winner shows
        // C and the loser c.
        return std::string(1, static_cast<char>((won ? 'A' : 'a') + language));
    };
    setWidgetText(screen::find(page, "BitmapLabel_orc"), mark(winner == kOrc));
    setWidgetText(screen::find(page, "BitmapLabel_human"), mark(winner == kMankind));
}

void CampItemSource::onReceiveOtherData(const char*, const char*, int32_t humanScore, int32_t orcScore) {
    humanScore_ = humanScore;
    orcScore_ = orcScore;
    if (HomeState* home = HomeState::find()) home->updateCampCompare(humanScore, orcScore, false);
}

void CampItemSource::addCampRow(bool human, const char* name, int32_t rank) {
    wren::ui::ListView* list = human ? humanList_ : orcList_;
    if (!rowTemplate_ || !list) return;
    Widget* row = rowTemplate_->clone();
    if (!row) return;
    // Players' names are shown as they stand.
    setWidgetText(screen::child(row, "Label_Username"), name ? name : "");
    setWidgetText(screen::child(row, "Label_Rank"), std::to_string(rank));
    row->setVisible(true);
    if (human) {
        row->setTouchEnabled(true);
    } else {
        loadFrame(screen::child(row, "image_point"), "point_grey.png");
    }
    list->pushBackItem(row);
}

void CampItemSource::onReceiveHumanCampRank(int32_t, const char* name, int32_t, int32_t, int32_t rank) {
    addCampRow(true, name, rank);
}

void CampItemSource::onReceiveOrcCampRank(int32_t, const char* name, int32_t, int32_t, int32_t rank) {
    addCampRow(false, name, rank);
}

void CampItemSource::onUpdataCount(double milliseconds) {
    Widget* root = owner_ ? owner_->root() : nullptr;
    if (!root) return;
    const int seconds = static_cast<int>(milliseconds / 1000.0);
    // A translated text, perhaps downloaded, used as a format: its slot is checked.
    setWidgetText(screen::find(root, "camp_countDown"),
                  screen::format("TID_RANK_DAOJISHI", {formatTimeSpan(seconds)}, 128));
}

void CampItemSource::openBuffs(Widget* head) {
    screen::Held hold(this);
    if (head->getTag() == kMankind || head->getTag() == kOrc) {
        CampRankVisitor::getWinnerBuff(this);
    } else {
        CampRankVisitor::getLoserBuff(this);
    }
    buffShown_ = !buffShown_;
    screen::setVisible(buffPanel_, buffShown_);
    if (Widget* image = screen::child(buffPanel_, "Image_Buff")) {
        // A closing pulse still running would empty the list at its end, together with the lines
        // just asked for, so it is stopped first.
        image->stopAllActions();
        image->runAction(wren::Sequence::create({campPulse(1.1f), campPulse(0.9f), campPulse(1.0f)}));
    }
    if (buffPanel_) buffPanel_->setTouchEnabled(buffShown_);
}

void CampItemSource::onReceiveBuff(uint32_t textId, int32_t number) {
    if (!buffLineTemplate_ || !buffList_) return;
    auto* line = dynamic_cast<wren::ui::Text*>(buffLineTemplate_->clone());
    if (!line) return;
    // The buff's text is a language text, filled in as a plain string.
    line->setString(std::to_string(number) + "." + kestrel::Kestrel::text(textId));
    const wren::Size size = line->getContentSize();
    const float width = buffList_->getContentSize().width;
    // A list of no width wraps nothing.
    if (width > 0.0f && size.width > width) {
        // The unwrapped width tells the number of lines: text of 450 in a list of 200 gives 3.25,
        // cut to 3, and the line becomes three times as high.
        const int lines = static_cast<int>(size.width / width + 1.0f);
        if (lines >= 2) {
            const wren::Size wrapped(width, size.height * static_cast<float>(lines));
            line->ignoreContentAdaptWithSize(false);
            line->setContentSize(wrapped);
            line->setTextAreaSize(wrapped);
        }
    }
    line->setVisible(true);
    buffList_->pushBackItem(line);
}

void CampItemSource::onClickCloseBuff() {
    buffShown_ = false;
    Widget* image = screen::child(buffPanel_, "Image_Buff");
    if (!image) return;
    // The image lives in the layout that holds the panel and the list; the source
    // outlives both.
    image->runAction(wren::Sequence::create({campPulse(1.1f), campPulse(0.9f), wren::CallFunc::create([this] {
                                                 // Takes the flag as it is when the pulse ends, not
                                                 // as it was at the touch. One touch can start
                                                 // several of these, and hiding and emptying twice
                                                 // changes nothing.
                                                 if (buffPanel_) {
                                                     buffPanel_->setVisible(buffShown_);
                                                     buffPanel_->setTouchEnabled(buffShown_);
                                                 }
                                                 if (buffList_) buffList_->removeAllItems();
                                             })}));
}
