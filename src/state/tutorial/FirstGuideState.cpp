/*
 * Runs the overlay of the tutorial: talking dialogs, pointing arrows, a demonstrating hand, a
 * three-line preface and the panel that names the home. openState looks the widgets up and hides
 * the pieces until they are asked for; the notify methods then show, move and hide them. Taps on
 * the root, the shade and the name button come back through onEnded and reach the listener once a
 * dialog, the preface or the name is finished. The two arrows are retained because they can be
 * lent to other screens, and takeArrowsBack detaches them again. dialogLeft_ doubles as the sign
 * that the overlay is open.
 */
#include "src/state/tutorial/FirstGuideState.h"

#include <cstdio>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/data/DataCenter.h"
#include "src/data/IDatabaseObject.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/ui/actions/XMoveToFadeOutAction.h"
#include "src/world/GameWorld.h"
#include "src/world/sound/SoundController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/GLView.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"
#include "wren/ui/Widget.h"

namespace {

constexpr const char* kLogTag = "FirstGuideState";
// The portraits, frames, arrows and hand of the overlay and of the scripts' dialogs.
constexpr const char* kSheet = "datafiles/ui/image/firstguide.plist";
constexpr int kCopyZOrder = 0;
constexpr float kCopyScale = 0.35f;

wren::Size winSize() { return wren::Director::getInstance()->getWinSize(); }

// Runs on ENDED only, as every touch of the overlay does.
void onEnded(wren::ui::Widget* widget, std::function<void()> action) {
    // A null widget is passed over, so a caller may hand in the result of a failed lookup.
    if (!widget) return;
    // The action is moved into the listener and lives as long as the widget keeps that listener.
    // Actions that capture the state therefore count on the widget not being touched after the
    // state is gone.
    widget->addTouchEventListener([action = std::move(action)](wren::Ref*, wren::ui::Widget::TouchEventType type) {
        if (type == wren::ui::Widget::TouchEventType::ENDED) action();
    });
}

wren::ActionInterval* bob(const wren::Vec2& by) {
    auto* up = wren::MoveBy::create(0.3f, by);
    return wren::RepeatForever::create(wren::Sequence::createWithTwoActions(up, up->reverse()));
}

// The language text of a hashed text id; empty when the language lacks it.
std::string textById(uint32_t id) {
    kestrel::MutiLanguageSet* set = kestrel::Kestrel::languageSet();
    return set ? set->text(id) : std::string();
}

// Only the space character counts, as the panel's input is trimmed of nothing else.
std::string trimSpaces(const std::string& text) {
    // For "  Ann Lee " first is 2 and last is 8, so seven characters are kept, with the inner
    // space among them. Text of nothing but spaces gives an empty string, which nameAcceptable
    // refuses.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

FirstGuideState::FirstGuideState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// Gives back the two references openState took on the arrows. After a failed opening both pointers
// are null and nothing is released.
FirstGuideState::~FirstGuideState() {
    notifyCloneArrowsClear();
    if (arrow_) arrow_->release();
    if (arrowBias_) arrowBias_->release();
}

// Brings the object back to its unopened condition and drops the references on the arrows. It
// expects a non-null arrow to have been retained, so it must not run between looking the arrows up
// and retaining them.
void FirstGuideState::clearWidgets() {
    notifyCloneArrowsClear();
    if (arrow_) arrow_->release();
    if (arrowBias_) arrowBias_->release();
    arrow_ = arrowBias_ = nullptr;
    dialogLeft_ = dialogRight_ = nullptr;
    cover_ = nickname_ = nicknameOk_ = hander_ = mainCover_ = shade_ = nullptr;
    say_[0] = say_[1] = say_[2] = nullptr;
}

bool FirstGuideState::openState(State_Action action) {
    clearWidgets();
    // The layout and the scripts name their frames from the sheet: it is loaded first.
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    // The base has to open first, since every lookup below searches the tree under root().
    if (!BaseAppState::openState(action)) return false;
    wren::ui::Widget* top = root();
    dialogLeft_ = dynamic_cast<wren::ui::ImageView*>(screen::find(top, "dialog_left"));
    dialogRight_ = dynamic_cast<wren::ui::ImageView*>(screen::find(top, "dialog_right"));
    cover_ = screen::find(top, "cover");
    arrow_ = screen::find(top, "arrow");
    arrowBias_ = screen::find(top, "arrow_bias");
    nickname_ = screen::find(top, "nickname");
    nicknameOk_ = screen::find(top, "nickname_ok");
    mainCover_ = screen::find(top, "main_cover");
    hander_ = screen::find(top, "hander");
    shade_ = screen::find(top, "shade");
    // main_cover and the three say lines are not in this test: the overlay opens without them, and
    // their later uses check for null or go through helpers.
    if (!dialogLeft_ || !dialogRight_ || !cover_ || !arrow_ || !arrowBias_ || !nickname_ || !nicknameOk_ ||
        !hander_ || !shade_) {
        // The layout comes with the data: a file that lacks the overlay's own pieces
        // opens nothing rather than failing on its first dialog.
        kestrel::Logger::instance()->error(kLogTag, "%s lacks the overlay's widgets", layoutFile().c_str());
        // The arrows have been found but not yet retained. Without this reset clearWidgets would
        // release references that were never taken.
        arrow_ = arrowBias_ = nullptr;
        clearWidgets();
        BaseAppState::closeState(STATE_ACTION_NONE);
        return false;
    }
    dialogLeft_->setVisible(false);
    // The resting places are read before anything moves, because notifyDialogShow throws a dialog
    // off the screen and slides it back to this point.
    leftHome_ = dialogLeft_->getPosition();
    onEnded(top, [this] { onRootTouched(); });
    // The root takes touches only while a dialog waits for its tap: dialogBoxUp turns them on and
    // onRootTouched turns them off.
    top->setTouchEnabled(false);
    dialogRight_->setVisible(false);
    rightHome_ = dialogRight_->getPosition();
    cover_->setVisible(false);
    cover_->setTouchEnabled(false);
    arrow_->setVisible(false);
    // This reference keeps the arrow alive while it has no parent or hangs on another screen's
    // widget. clearWidgets or the destructor gives it back.
    arrow_->retain();
    arrowBias_->setVisible(false);
    arrowBias_->retain();
    nickname_->setVisible(false);
    onEnded(nicknameOk_, [this] { onNicknameOkTouched(); });
    hander_->setVisible(false);
    shade_->setVisible(false);
    onEnded(shade_, [this] { onShadeTouched(); });
    shade_->setTouchEnabled(true);
    const char* lines[3] = {"say1", "say2", "say3"};
    for (int i = 0; i < 3; ++i) say_[i] = screen::find(shade_, lines[i]);

    const wren::Size w = winSize();
    // The points are fractions of the window, so the hand's path scales with it. In a window of
    // 1000 by 600 the first is (350, 210) and the last is the corner (1000, 0). notifyHanderRun
    // needs all six, one for each of its legs.
    waypoints_ = {{0.35f * w.width, 0.35f * w.height}, {0.5f * w.width, 0.3f * w.height},
                  {0.62f * w.width, 0.35f * w.height}, {0.32f * w.width, 0.3f * w.height},
                  {0.21f * w.width, 0.28f * w.height}, {w.width, 0.0f}};
    initTexts();
    return true;
}

void FirstGuideState::closeState(State_Action action) { BaseAppState::closeState(action); }

void FirstGuideState::initTexts() {
    if (wren::ui::Widget* title = screen::child(nickname_, "title")) screen::setText(title, screen::text("TID_MY_HOME_NAMED"));
    if (wren::ui::Widget* tips = screen::child(nickname_, "tips")) {
        screen::setText(tips, screen::text("TID_THE_NAME_CANNOT_CHANGE"));
    }
    if (auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(nickname_, "input"))) {
        input->setPlaceHolder(screen::text("TID_INPUT_YOUR_NAME"));
        screen::sayInputLimit(input, "TID_NAME_TOO_LONG");
    }
    screen::setText(nicknameOk_, screen::text("TID_SURE_NAME"));
    if (wren::ui::Widget* title = screen::child(arrow_, "title")) screen::setText(title, screen::text("TID_TOUCH_FOREVER"));
}

// ---- dialogs -------------------------------------------------------------------------

void FirstGuideState::notifyDialogShow(const char* image, const char* frameImage, uint32_t textId, bool left,
                                       bool advance, float delay) {
    // The pointer is null before a successful opening, and a call made then does nothing.
    if (!dialogLeft_) return;
    // The two flags are opposites here, but notifyNicknameShow changes holdStep_ by itself. A tap
    // moves the tutorial on only when nextOnTap_ is set and holdStep_ is clear.
    holdStep_ = !advance;
    nextOnTap_ = advance;
    wren::ui::ImageView* dialog = left ? dialogLeft_ : dialogRight_;
    const wren::Vec2 home = left ? leftHome_ : rightHome_;
    dialogLeft_->setVisible(false);
    dialogRight_->setVisible(false);
    dialog->setVisible(true);
    if (image && *image) loadFrame(dialog, image);
    wren::ui::Widget* box = screen::child(dialog, "box");
    if (wren::ui::Widget* frame = screen::child(box, "frame"); frame && frameImage && *frameImage) {
        loadFrame(frame, frameImage);
    }
    if (wren::ui::Widget* say = screen::child(box, "say")) screen::setText(say, textById(textId));

    const float width = winSize().width;
    // Both dialogs start outside the window. With a width of 1000 and a right dialog 400 wide, the
    // left one starts at -1000 and the right one at 1600.
    dialog->setPositionX(left ? -width : 2.0f * width - dialog->getContentSize().width);
    auto* slide = wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideSeconds, home));
    wren::FiniteTimeAction* boxRun = nullptr;
    if (box) {
        box->stopAllActions();
        box->setScale(0.0001f);
        // dialogBoxUp runs before the box grows, so the world is already paused and a tap already
        // accepted while the box is still opening.
        boxRun = wren::Sequence::create(wren::DelayTime::create(kBoxDelay),
                                        wren::CallFunc::create([this, textId] { dialogBoxUp(textId); }),
                                        wren::EaseExponentialOut::create(wren::ScaleTo::create(kSlideSeconds, 1.0f)),
                                        nullptr);
    } else {
        // Without a box the dialog still comes up and waits for its tap.
        boxRun = wren::Sequence::createWithTwoActions(wren::DelayTime::create(kBoxDelay),
                                                      wren::CallFunc::create([this, textId] { dialogBoxUp(textId); }));
    }
    // This must come before the new actions are started: without a box both of them run on the
    // dialog itself, and a later stop would cancel them. It also ends a slide left from an earlier
    // call.
    dialog->stopAllActions();
    wren::ui::Widget* boxHost = box ? box : dialog;
    // The same delay goes in front of both actions, so the box still follows the start of the
    // slide by kBoxDelay. The dialog counts as visible during the wait, although it stands outside
    // the window.
    if (delay > 0.01f) {
        dialog->runAction(wren::Sequence::createWithTwoActions(wren::DelayTime::create(delay), slide));
        boxHost->runAction(wren::Sequence::createWithTwoActions(wren::DelayTime::create(delay), boxRun));
    } else {
        dialog->runAction(slide);
        boxHost->runAction(boxRun);
    }
}

