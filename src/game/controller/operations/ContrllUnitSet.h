#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/world/objects/GameObjectWatcher.h"

namespace wren::ui {
class Widget;
}

class BuildingPopWindow;
class GameObject;
class IDatabaseObject;

// One operation button of the bar: the button, the window it opens (none: the
// operation runs at once) and its operation (0 for a name the table lacks).
struct IContrllUnit {
    wren::ui::Widget* button = nullptr;
    BuildingPopWindow* window = nullptr;
    int32_t operation = 0;

    // A tap on `clicked` while the bar shows `object`: on this button, opens its window
    // or runs its operation; on another widget, reaches this unit's window when it is
    // open. True when the tap was handled in a way that dismisses the bar's buttons.
    bool onClicked(wren::ui::Widget* clicked, GameObject* object, const IDatabaseObject* record) const;
};

// The operation bar's buttons as units: each button with its operation and the
// window it opens, laid out in a centred row that slides in from below one after
// another, and what a tap on one does. It makes the building windows, which register
// under their ids (BuildingPopWindow::findWindow). A building that goes is let go.
// Main thread only.
class ContrllUnitSet final : public GameObjectWatcher {
public:
    static constexpr float kSlideSeconds = 0.18f;
    static constexpr float kStepSeconds = 0.05f;

    // The building windows made.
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
    // Makes each building window that is not registered (again after the windows went
    // with an earlier layout).
    static void createWindows();

    const std::vector<IContrllUnit>& units() const { return units_; }
    const std::vector<size_t>& visibleUnits() const { return visible_; }
    GameObject* object() const { return object_; }

    void onGameObjectGone(GameObject* object) override;

private:
    GameObject* object_ = nullptr;
    const IDatabaseObject* record_ = nullptr;
    int32_t buttonCount_ = 0;
    std::vector<size_t> visible_;
    std::vector<IContrllUnit> units_;
};
