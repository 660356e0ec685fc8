/*
 * Runs the choice between two camps, from a faded text introduction through the picking of a side
 * to a confirmation whose OK hands the camp to the scripts. openState wires the touches, builds
 * the looping animations and starts the preface, which moves itself on through runPreface.
 * selectSide restarts the moving pieces for the touched side and leaves the choice in the join
 * button's tag, which join turns into chosenCamp_ for onConfirm. The two line-growing actions are
 * retained between selections, so rebuilding, closing and destroying all go through
 * releaseLineActions.
 */
#include "src/state/player/RegisterState.h"

#include <cmath>
#include <cstdio>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/WidgetText.h"
#include "src/world/sound/SoundController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/Animate.h"
#include "wren/actions/PropertyActions.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/base/Director.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// Loaded by openState before buildAnimations, because campAnimation looks its frames up by name in
// the shared frame cache.
const char* const kCampSheets[] = {
    "datafiles/ui/image/LoadingBarState0.plist",
    "datafiles/ui/image/FirstGuideState0.plist",
    "datafiles/ui/image/FirstGuideState1.plist",
};
// Entry i names the label that receives kPrefaceTexts[i], so the two arrays have to keep the same
// order.
const char* const kPrefaceLineNames[RegisterState::kPrefaceSteps] = {"sya1", "sya2", "sya3"};
const char* const kPrefaceTexts[RegisterState::kPrefaceSteps] = {"TID_CHOOSE_BEFOER1", "TID_CHOOSE_BEFOER2",
                                                                 "TID_CHOOSE_BEFOER3"};
const wren::Color3B kCampMankindColour(22, 150, 235);
const wren::Color3B kCampOrcColour(235, 162, 15);
constexpr int kCampOutline = 3;

void outlineCampText(wren::ui::Widget* widget) {
    // A null or non-text widget falls through the cast, so callers can pass the result of find
    // unchecked.
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) label->enableOutline(wren::Color4B(0, 0, 0, 255), kCampOutline);
}

// A frame animation of the preloaded sheets, kept in the engine's cache under its
// name; null when a frame is missing.
wren::Animation* campAnimation(const char* cacheName, const char* pattern, int frames) {
    wren::AnimationCache* cache = wren::AnimationCache::getInstance();
    // A hit ignores the pattern and frame count, so one cache name must always stand for the same
    // sequence.
    if (wren::Animation* kept = cache->getAnimation(cacheName)) return kept;
    wren::Vector<wren::SpriteFrame*> list;
    // Frame files count from 1: fireMand%d.png with 8 frames asks for fireMand1.png up to
    // fireMand8.png.
    for (int i = 1; i <= frames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        wren::SpriteFrame* frame = wren::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        // Leaving before addAnimation keeps a partial sequence out of the cache, so a later call
        // tries the whole list again.
        if (!frame) return nullptr;
        list.pushBack(frame);
    }
    wren::Animation* animation = wren::Animation::createWithSpriteFrames(list, RegisterState::kFrameSeconds);
    cache->addAnimation(animation, cacheName);
    return animation;
}

// The sprite an image widget draws with; null for other widgets and nine-slice images.
wren::Sprite* campImageSprite(wren::ui::Widget* widget) {
    auto* image = dynamic_cast<wren::ui::ImageView*>(widget);
    return image ? dynamic_cast<wren::Sprite*>(image->getVirtualRenderer()) : nullptr;
}

}  // namespace

RegisterState::RegisterState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {
    setUserEventEnabled(true);
}

RegisterState::~RegisterState() {
    // open_ is still set here only if closeState has not run since the last opening; the listener
    // entry must not outlast the object.
    if (open_) kestrel::Kestrel::removeUserEventListener(this);
    releaseLineActions();
}

wren::ui::Widget* RegisterState::find(const char* widgetName) const {
    // Gives null without a layout as well as for an unknown name, so each caller tests the result
    // and a layout may lack a widget.
    return root() ? wren::ui::findWidgetByName(root(), widgetName) : nullptr;
}

