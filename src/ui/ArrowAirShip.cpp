/*
 * Turns air ship positions reported by the route controller into arrows at the window's edge. Each
 * report is projected to screen coordinates, divided by the view's scale and passed to place,
 * which either hides the ship's arrow or turns and moves it. A ship's index is also its slot in
 * arrows_, which grows on demand and is reused until destruction; the template itself serves as
 * slot 0.
 */
#include "src/ui/ArrowAirShip.h"

#include <cmath>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/game/controller/GameController.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Widget.h"

namespace {

constexpr float kTurnSeconds = 0.1f;

}  // namespace

ArrowAirShip::ArrowAirShip(wren::ui::Widget* arrowTemplate) : template_(arrowTemplate) {
    if (template_) {
        template_->retain();
        template_->setVisible(false);
    }
    GameController::instance().routeController().setArrowListener(this);
}

ArrowAirShip::~ArrowAirShip() {
    RouteController& routes = GameController::instance().routeController();
    // Unregister before any release, so that no report reaches arrows that are already let go.
    routes.setArrowListener(nullptr);
    for (wren::ui::Widget* arrow : arrows_) arrow->release();
    if (template_) template_->release();
}

void ArrowAirShip::addArrow(wren::ui::Widget* container) {
    // Balanced by the destructor's loop. The template in slot 0 is thus held twice and released
    // twice.
    container->retain();
    arrows_.push_back(container);
    if (auto* image = container->getChildByName("arrow")) {
        const wren::Size& size = container->getContentSize();
        image->setPosition(wren::Vec2(size.width / 2, size.height / 2));
        image->setAnchorPoint(wren::Vec2(0.5f, 0.5f));
    }
}

void ArrowAirShip::onAirShipPosition(int32_t index, const kestrel::Vector2F& point) {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    wren::Director* director = wren::Director::getInstance();
    if (!scene || !director) return;
    kestrel::Vector2F screen;
    scene->toScreen(point, screen);
    float sx = 1.0f, sy = 1.0f;
    if (wren::GLView* view = director->getOpenGLView()) {
        // A scale of 0 or less counts as 1, which keeps the division below valid. With a scale of
        // 2, screen x 500 becomes 250.
        sx = view->getScaleX() > 0 ? view->getScaleX() : 1.0f;
        sy = view->getScaleY() > 0 ? view->getScaleY() : 1.0f;
    }
    const wren::Size& window = director->getWinSize();
    place(index, wren::Vec2(screen.x / sx, screen.y / sy), point, wren::Vec2(window.width, window.height));
}

void ArrowAirShip::place(int32_t index, const wren::Vec2& s, const kestrel::Vector2F& scene, const wren::Vec2& window) {
    if (index < 0 || !template_) return;
    const float w = window.x, h = window.y;
    // In a window 1000 wide, a ship counts as off below x -100 or above 1100; between them its
    // arrow is hidden.
    const bool off = s.x < -kMargin * w || s.x > (1 + kMargin) * w || s.y < -kMargin * h || s.y > (1 + kMargin) * h;
    if (!off) {
        onAirShipGone(index);
        return;
    }
    if (arrows_.empty()) {
        template_->setVisible(true);
        addArrow(template_);
    }
    // Three to start with; a further ship gets an arrow of its own.
    while (arrows_.size() < 3 || arrows_.size() <= size_t(index)) {
        // Index 5 on an empty list ends with six arrows, so the slot lookup below stays in range.
        wren::ui::Widget* clone = template_->clone();
        if (!clone) return;
        if (wren::Node* parent = template_->getParent()) parent->addChild(clone);
        clone->setVisible(false);
        addArrow(clone);
    }
    wren::ui::Widget* container = arrows_[size_t(index)];
    container->setVisible(true);
    const float angle = angleOf(scene);
    if (wren::Node* image = container->getChildByName("arrow")) {
        // Ends a turn still running from the previous report, which would otherwise compete with
        // the new one.
        image->stopAllActions();
        image->runAction(wren::RotateTo::create(kTurnSeconds, angle));
    }
    wren::Vec2 at = edgePoint(s, window);
    const wren::Size& size = container->getContentSize();
    if (at.y > 0.9f * h) {
        at.y -= size.height;
    } else if (at.y < 0.1f * h) {
        at.y += size.height;
    } else if (angle <= 90.0f || angle >= 270.0f) {
        at.x += size.width;
    } else {
        at.x -= size.width;
    }
    container->setPosition(at);
}

wren::Vec2 ArrowAirShip::edgePoint(const wren::Vec2& s, const wren::Vec2& window) {
    const float w = window.x, h = window.y;
    const float cx = w / 2, cy = h / 2;
    // In a 1000 by 800 window, (900, -400) gives 500 + 400 * (-400 / -800), so the result is (700,
    // 0).
    if (s.y < 0) return wren::Vec2(cx + (s.x - cx) * (0 - cy) / (s.y - cy), 0);
    if (s.y > h) return wren::Vec2(cx + (s.x - cx) * (h - cy) / (s.y - cy), h);
    // Here y is within the window, so x must lie outside it, as place ensures; x at the centre
    // would divide by zero.
    const float ex = s.x > w ? w : 0;
    return wren::Vec2(ex, cy + (s.y - cy) * (ex - cx) / (s.x - cx));
}

float ArrowAirShip::angleOf(const kestrel::Vector2F& p) {
    // Straight up or down when x is 0 (and 0 at the origin itself).
    const double ratio = p.x != 0 ? std::fabs(double(p.y) / double(p.x)) : (p.y != 0 ? HUGE_VAL : 0.0);
    const float a = static_cast<float>(std::atan(ratio) * 180.0 / M_PI);
    // Points (1, 1), (1, -1), (-1, -1) and (-1, 1) all have a = 45 and give 135, 225, 315 and 45.
    if (p.x > 0 && p.y > 0) return 180.0f - a;
    if (p.x > 0 && p.y < 0) return 180.0f + a;
    if (p.x < 0 && p.y < 0) return 360.0f - a;
    return a;
}

void ArrowAirShip::onAirShipGone(int32_t index) {
    if (index >= 0 && size_t(index) < arrows_.size()) arrows_[size_t(index)]->setVisible(false);
}

void ArrowAirShip::hideAll() {
    for (wren::ui::Widget* arrow : arrows_) arrow->setVisible(false);
}
