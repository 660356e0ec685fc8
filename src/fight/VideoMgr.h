#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"

// One drop of the battle video: a unit or spell, where and under which key.
struct VideoSoliderData {
    // The object's tag word.
    int32_t tag = 1;
    int32_t race = 1;
    // The drop key it is stored under.
    int32_t key = 0;
    // The class key of the unit's or spell's record.
    uint32_t type = 0;
    int32_t level = 0;
    // 1: the replay ignores it.
    uint8_t skip = 1;
    float x = 0.0f;
    float y = 0.0f;
};

// Told when a battle video has been written.
class VideoShootingListener {
public:
    virtual void onVideoShootingFinish(const char* first, const char* second) = 0;

protected:
    ~VideoShootingListener() = default;
};

// The recording of the current battle: its clock, which advances by exactly 60 ms a
// fight tick while the fight loop has tick listeners, and the inputs keyed by it: the
// drops, the defender's taps on attacking units, the moat spells and their events.
// Saving, playing back and keeping video files come with the video file format; the
// stored files are listed when the world loads.
class VideoMgr {
public:
    // Event types.
    static constexpr int32_t kEventDrop = 1;
    static constexpr int32_t kEventControlFire = 2;
    static constexpr int32_t kEventMoatSpell = 3;
    static constexpr int32_t kEventDefenderSpell = 4;
    // Moat spell records.
    static constexpr int32_t kMoatBurnStarted = 1;
    static constexpr int32_t kMoatFreezeStarted = 2;
    static constexpr int32_t kMoatSpellEnded = 3;

    static VideoMgr& instance();

    // A battle starts: a fresh recording, not playing, the clock at 0.
    void startRecording();
    // Empties the recording: events, drops, taps, moat spells, the map text, one fight
    // time of 0, the clock and the drop counter at 0. The route text stays.
    void clear();

    // The recorders. A key or time already present keeps its first record; events of
    // one time keep the order they came in.
    void addEvent(int32_t time, int32_t type);
    void addDrop(int32_t key, const VideoSoliderData& record);
    void addControlFire(int32_t time, const kestrel::Vector2F& point);
    void addMoatSpellRecord(int32_t time, int32_t state);
    // fightTimes[index] when it exists, else appended.
    void setFightTime(size_t index, int32_t value);

    // Saves the recording as the video `id`, telling `listener` when it is written.
    // The file format comes with the video files; until then the request is noted
    // (StandInCalls) and nothing is written.
    void saveVideo(uint32_t id, VideoShootingListener* listener);

    // Lists the stored battle videos of the folder.
    void scanVideos(const std::string& folder);
    const std::vector<std::string>& scannedFolders() const { return scanned_; }

    // A video is being played back (new inputs are not recorded).
    uint8_t playing = 0;
    // Milliseconds.
    int32_t clock = 0;
    // The next attacking unit's drop key.
    int32_t dropCounter = 0;
    std::vector<int32_t> fightTimes{0};
    std::string routeText;
    std::string mapJson;
    std::map<int32_t, VideoSoliderData> drops;
    std::map<int32_t, kestrel::Vector2F> controlFires;
    std::map<int32_t, int32_t> moatSpells;
    std::multimap<int32_t, int32_t> events;

private:
    VideoMgr() = default;

    std::vector<std::string> scanned_;
};