bool RegisterState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    for (const char* sheet : kCampSheets) wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

    auto onEnd = [this](const char* widgetName, auto handler) {
        wren::ui::Widget* widget = find(widgetName);
        if (!widget) return;
        widget->addTouchEventListener([this, handler](wren::Ref*, TouchType type) {
            // Acts on the lifted finger only; a press or a touch dragged off the widget does
            // nothing.
            if (type != TouchType::ENDED) return;
            // A handler may lead to this state being released, so the extra reference keeps it
            // alive until the handler has returned.
            retain();
            handler(this);
            release();
        });
    };
    onEnd("touchLayerMand", [](RegisterState* self) { self->selectSide(kMankind); });
    onEnd("touchLayerOrc", [](RegisterState* self) { self->selectSide(kOrc); });
    onEnd("JoinButton", [](RegisterState* self) { self->join(); });
    // A touch runs whichever step is due, cutting the current fade short: during the first line's
    // fade prefaceStep_ is 1, so the second line starts at once.
    onEnd("preface", [](RegisterState* self) { self->runPreface(self->prefaceStep_); });

    for (const char* hidden : {"JoinButton", "textCamp", "contentPanel"}) {
        if (wren::ui::Widget* widget = find(hidden)) widget->setVisible(false);
    }
    if (wren::ui::Widget* title = find("textTitle")) title->setVisible(true);
    // Forgets the side of an earlier opening; otherwise selectSide would take a touch on that side
    // as a repeat and ignore it.
    selectedSide_ = 0;

    setLabelOrTitle(find("textTitle"), translatedText("TID_CLICK_CMP"));
    outlineCampText(find("textTitle"));
    setLabelOrTitle(find("textMand"), translatedText("TID_CHOSE_MANKIND_TIPS_CAMP"));
    setLabelOrTitle(find("textOrc"), translatedText("TID_CHOSE_ORC_TIPS_CAMP"));
    setLabelOrTitle(find("JoinButton"), translatedText("TID_BTN_JOIN"));

    buildAnimations();
    kestrel::Kestrel::addUserEventListener(this);
    // Set together with the listener registration, so that closeState or the destructor removes
    // the listener once.
    open_ = true;

    // The line pointers must be filled before runPreface(0), which reads prefaceLines_ rather than
    // searching the layout. Without a preface widget the lines are looked for from the root.
    preface_ = find("preface");
    wren::ui::Widget* lines = preface_ ? preface_ : root();
    for (int i = 0; i < kPrefaceSteps; ++i) prefaceLines_[i] = wren::ui::findWidgetByName(lines, kPrefaceLineNames[i]);
    runPreface(0);
    SoundController::instance()->play(kBigmapSoundType, 0, kestrel::HashString("bigmap").id(), false);
    return true;
}

void RegisterState::buildAnimations() {
    struct Loop {
        const char* holder;
        const char* pattern;
        int frames;
        const char* cacheName;
        bool loops;
    };
    static const Loop kLoops[] = {
        {"fireMand", "fireMand%d.png", 8, "fire_mand", true},
        {"fireOrc", "fireOrc%d.png", 8, "fire_orc", true},
        {"effectSelectMand", "effectSelect%d.png", 6, "selecteffect", false},
    };
    for (const Loop& loop : kLoops) {
        wren::Animation* animation = campAnimation(loop.cacheName, loop.pattern, loop.frames);
        wren::ui::Widget* holder = find(loop.holder);
        // The selecteffect entry stops here: its whole purpose is to leave the animation in the
        // cache for selectSide.
        if (!animation || !holder || !loop.loops || !holder->getParent()) continue;
        wren::Sprite* sprite = wren::Sprite::createWithSpriteFrame(animation->getFrames().at(0)->getSpriteFrame());
        if (!sprite) continue;
        const float width = sprite->getContentSize().width;
        // Stretches the frame to the holder's width: a frame 50 wide in a holder 100 wide gets a
        // scale of 2. A zero width keeps the default scale and avoids the division.
        if (width > 0) sprite->setScaleX(holder->getContentSize().width / width);
        sprite->setPosition(holder->getPosition());
        sprite->setOpacity(holder->getOpacity());
        sprite->setFlippedX(holder->isFlippedX());
        // The sprite becomes a sibling of the holder and not its child, since the holder is hidden
        // next and would hide its children too.
        holder->getParent()->addChild(sprite, holder->getLocalZOrder());
        holder->setVisible(false);
        sprite->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
    }

    // Must come before the members are overwritten below, or the references held from an earlier
    // build would be lost.
    releaseLineActions();
    struct Line {
        const char* widget;
        const char* pattern;
        const char* cacheName;
        wren::ActionInterval** grow;
    };
    const Line lines[] = {
        {"fireMand_line", "fireMandLine%d.png", "fire_mand_line", &mankindLine_},
        {"fireOrc_line", "fireOrcLine%d.png", "fire_orc_line", &orcLine_},
    };
    for (const Line& line : lines) {
        wren::ui::Widget* widget = find(line.widget);
        if (!widget) continue;
        wren::Animation* animation = campAnimation(line.cacheName, line.pattern, 8);
        // The frame loop runs on the inner sprite, not on the widget, so selectSide can stop the
        // widget's actions without freezing the flames.
        if (wren::Sprite* sprite = campImageSprite(widget); sprite && animation) {
            sprite->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
        }
        *line.grow = wren::ScaleTo::create(kLineGrowSeconds, 1.0f, widget->getScaleY());
        (*line.grow)->retain();
        widget->setVisible(false);
    }

    if (!find("TopPanel")) return;
    buildFigure("spineNodeMand", "touchLayerMand", "mand_spine");
    buildFigure("spineNodeOrc", "touchLayerOrc", "orc_spine");
}