// Reached from the action started in notifyDialogShow. The text id also selects the spoken line,
// and it is kept in voiceId_ so that the same sound can be stopped later; zero means there is none
// to stop.
void FirstGuideState::dialogBoxUp(uint32_t textId) {
    FirstGuide::instance()->pauseWorld();
    cover_->setVisible(true);
    if (root()) root()->setTouchEnabled(true);
    voiceId_ = textId;
    SoundController::instance()->playBySystemLanguage(SoundController::kFreshman, 0, textId, false);
}

// Takes the dialog down without calling the listener, so the tutorial does not advance from here.
// A tap goes through onRootTouched instead.
void FirstGuideState::notifyDialogHide() {
    if (!dialogLeft_) return;
    if (voiceId_ != 0) {
        SoundController::instance()->stop(SoundController::kFreshman, 0, voiceId_);
        voiceId_ = 0;
    }
    dialogLeft_->setVisible(false);
    dialogRight_->setVisible(false);
    cover_->setVisible(false);
}

// Turns true as soon as notifyDialogShow is called, even while its delay is still running, since
// visibility is set before the slide.
bool FirstGuideState::isDialogShowing() const {
    return (dialogLeft_ && dialogLeft_->isVisible()) || (dialogRight_ && dialogRight_->isVisible());
}

