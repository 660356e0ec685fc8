#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "wren/nodes/Scene.h"

namespace wren {
class DrawNode;
}

class RouteBattle;

// The replay of a recorded battle of air-ship routes, headless: the world of the sample
// battle's tables (kWorldFile), its sample battle of three routes fought to its end and
// saved as the video kVideo in the writable folder when that is not there yet (its
// per-tick digests in kLiveFile, its outcome as the last line), then that video
// replayed at a speed of 1, 2 or 4, a tick every 60, 30 or 15 ms of the frames' time,
// drawn as marks on the grid as the battle scene draws them. Each replayed tick's
// digest is a line of kReplayFile; at the recorded clock the replay stops, its outcome
// is the file's last line and goes to standard output, and the program ends.
class ReplayScene : public wren::Scene {
public:
    static constexpr const char* kWorldFile = "datafiles/battle/world.cfg";
    static constexpr const char* kVideo = "1.video";
    static constexpr const char* kLiveFile = "replay-live.txt";
    static constexpr const char* kReplayFile = "replay-digests.txt";
    static constexpr uint32_t kVideoId = 1;

    // Null when the world or the video cannot be brought up.
    static ReplayScene* create(bool fixedStep, int speed);
    // The line an outcome is written as.
    static std::string outcomeLine(const RouteBattle& battle);

    ~ReplayScene() override;
    void onExit() override;
    void update(float dt) override;

protected:
    ReplayScene() = default;
    bool initReplay(bool fixedStep, int speed);

private:
    void step();
    void drawMarks();
    void stop();

    bool fixedStep_ = false;
    bool up_ = false;
    float periodMs_ = 60.0f;
    float pendingMs_ = 0.0f;
    wren::DrawNode* marks_ = nullptr;
    std::unique_ptr<RouteBattle> battle_;
    std::ofstream digests_;
    bool endTold_ = false;
};