void RegisterState::buildFigure(const char* holderName, const char* areaName, const char* armatureName) {
    wren::ui::Widget* holder = find(holderName);
    wren::ui::Widget* area = find(areaName);
    if (!holder || !area) return;
    // The armature's data has to be registered before create can find it by name.
    wrenkit::ArmatureDataManager::getInstance()->addArmatureFileInfo(std::string(kArmatureFolder) + armatureName +
                                                                     ".ejson");
    wrenkit::Armature* figure = wrenkit::Armature::create(armatureName);
    if (!figure) return;
    const float imageWidth = holder->getVirtualRendererSize().width;
    // Matches the scaling the layout gives the holder's image: a 200 wide image shown 300 wide
    // scales the figure by 1.5.
    if (imageWidth > 0) figure->setScale(holder->getContentSize().width / imageWidth);
    figure->setPosition(holder->getPosition());
    area->addChild(figure, holder->getLocalZOrder() + 1);
    if (wrenkit::ArmatureAnimation* animation = figure->getAnimation()) animation->play("idle");
}

void RegisterState::releaseLineActions() {
    // Goes through the members' addresses so that each one is nulled as well as released, which
    // makes a repeated call harmless.
    for (wren::ActionInterval** grow : {&mankindLine_, &orcLine_}) {
        if (*grow) (*grow)->release();
        *grow = nullptr;
    }
}

void RegisterState::closeState(State_Action action) {
    SoundController::instance()->stop(kBigmapSoundType, 0, kestrel::HashString("bigmap").id());
    releaseLineActions();
    // These point at widgets of the layout and hold no reference, so they are cleared before the
    // base class closes.
    preface_ = nullptr;
    for (wren::ui::Widget*& line : prefaceLines_) line = nullptr;
    BaseAppState::closeState(action);
    if (open_) {
        // Clearing the flag keeps the destructor from removing the listener a second time.
        open_ = false;
        kestrel::Kestrel::removeUserEventListener(this);
    }
}

// Performs one step and stores the number of the next in prefaceStep_. The end of a fade and a
// touch both call it with that number, and whichever comes first moves the preface on. After step
// 3 the stored value is 4, for which nothing happens.
void RegisterState::runPreface(int step) {
    if (!root() || step < 0 || step > kPrefaceSteps) return;
    auto fadeInThenNext = [this](wren::ui::Widget* line, bool next) {
        // With no line there is no fade and no callback, so the next step then waits for a touch.
        if (!line) return;
        line->setVisible(true);
        line->setOpacity(0);
        auto* fade = wren::FadeIn::create(kPrefaceFadeSeconds);
        if (next) {
            // The step is read when the fade ends, not when the sequence is built.
            line->runAction(wren::Sequence::create(fade, wren::CallFunc::create([this]() { runPreface(prefaceStep_); }),
                                                   nullptr));
        } else {
            line->runAction(fade);
        }
    };
    auto settle = [](wren::ui::Widget* line) {
        if (!line) return;
        // Also drops the callback waiting behind the fade, so a step started by touch is not
        // followed by a second one from the old line. The opacity is then forced to full because
        // the fade may have been cut short.
        line->stopAllActions();
        line->setOpacity(255);
    };
    wren::ui::Widget** lines = prefaceLines_;
    switch (step) {
    case 0:
        prefaceStep_ = 1;
        if (preface_) preface_->setVisible(true);
        for (int i = 0; i < kPrefaceSteps; ++i) {
            setLabelOrTitle(lines[i], translatedText(kPrefaceTexts[i]));
            if (lines[i] && i > 0) lines[i]->setVisible(false);
        }
        fadeInThenNext(lines[0], true);
        break;
    case 1:
        prefaceStep_ = 2;
        settle(lines[0]);
        fadeInThenNext(lines[1], true);
        break;
    case 2:
        prefaceStep_ = 3;
        settle(lines[1]);
        // The last line waits for a touch.
        fadeInThenNext(lines[2], false);
        break;
    case 3:
        prefaceStep_ = 4;
        settle(lines[2]);
        for (wren::ui::Widget* line : prefaceLines_) {
            if (line) line->runAction(wren::FadeOut::create(kPrefaceLinesOutSeconds));
        }
        if (preface_) {
            // The callback captures the widget itself, as closeState sets preface_ to null.
            wren::ui::Widget* preface = preface_;
            preface->runAction(wren::Sequence::create(wren::FadeOut::create(kPrefaceFadeSeconds),
                                                      wren::CallFunc::create([preface]() {
                                                          preface->setVisible(false);
                                                          preface->setEnabled(false);
                                                      }),
                                                      nullptr));
        }
        break;
    default: break;
    }
}

