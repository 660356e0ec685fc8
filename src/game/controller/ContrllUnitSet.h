#pragma once

#include <cstdint>
#include <vector>

#include "src/world/GameObjectWatcher.h"

namespace wren::ui {
class Widget;
}

class BuildingPopWindow;
class GameObject;
class IDatabaseObject;

// The operation bar's buttons as units: each button with its operation and the
// window it opens, laid out in a centred row that slides in from below one after
// another, and what a tap on one does: open its window, else run its operation. The
// building windows themselves register under their ids. A building that goes is let
// go. Main thread only.
class ContrllUnitSet : public GameObjectWatcher {
public:
    struct Unit {
        wren::ui::Widget* button = nullptr;
        BuildingPopWindow* window = nullptr;
        int32_t operation = 0;
    };
    static constexpr float kSlideSeconds = 0.18f;
    static constexpr float kStepSeconds = 0.05f;

    ContrllUnitSet();
    ~ContrllUnitSet();
    ContrllUnitSet(const ContrllUnitSet&) = delete;
    ContrllUnitSet& operator=(const ContrllUnitSet&) = delete;

    void addUnit(wren::ui::Widget* button, int32_t operation, BuildingPopWindow* window);
    // Room for `count` buttons in the row about to be shown.
    void beginLayout(int32_t count);
    // The button next in the row, sliding in; a widget of no unit is ignored.
    void showUnit(GameObject* object, const IDatabaseObject* record, wren::ui::Widget* button, int32_t operation);
    // Closes the shown units' windows and forgets the row.
    void closeWindows();
    void onButtonClicked(wren::ui::Widget* clicked);
    void hideAllButtons();
    // Each shown button moves below its place and fades out, 0.05 s apart.
    void animateButtonsOut();
    // Every unit forgotten (the bar's layout goes).
    void clearUnits();

    const std::vector<Unit>& units() const { return units_; }
    const std::vector<size_t>& visibleUnits() const { return visible_; }
    GameObject* object() const { return object_; }

    void onGameObjectGone(GameObject* object) override;

private:
    // True when the tap was handled in a way that dismisses the buttons.
    bool onClicked(const Unit& unit, wren::ui::Widget* clicked);

    GameObject* object_ = nullptr;
    const IDatabaseObject* record_ = nullptr;
    int32_t buttonCount_ = 0;
    std::vector<size_t> visible_;
    std::vector<Unit> units_;
};