void FirstGuideState::onRootTouched() {
    // The listener may end the tutorial and with it this overlay.
    screen::Held hold(this);
    // Touch goes off first, so one dialog answers to one tap; the next dialogBoxUp turns it on
    // again.
    if (root()) root()->setTouchEnabled(false);
    if (voiceId_ != 0) {
        SoundController::instance()->stop(SoundController::kFreshman, 0, voiceId_);
        voiceId_ = 0;
    }
    FirstGuide::instance()->resumeWorld();
    if (dialogLeft_) dialogLeft_->setVisible(false);
    if (dialogRight_) dialogRight_->setVisible(false);
    if (cover_) cover_->setVisible(false);
    // The listener comes last because it may show the next dialog at once. Hiding the dialogs
    // after this call would take that new one down too.
    if (!holdStep_ && nextOnTap_ && listener_) listener_->onDialogClosed();
}

// ---- arrows --------------------------------------------------------------------------

void FirstGuideState::notifyArrowShow(const wren::Vec2& point, float delay) {
    if (!arrow_) return;
    // Also cancels a delayed show that has not fired yet, so the latest request wins.
    arrow_->stopAllActions();
    // The parent of the dialogs is the arrow's home layer. An arrow that was lent out may hang
    // elsewhere, and the point given here is meant in the home layer's coordinates.
    wren::Node* home = dialogLeft_->getParent();
    if (arrow_->getParent() != home) {
        // The retain and release pair carries the arrow across the moment when it has no parent.
        arrow_->retain();
        arrow_->removeFromParent();
        if (home) home->addChild(arrow_);
        arrow_->release();
    }
    screen::setVisible(screen::child(arrow_, "title"), false);
    screen::setVisible(screen::child(arrow_, "num"), false);
    auto show = wren::CallFunc::create([this, point] { notifyArrowRun(point); });
    if (delay > 0.0001f) {
        arrow_->runAction(wren::Sequence::createWithTwoActions(wren::DelayTime::create(delay), show));
    } else {
        notifyArrowRun(point);
    }
}