void RegisterState::setSidesTouchable(bool touchable) {
    for (const char* area : {"touchLayerMand", "touchLayerOrc"}) {
        if (wren::ui::Widget* widget = find(area)) widget->setTouchEnabled(touchable);
    }
}

void RegisterState::selectSide(int32_t side) {
    // A repeat of the current side returns before anything is stopped or locked, so the running
    // animations go on undisturbed.
    if (!root() || side == selectedSide_ || (side != kMankind && side != kOrc)) return;
    selectedSide_ = side;
    const bool mankind = side == kMankind;
    wren::ui::Widget* topPanel = find("TopPanel");
    if (topPanel) topPanel->stopAllActions();
    // Both sides stay locked while the panel swings; the callback at the end of the swing unlocks
    // them.
    setSidesTouchable(false);

    if (wren::ui::Widget* name = find("textCamp")) {
        name->setVisible(true);
        setLabelOrTitle(name, translatedText(mankind ? "TID_MAN_NAME" : "TID_ORC_NAME"));
        name->setColor(mankind ? kCampMankindColour : kCampOrcColour);
        outlineCampText(name);
    }
    for (const char* cover : {"coverOrc", "coverMand"}) {
        if (wren::ui::Widget* widget = find(cover)) widget->setVisible(false);
    }
    if (wren::ui::Widget* title = find("textTitle")) {
        title->stopAllActions();
        title->setVisible(false);
    }

    // Index 0 is mankind and 1 is orc, here and in the lines array below.
    wren::ui::Widget* flashes[2] = {find("effectSelectMand"), find("effectSelectOrc")};
    for (wren::ui::Widget* flash : flashes) {
        if (flash) flash->stopAllActions();
    }
    wren::ui::Widget* shown = flashes[mankind ? 0 : 1];
    if (flashes[0]) flashes[0]->setVisible(mankind);
    if (flashes[1]) flashes[1]->setVisible(!mankind);
    // Both sides play the same cached animation, the one prepared by buildAnimations.
    wren::Animation* flashAnimation = wren::AnimationCache::getInstance()->getAnimation("selecteffect");
    wren::Sprite* flashSprite = campImageSprite(shown);
    auto hideFlashes = [flashes]() {
        for (wren::ui::Widget* flash : flashes) {
            if (flash) flash->setVisible(false);
        }
    };
    if (shown && flashSprite && flashAnimation) {
        // The flash widgets outlive the run: they are the layout's, which stops its
        // actions when it goes.
        shown->runAction(wren::Sequence::create(wren::DelayTime::create(flashAnimation->getDuration()),
                                                wren::CallFunc::create(hideFlashes), nullptr));
        flashSprite->runAction(wren::Animate::create(flashAnimation));
    } else {
        // Without the animation a flash would stay on screen as a still picture, so both are
        // hidden at once.
        hideFlashes();
    }

    if (topPanel) {
        const float height = wren::Director::getInstance()->getWinSize().height;
        const wren::Vec2 at = topPanel->getPosition();
        // The angle between the vertical and the line from the panel's position to the top left
        // corner of the window, in degrees. With a height of 640 and the panel at (320, 320) it is
        // 45: mankind swings to 55 and settles at 45, orc swings to -55 and settles at -45.
        const float angle = static_cast<float>(std::atan2(at.x, height - at.y) * 180.0 / 3.1415926);
        const float far = mankind ? angle + 10.0f : -10.0f - angle;
        const float rest = mankind ? angle : -angle;
        topPanel->runAction(wren::Sequence::create(
            wren::RotateTo::create(kSwingSeconds, far), wren::RotateTo::create(kSwingBackSeconds, rest),
            wren::CallFunc::create([this, mankind]() {
                // The tag carries the choice to join: kJoinMankindTag for mankind, its negative
                // for orc.
                if (wren::ui::Widget* button = find("JoinButton")) button->setTag(mankind ? kJoinMankindTag : -kJoinMankindTag);
                if (wren::ui::Widget* cover = find(mankind ? "coverOrc" : "coverMand")) cover->setVisible(true);
                setSidesTouchable(true);
            }),
            nullptr));
    }

    // Kept hidden and untouchable until the description has slid in, whose callback turns both
    // back on.
    if (wren::ui::Widget* button = find("JoinButton")) {
        button->setVisible(false);
        button->setTouchEnabled(false);
    }
    if (wren::ui::Widget* panel = find("contentPanel")) {
        panel->setVisible(true);
        if (wren::ui::Widget* content = wren::ui::findWidgetByName(panel, "content")) {
            const wren::Size size = panel->getContentSize();
            content->stopAllActions();
            content->setVisible(true);
            setLabelOrTitle(content, translatedText(mankind ? "TID_CHOSE_MANKIND_TIPS_CAMP" : "TID_CHOSE_ORC_TIPS_CAMP"));
            // Starts one panel height below its resting place: in a 400 by 200 panel the text
            // moves from (200, -200) to (200, 0).
            content->setPosition(wren::Vec2(size.width * 0.5f, -size.height));
            content->runAction(wren::Sequence::create(
                wren::MoveTo::create(kDescriptionSeconds, wren::Vec2(size.width * 0.5f, 0.0f)),
                wren::CallFunc::create([this]() {
                    if (wren::ui::Widget* button = find("JoinButton")) {
                        button->setVisible(true);
                        button->setTouchEnabled(true);
                    }
                }),
                nullptr));
        }
    }

    wren::ui::Widget* lines[2] = {find("fireMand_line"), find("fireOrc_line")};
    for (wren::ui::Widget* line : lines) {
        // The growing action is one reused object per side, so an earlier run has to be stopped
        // before it is started again.
        if (line) line->stopAllActions();
    }
    if (wren::ui::Widget* other = lines[mankind ? 1 : 0]) other->setVisible(false);
    wren::ActionInterval* grow = mankind ? mankindLine_ : orcLine_;
    if (wren::ui::Widget* line = lines[mankind ? 0 : 1]) {
        // The action grows from the current scale, so the width is reset to zero each time.
        line->setScaleX(0.0f);
        if (grow) line->runAction(grow);
        line->setVisible(true);
    }
}

