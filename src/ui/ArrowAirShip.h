#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"
#include "src/game/controller/routes/RouteController.h"
#include "wren/math/Vec2.h"

namespace wren::ui {
class Widget;
}

// One arrow per air ship on the edge of the screen, pointing toward the ship while it
// is well outside the view, hidden when it comes into view or is gone. The battle and
// replay screens make one from their layout's "arrow_airship" container (whose child
// "arrow" is the arrow image); the route controller tells it where the ships are.
class ArrowAirShip final : public ArrowAirShipListener {
public:
    // How far beyond the window a ship may be before its arrow shows.
    static constexpr float kMargin = 0.1f;

    // Hides the template and registers with the game's route controller.
    explicit ArrowAirShip(wren::ui::Widget* arrowTemplate);
    ~ArrowAirShip();
    ArrowAirShip(const ArrowAirShip&) = delete;
    ArrowAirShip& operator=(const ArrowAirShip&) = delete;

    void onAirShipPosition(int32_t index, const kestrel::Vector2F& point) override;
    void onAirShipGone(int32_t index) override;
    void hideAll();

    // The arrow of the ship at `screen` (window points) in a window of that size;
    // `scene` is the ship's scene point, which the arrow's angle is taken from.
    void place(int32_t index, const wren::Vec2& screen, const kestrel::Vector2F& scene, const wren::Vec2& window);

    // Where the line from the window's centre toward the point meets its edge.
    static wren::Vec2 edgePoint(const wren::Vec2& screen, const wren::Vec2& window);
    // The arrow's angle in degrees for a ship at that scene point.
    static float angleOf(const kestrel::Vector2F& scene);

    size_t arrowCount() const { return arrows_.size(); }
    wren::ui::Widget* arrow(size_t index) const { return index < arrows_.size() ? arrows_[index] : nullptr; }

private:
    void addArrow(wren::ui::Widget* container);

    wren::ui::Widget* template_ = nullptr;
    // Held: the layout may let them go before the screen lets this go.
    std::vector<wren::ui::Widget*> arrows_;
};
