#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "src/ui/KeyBackController.h"
#include "src/world/objects/GameObjectWatcher.h"
#include "wren/base/Ref.h"
#include "wren/math/Vec2.h"
#include "wren/ui/Widget.h"

class GameObject;
class IDatabaseObject;

// The base of the building windows: panels of the operation bar's layout that slide
// down over the scene when a button opens them. Each window registers under its id
// (the first of an id stays), remembers the building it was opened for, takes part
// in the back-key stack, and closes or goes back to a parent window from its close
// (tag -1) and back (tag -2) buttons. A building that goes is let go. Main thread only.
class BuildingPopWindow : public wren::Ref, public KeyBackListener, public GameObjectWatcher {
public:
    using TouchCallback = wren::ui::Widget::ccWidgetTouchCallback;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kSlideDistance = 200.0f;

    explicit BuildingPopWindow(int32_t windowId);
    ~BuildingPopWindow() override;

    static BuildingPopWindow* findWindow(int32_t windowId);
    // Every registered window let go, the registry emptied.
    static void destroyAll();
    // The first widget of that name under the root, the root included.
    static wren::ui::Widget* seekWidget(wren::ui::Widget* root, const std::string& name);

    // On the back-key stack (once), with the building and its record.
    virtual void open(GameObject* building, const IDatabaseObject* record);
    virtual void close() = 0;
    virtual void setShown(bool shown) = 0;
    // -2 goes back to the parent, -1 closes and selects the building again; false,
    // changing nothing, for any other sender.
    virtual bool onCloseTouched(wren::Ref* sender);
    // Once, when the bar loads its buttons: the bar's layout and its touch callback.
    virtual void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) = 0;
    virtual void setTouchEnabled(bool enabled);
    void onKeyBack() override { close(); }
    // The information window (id 1) for one unit type as this window's child: a
    // stand-in object of the record's class at level 0, the child at its rest position
    // without sliding, in place of this window. Nothing without the information window.
    void openUnitInfo(uint32_t typeId, const IDatabaseObject* record);

    void setOperation(int32_t code) { operation_ = code; }
    int32_t operation() const { return operation_; }
    int32_t windowId() const { return windowId_; }
    // The window holds its panel: the bar may load a new layout while it lives.
    void setPanel(wren::ui::Widget* panel);
    wren::ui::Widget* panel() const { return panel_; }
    wren::ui::Widget* seekWidget(const std::string& name) const { return seekWidget(panel_, name); }
    // The panel's "back" button shows exactly while a parent is set.
    void setParentWindow(BuildingPopWindow* parent);
    BuildingPopWindow* parentWindow() const { return parent_; }
    // Opens again for the building it shows.
    void reopen();
    // 1 slides in from above the window, 2 slides out and hides; either way the open
    // side screens' panels make room.
    void playSlideAction(int32_t kind);
    // The side panels of the defence schedule and the battle log, when those screens
    // are open, slid out of the way (true) or back.
    static void setSidePanelsHidden(bool hidden);
    void setRestPosition(const wren::Vec2& position) { restPosition_ = position; }
    const wren::Vec2& restPosition() const { return restPosition_; }
    GameObject* building() const { return building_; }
    const IDatabaseObject* record() const { return record_; }

    void onGameObjectGone(GameObject* object) override;

private:
    int32_t operation_ = 0;
    int32_t windowId_;
    wren::ui::Widget* panel_ = nullptr;
    wren::Vec2 restPosition_;
    BuildingPopWindow* parent_ = nullptr;
    GameObject* building_ = nullptr;
    const IDatabaseObject* record_ = nullptr;
};
