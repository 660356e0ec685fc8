#pragma once

#include <cstdint>
#include <vector>

#include "src/script/visitors/TroopVisitor.h"
#include "wren/nodes/Scene.h"

namespace wren {
class LayerColor;
}

// The game's bindings as the scripts see them: brings up the engine layer and a Lua
// state with the engine layer's and the game's bindings, runs
// datafiles/script/sample/bindings.lua, and shows one square per class the script
// checked, green when the class answers exactly the methods of the script's list and
// red otherwise. The scene then hands itself to the script as a troop visitor
// ("TroopMgr.visitSoldier"); the last square takes the colour of the script's answer.
class BindingsScene : public wren::Scene, public TroopVisitor {
public:
    static constexpr const char* kConfigFile = "datafiles/xapp.cfg";
    static constexpr const char* kScriptFile = "datafiles/script/sample/bindings.lua";
    static constexpr int kColumns = 9;
    static constexpr float kSquareSize = 50.0f;
    static constexpr float kGap = 12.0f;
    static constexpr float kFirstX = 60.0f;
    static constexpr float kTopY = 520.0f;

    // Null when the engine layer or the scripts cannot start.
    static BindingsScene* create();
    ~BindingsScene() override;

    // The script's answer: a troop kind whose level and count are a colour's green
    // and blue.
    void onReceiveSoldier(uint32_t type, int32_t level, int32_t count) override;

    int squareCount() const { return static_cast<int>(squares_.size()); }
    // The lower-left corner of square i, in scene points.
    static float squareX(int i) { return kFirstX + static_cast<float>(i % kColumns) * (kSquareSize + kGap); }
    static float squareY(int i) { return kTopY - static_cast<float>(i / kColumns) * (kSquareSize + kGap); }

protected:
    BindingsScene() = default;
    bool initScripts();

private:
    wren::LayerColor* addSquare(bool matched);

    bool ownsLayer_ = false;
    std::vector<wren::LayerColor*> squares_;
};
