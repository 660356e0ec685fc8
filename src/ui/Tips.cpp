#include "src/ui/Tips.h"

#include <algorithm>

#include "Kestrel/src/script/LuaSupport.h"
#include "src/app/AppGame.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/Text.h"

namespace {

Tips* s_tips = nullptr;
// Whether s_tips holds a reference of its own: until a scene takes the tips.
bool s_tipsOwned = false;

wren::Size tipsWindowSize() { return wren::Director::getInstance()->getWinSize(); }

}  // namespace

const wren::Color3B Tips::kImportantColour{255, 102, 0};
const wren::Color3B Tips::kPlainColour{0, 255, 0};

Tips* Tips::instance() {
    // Tips that no scene took (the UI configuration read before the scene, in a run
    // that ended there) are bound to that run's director, whose scheduler and actions
    // no longer run: the next run makes its own, with their configuration.
    if (s_tips && !s_tips->getParent() &&
        s_tips->getActionManager() != wren::Director::getInstance()->getActionManager()) {
        Tips* stale = s_tips;
        const bool owned = s_tipsOwned;
        s_tips = nullptr;
        Tips* fresh = instance();
        fresh->setConfig(stale->colour_, stale->maxLines_, stale->opacity_);
        // Tips a scene took and let go are held only by what still runs on them (a
        // line's last call, waiting in the old run's pool): they go with it.
        if (owned) stale->release();
    }
    if (!s_tips) {
        auto* tips = new Tips();
        tips->init();
        const wren::Size window = tipsWindowSize();
        tips->setPosition(window.width / 2.0f, window.height / 2.0f);
        s_tips = tips;
        s_tipsOwned = true;
    }
    return s_tips;
}

void Tips::giveToScene(wren::Node* scene, int zOrder) {
    Tips* tips = instance();
    if (!scene || tips->getParent()) return;
    scene->addChild(tips, zOrder);
    if (s_tipsOwned) {
        s_tipsOwned = false;
        tips->release();
    }
}

Tips::~Tips() {
    if (s_tips == this) {
        s_tips = nullptr;
        s_tipsOwned = false;
    }
    // The scene that took the tips frees them; the scripts' "tips" may outlive it.
    kestrel::forgetScriptOwnership(this);
}

void Tips::setConfig(const wren::Color3B& colour, int maxLines, int opacity) {
    colour_ = colour;
    // The reuse of the oldest line needs a line to take.
    maxLines_ = std::max(1, maxLines);
    opacity_ = opacity;
}

void Tips::addTips(const char* text, bool important) {
    if (!text) text = "";
    colour_ = important ? kImportantColour : kPlainColour;
    wren::ui::Text* line = nullptr;
    if (shown_ < maxLines_) {
        ++shown_;
        const int fontSize = static_cast<int>(static_cast<float>(kFontSize) * AppGame::instance()->uiScale());
        line = wren::ui::Text::create(text, kFontFile, fontSize);
        if (!measured_) {
            line->setString(kMeasureText);
            lineSize_ = wren::Size(tipsWindowSize().width * kWidthShare, line->getContentSize().height);
            measured_ = true;
            line->setString(text);
        }
        fitWidth(line, text);
        line->setTextHorizontalAlignment(wren::TextHAlignment::CENTER);
        line->enableShadow(wren::Color4B(0, 0, 0, 255), wren::Size(2.0f, -2.0f), 0);
        startLife(line);
        lines_.push_back(line);
        addChild(line);
    } else {
        line = lines_.front();
        if (!line->isIgnoreContentAdaptWithSize()) {
            // A long tip had enlarged it: back to one standard line.
            line->ignoreContentAdaptWithSize(true);
            line->setSize(lineSize_);
            line->setTextAreaSize(lineSize_);
        }
        line->setString(text);
        fitWidth(line, text);
        line->stopAllActions();
        startLife(line);
        std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
    }
    layoutLines();
}

void Tips::fitWidth(wren::ui::Text* line, const char* text) {
    if (line->getContentSize().width <= tipsWindowSize().width * kWidthShare) return;
    const wren::Size tall(lineSize_.width, lineSize_.height * kTallLines);
    line->ignoreContentAdaptWithSize(false);
    line->setSize(tall);
    line->setTextAreaSize(tall);
    line->setString(text);
}

void Tips::startLife(wren::ui::Text* line) {
    line->setOpacity(static_cast<uint8_t>(std::clamp(opacity_, 0, 255)));
    line->setColor(colour_);
    // The call holds the widget until it has run.
    line->runAction(wren::Sequence::create(
        wren::DelayTime::create(kStaySeconds), wren::FadeTo::create(kFadeSeconds, 0),
        wren::CallFunc::create(this, static_cast<wren::SEL_CallFunc>(&Tips::removeOldestLine)), nullptr));
}

void Tips::letGo() {
    for (wren::ui::Text* line : lines_) {
        line->stopAllActions();
        // Each line's end takes the oldest, as at the end of a whole life: they all end
        // together.
        line->runAction(wren::Sequence::create(
            wren::FadeTo::create(kQuickFadeSeconds, 0),
            wren::CallFunc::create(this, static_cast<wren::SEL_CallFunc>(&Tips::removeOldestLine)), nullptr));
    }
}

void Tips::layoutLines() {
    float y = tipsWindowSize().height * kBaseShare;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        y += (*it)->getContentSize().height * kLineSpacing;
        (*it)->setPosition(wren::Vec2(0.0f, y));
    }
}

void Tips::removeOldestLine() {
    if (lines_.empty()) return;
    --shown_;
    wren::ui::Text* oldest = lines_.front();
    lines_.erase(lines_.begin());
    removeChild(oldest, true);
}