void FirstGuideState::notifyArrowRun(const wren::Vec2& point) {
    if (!arrow_) return;
    arrow_->stopAllActions();
    arrow_->setVisible(true);
    // Position and scale are set afresh after the stop, because an interrupted swing leaves the
    // arrow off its point. An arrow 90 high then swings 30 up and back.
    arrow_->setPosition(point);
    arrow_->setScale(1.0f);
    screen::setVisible(screen::child(arrow_, "title"), false);
    screen::setVisible(screen::child(arrow_, "num"), false);
    arrow_->runAction(bob(wren::Vec2(0.0f, arrow_->getContentSize().height / 3.0f)));
}

void FirstGuideState::notifyArrowNumShow(const wren::Vec2& point) {
    // The zero delay matters: notifyArrowRun hides the title and the number, and without a delay
    // it does so before the next two lines show them. A delayed run would hide them again
    // afterwards.
    notifyArrowShow(point, 0.0f);
    screen::setVisible(screen::child(arrow_, "title"), true);
    screen::setVisible(screen::child(arrow_, "num"), true);
}

void FirstGuideState::notifyArrowNum(int done, int needed) {
    wren::ui::Widget* num = screen::child(arrow_, "num");
    if (!num) return;
    char text[32];
    // Two ints of 32 bits with sign, the slash and the ending zero take at most 24 characters, so
    // the buffer holds every pair.
    std::snprintf(text, sizeof text, "%d/%d", done, needed);
    screen::setText(num, text);
}