void RegisterState::join() {
    wren::ui::Widget* button = find("JoinButton");
    // Reads the side from the button's tag rather than from selectedSide_, which changes as soon
    // as a side is touched.
    const int32_t tag = button ? button->getTag() : 0;
    std::string message;
    if (tag == -kJoinMankindTag) {
        chosenCamp_ = kOrc;
        message = translatedText("TID_CHOSE_NOMAM_CAMP");
    } else if (tag == kJoinMankindTag) {
        chosenCamp_ = kMankind;
        message = translatedText("TID_CHOSE_MAN_CAMP");
    }
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(XMessageBox::kOkCancel, translatedText("TID_YOU_CHOSE"), message, this, &RegisterState::onConfirm);
    }
    // The sides stay locked while the question is open; onConfirm unlocks them when the answer is
    // not OK.
    setSidesTouchable(false);
}

void RegisterState::onConfirm(int32_t result) {
    if (result != XMessageBox::kResultOk) {
        setSidesTouchable(true);
        return;
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // The lookup comes before the argument is pushed, so a missing function leaves with nothing
    // pushed.
    if (!scripts.getFunction("LuaEntry.chooseCamp")) return;
    scripts.pushInt(chosenCamp_);
    // One argument, matching the single pushInt above, and no results.
    scripts.call(1, 0);
    scripts.endCall();
}
