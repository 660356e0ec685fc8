/*
 * Opens the popup, fills its texts from the scripts and layout, and sets the energy icon moving.
 * openState loads the layout's pictures, wires the button, looks up the icon and then calls
 * startAnimation, which reads the icon's position, so the lookup has to come first. A touch on the
 * button runs the script purchase and then closes the popup, which drops the icon pointer again.
 */
#include "src/state/shop/PowState.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/actions/Animate.h"
#include "wren/actions/ActionInterval.h"
#include "wren/base/Vector.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/text/Label.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

PowState::PowState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

bool PowState::openState(State_Action action) {
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (!BaseAppState::openState(action)) return false;
    wren::ui::Layout* top = root();
    wren::ui::Widget* sure = wren::ui::findWidgetByName(top, "bt_sure");
    if (sure) {
        sure->setTouchEnabled(true);
        sure->addTouchEventListener([this](wren::Ref*, wren::ui::Widget::TouchEventType type) {
            if (type != wren::ui::Widget::TouchEventType::ENDED) return;
            // Keeps this state alive until the handler returns, because the script call below may
            // itself close the popup.
            screen::Held held(this);
            callScriptFunction("Buy.ReceviePow");
            // The script may have closed the popup already, so a second close is skipped.
            if (isActive()) closeState(STATE_ACTION_NONE);
        });
    }
    energyIcon_ = wren::ui::findWidgetByName(top, "energyIco");
    if (wren::ui::Widget* header = wren::ui::findWidgetByName(top, "text")) {
        screen::setText(header, screen::text("TID_CONGRATULATIONS"));
        header->setColor(wren::Color3B(255, 255, 255));
        if (auto* label = dynamic_cast<wren::ui::Text*>(header)) {
            if (auto* renderer = dynamic_cast<wren::Label*>(label->getVirtualRenderer())) {
                renderer->setTextColor(wren::Color4B(255, 255, 0, 255));
            }
            label->enableOutline(wren::Color4B(255, 0, 0, 255), 3);
        }
    }
    int32_t energy = 0;
    callScriptForInt("Energy.getEveryMax", energy);
    screen::setText(wren::ui::findWidgetByName(top, "energyBar_text"), screen::format("TID_STRENGTH", {energy}));
    screen::setText(sure, screen::text("TID_BTN_OK"));
    startAnimation();
    return true;
}

void PowState::closeState(State_Action action) {
    // Cleared before the base class closes the layout, so energyIcon() returns null from here
    // until openState finds the widget again.
    energyIcon_ = nullptr;
    BaseAppState::closeState(action);
}

void PowState::startAnimation() {
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kEnergySheet);
    wren::Vector<wren::SpriteFrame*> list;
    for (int i = 0; i < kFrames; ++i) {
        char name[16];
        // Gives the frame names "0.png" to "5.png"; a frame that isn't found is left out, which
        // makes the loop shorter.
        std::snprintf(name, sizeof name, "%d.png", i);
        if (wren::SpriteFrame* frame = frames->getSpriteFrameByName(name)) list.pushBack(frame);
    }
    // At 0.1 seconds a frame, six frames make a loop of 0.6 seconds.
    wren::Animation* animation = wren::Animation::createWithSpriteFrames(list, 0.1f, 1);
    wren::AnimationCache::getInstance()->addAnimation(animation, kAnimationName);
    if (!root() || list.empty()) return;
    // Without the icon the sprites sit at the root's origin.
    const wren::Vec2 at = energyIcon_ ? energyIcon_->getPosition() : wren::Vec2();
    for (int i = 0; i < kSprites; ++i) {
        wren::Sprite* sprite = wren::Sprite::create();
        sprite->setScale(2.0f);
        root()->addChild(sprite);
        sprite->setPosition(at);
        sprite->runAction(wren::RepeatForever::create(
            wren::Animate::create(wren::AnimationCache::getInstance()->getAnimation(kAnimationName))));
    }
}