void FirstGuideState::notifyArrowHide() {
    if (!arrow_) return;
    arrow_->stopAllActions();
    arrow_->setVisible(false);
    FirstGuide::instance()->setArrowShown(false);
}

// Hands out the arrow for another screen to place, already visible. The overlay keeps its own
// reference, so the borrower need not release it; the result is null when the overlay is not open.
wren::ui::Widget* FirstGuideState::lendArrow() {
    if (arrow_) arrow_->setVisible(true);
    return arrow_;
}

// Tells an arrow shown on the overlay itself from one lent to another screen by comparing its
// parent with that of the dialogs.
bool FirstGuideState::isArrowOnOverlay() const {
    return arrow_ && arrow_->isVisible() && dialogLeft_ && arrow_->getParent() == dialogLeft_->getParent();
}

void FirstGuideState::notifyArrowBiasRun(const wren::Vec2& point) {
    if (!arrowBias_) return;
    arrowBias_->stopAllActions();
    arrowBias_->setVisible(true);
    // The point is read in the coordinates of whichever parent holds the arrow now, as this method
    // does not change the parent. The swing is diagonal, a third of the width and of the height.
    arrowBias_->setPosition(point);
    arrowBias_->setScale(1.0f);
    const wren::Size size = arrowBias_->getContentSize();
    arrowBias_->runAction(bob(wren::Vec2(size.width / 3.0f, size.height / 3.0f)));
}

wren::ui::Widget* FirstGuideState::lendArrowBias() {
    if (arrowBias_) arrowBias_->setVisible(true);
    return arrowBias_;
}

void FirstGuideState::notifyArrowBiasHide() {
    // The swing is only hidden and keeps running until notifyArrowBiasRun or takeArrowsBack stops
    // it.
    if (arrowBias_) arrowBias_->setVisible(false);
}

// Puts a small red copy of the arrow on the root. Several may stand at once; copies_ remembers
// them until notifyCloneArrowsClear removes them together.
void FirstGuideState::notifyCloneArrowShow(const wren::Vec2& point) {
    if (!arrow_ || !root()) return;
    wren::ui::Widget* copy = arrow_->clone();
    if (!copy) return;
    copy->setName("cloneArrow");
    copy->stopAllActions();
    screen::setVisible(screen::child(copy, "title"), false);
    copy->setScale(kCopyScale);
    copy->setPosition(point);
    copy->setVisible(true);
    copy->setColor(wren::Color3B(255, 0, 0));
    root()->addChild(copy, kCopyZOrder);
    auto* dim = wren::EaseExponentialOut::create(wren::FadeTo::create(1.0f, 130));
    auto* light = wren::EaseExponentialOut::create(wren::FadeTo::create(1.0f, 255));
    copy->runAction(wren::RepeatForever::create(wren::Sequence::createWithTwoActions(dim, light)));
    auto* up = wren::MoveBy::create(0.3f, wren::Vec2(0.0f, arrow_->getContentSize().height / 8.0f));
    // ScaleBy multiplies the present scale: 0.35 becomes 0.1225 across and about 0.109 in height,
    // and the reverse brings both back to 0.35. This loop lasts 0.9 seconds and the fading one 2,
    // so they run as separate actions.
    auto* squash = wren::ScaleBy::create(0.15f, kCopyScale, 0.31f);
    copy->runAction(wren::RepeatForever::create(
        wren::Sequence::create(up, up->reverse(), squash, squash->reverse(), nullptr)));
    copies_.push_back(copy);
}

