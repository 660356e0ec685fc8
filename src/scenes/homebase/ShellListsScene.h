#pragma once

#include <cstdint>
#include <memory>

#include "src/scenes/homebase/BaseScene.h"
#include "src/ui/TroopTableView.h"
#include "wren/math/Color.h"
#include "wren/math/Geometry.h"

class FrameClock;
class XListView;

namespace wren::ui {
class Widget;
}

// The shell's widgets over the sample home base: the troop strip of the battle screens
// filled by the sample scripts' "TroopMgr" (eleven kinds and the guild's cell), its
// Archers used up and touched (grey, with the red mark); a list of six panels
// inserted at the top, shown from the first, then the third taken out with its
// animation, leaving five; and the town hall's task bar, which the sample scripts'
// "TaskCenter" fills half (its upgrade is half done) with the upgrade's header.
//
// In fixed-step mode the engine's clock moves exactly a 60th of a second per frame
// (FrameClock), so that a headless run of N frames draws the same picture.
class ShellListsScene : public BaseScene {
public:
    static constexpr const char* kLayout = "datafiles/ui/sample/shell_lists.ejson";
    static constexpr const char* kSheet = "datafiles/ui/image/lists.plist";
    static constexpr const char* kTroopScript = "datafiles/script/world/troops.lua";
    static constexpr const char* kTaskScript = "datafiles/script/world/tasks.lua";
    static constexpr const char* kLanguage = "ENG";

    // The list: panels of this height, inserted at the top in this order (the last
    // one ends on top); then the one at kRemovedPanel of the list goes.
    static constexpr int kPanels = 6;
    static constexpr float kPanelHeight = 60.0f;
    static constexpr int kRemovedPanel = 2;
    static constexpr wren::Color3B kPanelColours[kPanels] = {{220, 80, 80},  {80, 200, 90},  {80, 120, 230},
                                                             {230, 200, 60}, {200, 90, 200}, {60, 200, 210}};
    // The strip, in points of its panel; its cells are kCell wide, a tenth apart.
    static constexpr wren::Vec2 kStripAt{20.0f, 10.0f};
    static constexpr wren::Size kStripView{1096.0f, 90.0f};
    static constexpr wren::Size kCell{80.0f, 90.0f};
    // The kind whose troops are all used.
    static constexpr const char* kSpentKind = "Archers";

    // Null when the base, the layout or the scripts cannot be brought up.
    static ShellListsScene* create(bool fixedStep);

    ~ShellListsScene() override;

    XListView* list() const { return list_; }
    TroopTableView& strip() { return strip_; }

protected:
    ShellListsScene() = default;
    bool initLists(bool fixedStep);
    void shutdownBase() override;

private:
    void fillList();
    void fillStrip();

    std::unique_ptr<FrameClock> clock_;
    TroopTableView strip_;
    XListView* list_ = nullptr;
    bool taskTimer_ = false;
};
