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

class FrameClock;
class ReplayState;
class RouteBattle;

// The replay of a recorded battle of air-ship routes, headless: the world of the sample
// battle's tables (kWorldFile); the video an earlier run saved, named in kOwnVideoFile,
// or, when there is none that replays (another battle's video, a damaged one, none),
// the sample battle of four routes fought to its end and saved as a new video in the
// writable folder (kVideoId, or a free id when that is taken; its per-tick digests in
// kLiveFile, its outcome as the last line). That video is replayed on the replay screen
// (kLayout, its answers from kScript), drawn as marks on the grid as the battle scene
// draws them, with the engine layer over them (the guild drop's marker, effects) and
// the screen's off-screen arrows. The playback waits for the screen's countdown; then a
// finger sets the speed button to 1, 2 or 4 and the replay ticks every 60, 30 or 15 ms
// of the frames' time, as the button's speed says. Each replayed tick's digest is a
// line of kReplayFile; at the recorded clock the screen shows its result panel, the
// outcome is the file's last line and goes to standard output, and the program ends.
class ReplayScene : public wren::Scene {
public:
    static constexpr const char* kWorldFile = "datafiles/battle/world.cfg";
    static constexpr const char* kOwnVideoFile = "replay-video.txt";
    static constexpr const char* kLiveFile = "replay-live.txt";
    static constexpr const char* kReplayFile = "replay-digests.txt";
    static constexpr uint32_t kVideoId = 1;
    static constexpr const char* kLayout = "datafiles/ui/layout/1136_640_ENG/ReplayState.ejson";
    static constexpr const char* kScript = "datafiles/script/replay.lua";
    // The language of the screen's texts, as the game shows them.
    static constexpr const char* kLanguage = "ENG";
    static constexpr const char* kSheet = "datafiles/ui/image/replay.plist";
    static constexpr const char* kGuildSheet = "datafiles/ui/image/lists.plist";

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
    bool openScreen();
    // The name of the video an earlier run saved; empty when there is none to trust.
    static std::string ownVideo(const std::string& folder);
    // Fights the sample to its end and saves it; the saved video's name, or empty.
    std::string fightSample(const std::string& folder);
    // Taps the speed button until it shows the speed asked for; its speed.
    int32_t screenSpeed();

    bool fixedStep_ = false;
    bool up_ = false;
    int32_t speed_ = 1;
    float pendingMs_ = 0.0f;
    float layerMs_ = 0.0f;
    wren::DrawNode* marks_ = nullptr;
    std::unique_ptr<RouteBattle> battle_;
    std::ofstream digests_;
    bool endTold_ = false;
    std::unique_ptr<FrameClock> clock_;
    // Held; its layout is a child of this scene.
    ReplayState* screen_ = nullptr;
};