// copies_ holds plain pointers without a reference of their own, so a copy is removed from its
// parent and forgotten in the same call.
void FirstGuideState::notifyCloneArrowsClear() {
    for (wren::ui::Widget* copy : copies_) {
        copy->stopAllActions();
        copy->removeFromParent();
    }
    copies_.clear();
}

// Detaches both arrows from whatever screen borrowed them. They then have no parent;
// notifyArrowShow puts arrow_ back on the overlay by itself.
void FirstGuideState::takeArrowsBack() {
    for (wren::ui::Widget* arrow : {arrow_, arrowBias_}) {
        if (!arrow) continue;
        arrow->stopAllActions();
        arrow->setVisible(false);
        // Retained by the overlay: taking it off another screen's widget keeps it alive.
        arrow->removeFromParent();
    }
    notifyCloneArrowsClear();
}

// ---- the hand ------------------------------------------------------------------------

void FirstGuideState::notifyHanderRun() {
    if (!hander_ || waypoints_.size() < 6) return;
    hander_->setVisible(true);
    hander_->setPosition(wren::Vec2(0.0f, 0.0f));
    hander_->stopAllActions();
    // One duration for each waypoint, 2.84 seconds together. With the opening wait of 1.5 a round
    // takes about 4.34 seconds, and the first soldier appears 2.05 seconds into it.
    static constexpr float kLegs[6] = {0.55f, 0.45f, 0.41f, 0.48f, 0.40f, 0.55f};
    std::vector<wren::FiniteTimeAction*> run{wren::DelayTime::create(1.5f)};
    for (size_t i = 0; i < 6; ++i) {
        run.push_back(wren::EaseExponentialOut::create(wren::MoveTo::create(kLegs[i], waypoints_[i])));
        // The sixth point is the corner where the hand leaves the window, so no soldier is set
        // down there.
        if (i < 5) run.push_back(wren::CallFunc::create([this, i] { soldierStep(i); }));
    }
    // A move of almost no duration puts the hand back at its start, from which the next round
    // repeats the same path.
    run.push_back(wren::MoveTo::create(0.000001f, wren::Vec2(0.0f, 0.0f)));
    hander_->runAction(wren::RepeatForever::create(wren::Sequence::create(run)));
}

void FirstGuideState::notifyHanderHide() {
    if (!hander_) return;
    hander_->stopAllActions();
    hander_->setVisible(false);
}

// Builds the path of a unit's node file: race 1 with "Archer" gives
// "datafiles/scene/nodes/mankind/Archer.x". The name comes from a data table, so a character other
// than a letter, digit or underscore yields an empty string; this keeps dots and slashes from
// leading out of the folder.
std::string FirstGuideState::soldierNodeFile(int32_t race, const std::string& unitName) {
    const char* folder = race == 1 ? "mankind" : race == 2 ? "orc" : nullptr;
    if (!folder || unitName.empty()) return std::string();
    for (char c : unitName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return std::string();
    }
    return std::string("datafiles/scene/nodes/") + folder + "/" + unitName + ".x";
}

