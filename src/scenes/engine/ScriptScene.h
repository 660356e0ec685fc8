#pragma once

#include <cstdint>
#include <memory>

#include "wren/math/Color.h"
#include "wren/nodes/Scene.h"

namespace wren {
class LayerColor;
}

// The scripts' sample: brings up the engine layer and its Lua state the way the game
// does, runs datafiles/script/sample/main.lua (modules, JSON, a hashed name, a
// one-second timer logging through "xlog", and a function that raises when called),
// and shows one square for each second the script's timer has counted, in the
// colour the script's settings name.
//
// In fixed-step mode the engine layer's timers see exactly kStepMicros pass per
// frame, so a headless run of N frames sees the same timer ticks every time.
class ScriptScene : public wren::Scene {
public:
    static constexpr int64_t kStepMicros = 16667;
    static constexpr const char* kConfigFile = "datafiles/xapp.cfg";
    static constexpr const char* kScriptFile = "datafiles/script/sample/main.lua";
    static constexpr int kSquares = 4;
    static constexpr float kSquareSize = 120.0f;
    static constexpr float kFirstX = 100.0f;
    static constexpr float kGap = 60.0f;
    static constexpr float kY = 260.0f;

    // Null when the engine layer cannot start (no configuration).
    static ScriptScene* create(bool fixedStep);
    ~ScriptScene() override;

    // Shows the seconds the script has counted so far.
    void update(float dt) override;
    // The square of one counted second, left to right.
    wren::LayerColor* square(int i) const { return squares_[i]; }
    int ticks() const { return ticks_; }

protected:
    ScriptScene() = default;
    bool initScripts(bool fixedStep);

private:
    class SteppedClock;

    std::unique_ptr<SteppedClock> clock_;
    bool ownsLayer_ = false;
    bool scheduled_ = false;
    int ticks_ = 0;
    wren::Color4B colour_{255, 255, 255, 255};
    wren::LayerColor* squares_[kSquares] = {};
};
