/*
 * Loads a screen's widget tree from its layout file, slides it in or out and lets it go. openState
 * keeps a reference in root_ but gives the tree no parent; the caller adds root() to the scene, as
 * GameScene::onTimer does. With a tree up, a close reaches finishClose at once or as the last step
 * of the slide out. The reference is given back in releaseLayout, which reopening and destroying a
 * screen also go through.
 */
#include "src/state/shell/BaseAppState.h"

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "src/app/AppGame.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/layout-readers/ActionManagerEx.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/Layout.h"

namespace {

constexpr const char* kStateLogTag = "state";

float windowHeight() { return wren::Director::getInstance()->getWinSize().height; }

}  // namespace

BaseAppState::BaseAppState(AppGame* owner, const char* name, const std::string& layoutFile)
    : owner_(owner), name_(name), layoutFile_(layoutFile) {}

// The scripts may hold a screen they were handed: a late call on it is a script error.
BaseAppState::~BaseAppState() {
    releaseLayout();
    kestrel::forgetScriptOwnership(this);
}

bool BaseAppState::openState(State_Action action) {
    // A tree still held (a slide out not finished) goes before the new one comes.
    releaseLayout();
    const std::string path = (owner_ ? owner_->layoutFolder() : std::string()) + layoutFile_;
    wren::ui::Widget* widget = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(path.c_str());
    auto* root = dynamic_cast<wren::ui::Layout*>(widget);
    if (!root) {
        // Screens find their widgets under the root; without one the state cannot open.
        kestrel::Logger::instance()->error(kStateLogTag, "%s: the layout '%s' %s", name_.c_str(), path.c_str(),
                                           widget ? "has no layout at its top" : "does not load");
        // root_ is null here, so releaseLayout would skip this: timelines that loading may have
        // registered under the file's name have to go now.
        wrenkit::ActionManagerEx::getInstance()->releaseActions(layoutFile_);
        return false;
    }
    root_ = root;
    root_->retain();
    root_->setVisible(true);
    root_->setEnabled(true);
    root_->stopAllActions();
    if (action == STATE_ACTION_SLIDE_IN) {
        // The layout's own position is the slide's goal and must be read before the tree is moved.
        // In a window 640 high the tree starts at y 840 and keeps its x.
        const wren::Vec2 position = root_->getPosition();
        root_->setPositionY(windowHeight() + kSlideDistance);
        root_->runAction(wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideSeconds, position)));
    }
    active_ = true;
    return true;
}

void BaseAppState::closeState(State_Action action) {
    // Cuts off a slide still running, along with its finishClose call, so a second slide out
    // starts anew from where the tree stands.
    if (root_) root_->stopAllActions();
    if (action == STATE_ACTION_NONE) {
        finishClose();
    } else if (action == STATE_ACTION_SLIDE_OUT) {
        // With nothing to slide, no finishClose will follow, so the flag is cleared here.
        if (!root_) {
            active_ = false;
            return;
        }
        root_->setVisible(true);
        const wren::Vec2 out(root_->getPositionX(), windowHeight() + kSlideDistance);
        // The call holds this state until it has run.
        root_->runAction(wren::Sequence::create(
            wren::EaseExponentialIn::create(wren::MoveTo::create(kSlideSeconds, out)),
            wren::CallFunc::create(this, static_cast<wren::SEL_CallFunc>(&BaseAppState::finishClose)), nullptr));
    }
}

void BaseAppState::finishClose() {
    if (root_) {
        root_->setVisible(false);
        root_->setEnabled(false);
    }
    active_ = false;
    releaseLayout();
}

void BaseAppState::releaseLayout() {
    if (root_) {
        // root_ is cleared first, so code run by the removal sees no tree and a nested call does
        // nothing. The reference held here keeps the tree valid until it is off its parent.
        wren::ui::Layout* root = root_;
        root_ = nullptr;
        root->removeFromParent();
        root->release();
        // The layout's timelines are bound to the tree that goes now.
        wrenkit::ActionManagerEx::getInstance()->releaseActions(layoutFile_);
    }
    active_ = false;
}

void BaseAppState::showLayout() {
    if (root_) root_->setVisible(true);
}

void BaseAppState::hideLayout() {
    if (root_) root_->setVisible(false);
}

void BaseAppState::setRootTouchEnabled(bool enabled) {
    if (root_) root_->setTouchEnabled(enabled);
}

// Swaps the shader of the widget's own renderer; its child widgets keep theirs.
void BaseAppState::grayWidget(wren::ui::Widget* widget) {
    if (!widget || !widget->getVirtualRenderer()) return;
    widget->getVirtualRenderer()->setGLProgramState(
        wren::GLProgramState::getOrCreateWithGLProgramName(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY));
}

void BaseAppState::normalWidget(wren::ui::Widget* widget) {
    if (!widget || !widget->getVirtualRenderer()) return;
    widget->getVirtualRenderer()->setGLProgramState(
        wren::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
}

wren::Rect BaseAppState::cropToAspect(const wren::Rect& rect, float aspect) {
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Too wide: 1000x600 at aspect 1.5 keeps 900x600, moved 50 along x. Too tall: at aspect 2 it
    // keeps 1000x500, moved 50 along y. The last return is left for rounding or NaN. The aspect
    // must be above 0.
    if (aspect * h <= w) return wren::Rect(rect.origin.x + (w - aspect * h) / 2.0f, rect.origin.y, aspect * h, h);
    if (w / aspect <= h) return wren::Rect(rect.origin.x, rect.origin.y + (h - w / aspect) / 2.0f, w, w / aspect);
    return rect;
}

void BaseAppState::fitBackground(wren::ui::Widget* widget) {
    auto* sprite = widget ? dynamic_cast<wren::Sprite*>(widget->getVirtualRenderer()) : nullptr;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!sprite || !view) return;
    const wren::Size frame = view->getFrameSize();
    // Both sides must be positive: the height divides below, and cropToAspect needs an aspect
    // above 0.
    if (frame.width <= 0.0f || frame.height <= 0.0f) return;
    // Works on the sprite's current rect, so a second call crops what the first one left.
    sprite->setTextureRect(cropToAspect(sprite->getTextureRect(), frame.width / frame.height));
}
