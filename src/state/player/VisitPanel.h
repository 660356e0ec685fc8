#pragma once

#include <cstdint>

class AppGame;

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// What the base view and the remains screen share: both lay the same panel over a base
// in the scene and leave it the same way.
namespace visitpanel {

// A store's fill in the panel: "magicspring" into "Label_Magic_Spring",
// "Label_Cur_Spring_Num" and "ProgressBar_Spring", "crystal" into "Label_Crystal",
// "Label_Cur_Num" and "ProgressBar_Cry"; other types are not shown. A capacity of 0
// or less than the amount shows a full bar.
void showStore(wren::ui::Widget* panel, uint32_t type, uint32_t amount, uint32_t capacity);
// The popups that do not stay over a visited base.
void closeSidePopups(AppGame* app);
// Back from the visit, once the curtain is closed: to the world map when the visit
// began there ("BigMapMgr.getPreMode" not 0), else home.
void leaveVisit();

}  // namespace visitpanel