// Sets one walking soldier down where the hand has just arrived. Each thing it depends on may be
// absent, and then this waypoint is passed over while the hand goes on.
void FirstGuideState::soldierStep(size_t index) {
    if (index >= waypoints_.size() || !hander_) return;
    kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr();
    if (!scenes) return;
    const GameWorld& world = GameWorld::instance();
    const char* folder = world.race() == 1 ? "mankind" : world.race() == 2 ? "orc" : nullptr;
    if (!folder) return;
    const DataCenter* data = world.dateCenter();
    static const uint32_t infantry = kestrel::HashString("Infantry").id();
    static const uint32_t nameColumn = kestrel::HashString("Name").id();
    const IDatabaseObject* record = data ? data->data(infantry) : nullptr;
    if (!record) return;
    // Row 0 of the infantry table names the unit that is shown.
    const std::string unit = record->constValue(nameColumn, 0).asString();
    const std::string file = soldierNodeFile(world.race(), unit);
    if (file.empty()) return;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    const wren::Vec2 point = waypoints_[index];
    const float sx = view ? view->getScaleX() : 1.0f;
    const float sy = view ? view->getScaleY() : 1.0f;
    // Overlay points count upward from the bottom, while the scene wants pixels counted downward
    // from the top. In a window 600 high with a scale of 2, a y of 210 becomes (600 - 210) * 2 =
    // 780.
    kestrel::Vector2F pixel(point.x * sx, (winSize().height - point.y) * sy);
    kestrel::Vector2F from;
    scenes->toScene(pixel, from);
    const kestrel::Vector2F to(from.x + 1.5f, from.y + 1.5f);

    kestrel::ref_ptr<kestrel::Node2D> node;
    // A node the scene manager already has under an id such as "mankind.Archer" is used first; the
    // file is loaded only when there is none.
    if (kestrel::Node2D* kept = scenes->getUnlinkNode(kestrel::HashString(std::string(folder) + "." + unit).id())) {
        node = kept;
    } else {
        node = scenes->createNode2D(file);
    }
    // A node file that does not load or lacks the walk shows nothing for this waypoint.
    if (!node) return;
    auto* walk = dynamic_cast<kestrel::SpriteNode*>(node->findChildByFullId("lv.3.walk.4"));
    if (!walk) return;
    walk->stop();
    walk->play(false, -1);
    node->setVisible(true);
    walk->setVisible(true);
    node->setLayer(8);
    node->setZ(100000);
    if (kestrel::Node2D* top = scenes->rootNode()) top->addChild(node.get());
    // The walk runs as an action of the hand, so stopping the hand's actions in notifyHanderHide
    // or notifyHanderRun stops it as well.
    hander_->runAction(XMoveToFadeOutAction::create(node.get(), walk, from, to, kSoldierSeconds));
}

// ---- preface -------------------------------------------------------------------------

void FirstGuideState::startPreface() {
    if (!shade_) return;
    prefaceStep_ = 0;
    shade_->setVisible(true);
    shade_->setTouchEnabled(true);
    for (wren::ui::Widget* line : say_) screen::setVisible(line, false);
    runPreface(0);
    GameController::instance().moveEnabled = false;
}

// Each case stores the number of the next step before it starts its fade. The end of a fade and a
// tap on the shade both call this with prefaceStep_, so whichever comes first moves the preface
// on.
void FirstGuideState::runPreface(int step) {
    if (!shade_) return;
    auto fadeIn = [this](wren::ui::Widget* line, bool next) {
        // A missing line starts no fade and so no follow-up; the preface then waits for a tap.
        if (!line) return;
        line->setVisible(true);
        line->setOpacity(0);
        auto* fade = wren::FadeIn::create(kPrefaceFade);
        if (next) {
            line->runAction(wren::Sequence::createWithTwoActions(
                fade, wren::CallFunc::create([this] { runPreface(static_cast<int>(prefaceStep_)); })));
        } else {
            line->runAction(fade);
        }
    };
    auto settle = [](wren::ui::Widget* line) {
        if (!line) return;
        // Stopping the fade also drops the callback behind it. Without this, a tap during the
        // first line would start the second, and the old callback would then skip ahead to the
        // third.
        line->stopAllActions();
        line->setOpacity(255);
    };
    switch (step) {
    case 0: {
        prefaceStep_ = 1;
        shade_->setVisible(true);
        shade_->setEnabled(true);
        shade_->setOpacity(255);
        const char* first = "TID_CHOOSE_BEFOER1";
        int32_t camp = 0;
        // Without an answer from the script the neutral opening stays. With one, camp 1 gets the
        // human text and any other value the orc text.
        if (callScriptForInt("UserManage.getMeCamp", camp)) first = camp == 1 ? "TID_PRESAY_HUMAN" : "TID_PRESAY_ORC";
        screen::setText(say_[0], screen::text(first));
        screen::setText(say_[1], screen::text("TID_PRESAY1"));
        screen::setText(say_[2], screen::text("TID_PRESAY2"));
        screen::setVisible(say_[1], false);
        screen::setVisible(say_[2], false);
        fadeIn(say_[0], true);
        break;
    }
    case 1:
        prefaceStep_ = 2;
        settle(say_[0]);
        fadeIn(say_[1], true);
        break;
    case 2:
        prefaceStep_ = 3;
        settle(say_[1]);
        // The last line has no follow-up, so it stays on the screen until the player taps.
        fadeIn(say_[2], false);
        break;
    case 3:
        // Step 4 has no case, so taps during the closing fade do nothing and endPreface is reached
        // once.
        prefaceStep_ = 4;
        settle(say_[2]);
        shade_->stopAllActions();
        shade_->runAction(wren::Sequence::createWithTwoActions(wren::FadeOut::create(kPrefaceFade),
                                                               wren::CallFunc::create([this] { endPreface(); })));
        for (wren::ui::Widget* line : say_) {
            if (line) line->runAction(wren::FadeOut::create(1.0f));
        }
        break;
    default:
        break;
    }
}

