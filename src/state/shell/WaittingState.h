#pragma once

#include <cstdint>

#include "wren/actions/ActionInstant.h"
#include "wren/base/Ref.h"

namespace wren::ui {
class Widget;
}

// The transition curtain shown while the game changes between the home base, the
// world map and the battles and waits for the server's data: four doors slide
// together over the screen, a sword and a hammer swing in over a shield, and once the
// data has come the tools swing out and the doors slide apart again. While closed it
// calls the caller's member or, for the fixed types, switches the screen itself.
//
// One for the process, standing on the game scene above everything but the tip lines
// and the prompt's dialog (kZOrder); not a screen state.
class WaittingState : public wren::Ref {
public:
    static constexpr int kZOrder = 100000;
    static constexpr const char* kLayoutFile = "WaittingState.ejson";
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kDoorPauseSeconds = 0.2f;
    static constexpr float kShieldPauseSeconds = 0.15f;
    // Modes.
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kClosing = 2;

    static WaittingState* instance();
    // Lets the curtain go (the application's shutdown).
    static void purge();

    ~WaittingState() override;

    // Shows the curtain and starts closing it. Types: 1 home building then "WarState",
    // 2 "DefendState", 4 "WarState", 7 nothing, 8 the town map's data (each with the
    // tools); 3, 5, 6 and 9 without the tools, only the call. The target is held until
    // the curtain goes. A curtain already up goes first; data already come (notifyLoaded
    // before the show) stays come, so the curtain opens once it has closed.
    void show(int32_t type, wren::Ref* target = nullptr, wren::SEL_CallFunc callback = nullptr);
    // The awaited data has come; the caller then asks the curtain to open
    // (runWeaponAction or runDoorAction with kOpening).
    void notifyLoaded() { dataReady_ = true; }
    void runDoorAction(int32_t mode);
    void runWeaponAction(int32_t mode);
    bool isShown() const { return layout_ != nullptr; }
    void hide();

    int32_t type() const { return type_; }
    int32_t mode() const { return mode_; }
    bool isClosed() const { return closed_; }
    bool isDataReady() const { return dataReady_; }
    wren::ui::Widget* layout() const { return layout_; }

private:
    WaittingState() = default;

    static bool withoutTools(int32_t type) { return type == 3 || type == 5 || type == 6 || type == 9; }
    static bool hasTypeAction(int32_t type) { return type == 1 || type == 2 || type == 4 || type == 8; }
    wren::ui::Widget* find(const char* name) const;
    void doorsFinished();
    void toolsFinished();
    void shieldFinished();
    void runTypeAction();
    void setCallback(wren::Ref* target, wren::SEL_CallFunc callback);
    // Runs the caller's member, holding both.
    void callBack();

    bool dataReady_ = false;
    bool closed_ = false;
    wren::ui::Widget* layout_ = nullptr;
    wren::Ref* target_ = nullptr;
    wren::SEL_CallFunc callback_ = nullptr;
    int32_t type_ = 0;
    int32_t mode_ = 0;
    // The mode the tools and the shield were last moved in.
    int32_t weaponMode_ = 0;
};