void FirstGuideState::endPreface() {
    // The listener may bring this overlay to an end, so the object is held until the method
    // returns.
    screen::Held hold(this);
    shade_->setVisible(false);
    shade_->setEnabled(false);
    // A preface with no one to tell ends quietly.
    if (listener_) listener_->onPrefaceFinished();
}

void FirstGuideState::onShadeTouched() { runPreface(static_cast<int>(prefaceStep_)); }

// ---- naming the home -----------------------------------------------------------------

void FirstGuideState::notifyNicknameShow(bool on) {
    if (!nickname_) return;
    nickname_->setVisible(on);
    // While the panel is up, a tap that closes a dialog does not tell the listener;
    // notifyNicknameDone or a call with false lifts this.
    holdStep_ = on;
    nicknameOk_->setTouchEnabled(on);
    if (auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(nickname_, "input"))) {
        input->setAttachWithIME(on);
    }
    if (mainCover_) mainCover_->setTouchEnabled(on);
}

void FirstGuideState::notifyNicknameDone() {
    holdStep_ = false;
    if (mainCover_) mainCover_->setTouchEnabled(false);
}

// The limit counts bytes, not characters: a letter of three bytes uses up three of kNameLimit. The
// empty name is refused too.
bool FirstGuideState::nameAcceptable(const std::string& name) {
    if (name.empty() || name.size() > kNameLimit) return false;
    // Well-formed UTF-8 without control characters: the name goes to the server and is
    // shown to other players.
    size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte gives the length and the top bits of the code. The bytes c3 a9 start with
        // 3 and end as (3 << 6) | 0x29 = 0xe9. Lead bytes c0 and c1 are left out, as they could
        // only spell ASCII in a longer form.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the name before its bytes are read: with two
        // bytes left and two more needed after the lead, 2 >= 2 fails.
        if (extra >= name.size() - i) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Each character may be written in its shortest form only: e0 80 80 decodes to 0 and is
        // refused. Surrogates and codes past 0x10ffff, such as f4 90 80 80 = 0x110000, are refused
        // as well.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        // The C1 controls.
        if (code >= 0x80 && code <= 0x9f) return false;
        i += extra + 1;
    }
    return true;
}

void FirstGuideState::onNicknameOkTouched() {
    auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(nickname_, "input"));
    if (!input) return;
    screen::Held hold(this);
    const std::string name = trimSpaces(input->getText());
    if (listener_ && nameAcceptable(name)) {
        // The button goes off before the listener is told, so a second touch cannot confirm the
        // name twice. notifyNicknameShow(true) turns it on again; a refused name leaves it on for
        // another try.
        nicknameOk_->setTouchEnabled(false);
        listener_->onNicknameConfirmed(name);
    } else {
        Tips::instance()->addTips(screen::text("TID_NAME_LEG").c_str(), true);
    }
}
