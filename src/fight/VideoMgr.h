#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/BattleVideoFile.h"

namespace kestrel {
class ImageNode;
}

// Told when a battle video has been written.
class VideoShootingListener {
public:
    virtual void onVideoShootingFinish(const char* first, const char* second) = 0;

protected:
    ~VideoShootingListener() = default;
};

// Told when the scripts have downloaded a battle video.
class VideoListener {
public:
    virtual void onVideoDownloaded(const char* file, bool play) = 0;

protected:
    ~VideoListener() = default;
};

// The replay screen hears the time left.
class VideoUIListener {
public:
    virtual void onRemainTime(int32_t milliseconds) = 0;

protected:
    ~VideoUIListener() = default;
};

// The recording of the current battle: its clock, which advances by exactly 60 ms a
// fight tick while the fight loop has tick listeners, and the inputs keyed by it: the
// drops, the defender's taps on attacking units, the moat spells and their events.
// A battle is saved as the file "<id>.video" in the video folder (written whole, at
// most 12 kept) and played back from there on the same clock.
class VideoMgr : public kestrel::ITimerCallBack, public VideoListener, public VideoTables {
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
    static constexpr size_t kKeptVideos = 12;
    // The most names addVideo keeps (the store prunes to kKeptVideos when it scans).
    static constexpr size_t kMaxAddedVideos = 1024;

    static VideoMgr& instance();

    // The key of the n-th attacking unit: the high bit set, a range no video time
    // reaches, so a unit the routes drop again in a replay is never dropped twice and
    // never meets an input keyed by the clock.
    static int32_t attackerKey(int32_t counter) { return static_cast<int32_t>(0x80000000u | uint32_t(counter)); }
    static bool isAttackerKey(int32_t key) { return key < 0; }
    // A name the store keeps: digits and ".video". The number, or -1.
    static int64_t videoId(const std::string& name);

    // A battle starts: a fresh recording, not playing, the clock at 0.
    void startRecording();
    // Empties the recording: events, drops, taps, moat spells, the map text, one fight
    // time of 0, the clock and the drop counter at 0. The route text stays.
    void clear();

    // The recorders. Every record of a key or time is kept, in the order they came.
    void addEvent(int32_t time, int32_t type);
    void addDrop(int32_t key, const VideoSoliderData& record);
    void addControlFire(int32_t time, const kestrel::Vector2F& point);
    void addMoatSpellRecord(int32_t time, int32_t state);
    // fightTimes[index] when it exists, else appended.
    void setFightTime(size_t index, int32_t value);

    // Writes the recording as "<id>.video" in the video folder: whole to a temporary
    // file, flushed and renamed over the name, so a reader never meets half a video.
    // A new battle never takes an earlier one's place: when that name is taken (by a
    // kept video or anything else in the folder), the video takes a free id, one above
    // every video there, so that the store still lets the oldest go first. The map
    // text is refreshed from "LuaEntry.mapJson" and the recorded length set to the
    // clock. The listener hears of a written file only, with the name it was given;
    // false, leaving no file, when it cannot be written.
    bool saveVideo(uint32_t id, VideoShootingListener* listener);

    // Lists the kept videos of the folder (which becomes the video folder), ignoring
    // names other than digits + ".video", and prunes.
    void scanVideos(const std::string& folder);
    const std::string& folder() const { return folder_; }
    const std::vector<std::pair<int64_t, std::string>>& videoFiles() const { return videoFiles_; }
    // While more than 12 are kept, the file of the lowest id is deleted.
    void prune();

    // ---- what the scripts call ----
    // The kept video `file` is read and its routes checked before anything changes: a
    // refused one leaves the screen, the routes, the recording and the fight as they
    // were and gives false. An accepted one switches to the replay screen and starts.
    bool playVideo(const char* file);
    void stopPlayVideo();
    bool isExistVideo(const char* file) const;
    void downloadVideo(const char* url, bool play);
    void notifyVideoDownloadOK(const char* file, bool play) { onVideoDownloaded(file, play); }
    // Keeps the file (a name of digits + ".video"); returns the name.
    std::string addVideo(const char* file);

    void onVideoDownloaded(const char* file, bool play) override;
    // The replay tick: the inputs recorded at the clock, in the order they came. In a
    // live battle, the defender's inputs queued since the last tick, which are recorded
    // at this clock: both take effect at the same point of the same tick.
    bool onTimer(uint64_t milliseconds) override;

    // The defender's inputs between two fight ticks: a tap on an attacking unit (a scene
    // point), a moat spell started (kMoatBurnStarted or kMoatFreezeStarted), a spell cast
    // on a cell. They take effect at the next tick, where a replay makes them; ignored
    // while a video plays.
    void queueControlFire(const kestrel::Vector2F& scenePoint);
    void queueMoatSpell(int32_t state);
    void queueDefenderSpell(uint32_t type, int32_t level, float cellX, float cellY);
    // A unit the defender puts into the battle (tag 1 by hand, 2 from his guild) at a
    // scene point; it is recorded when its agent is made at the tick.
    void queueDrop(int32_t race, uint32_t type, int32_t level, uint32_t tag, const kestrel::Vector2F& scenePoint);
    size_t queuedInputs() const { return queued_.size(); }
    // A moat spell starts (kMoatBurnStarted or kMoatFreezeStarted), live as in a replay.
    static void startMoatSpell(int32_t state);

    // Reads the kept video `name` (the writable folder's copy, else the bundle's) whole
    // and, once it is accepted, empties the recording and puts the video in its place;
    // false, with nothing changed, when it is not there or refused. Chunk 8 goes to
    // "Replay.receiveExtraData" as a string. The reader's trace goes to standard output.
    bool readVideo(const std::string& name);

    void setUIListener(VideoUIListener* listener) { uiListener_ = listener; }
    VideoUIListener* uiListener() const { return uiListener_; }
    // The guild icon the marker of a guild drop shows; kind 1 (no guild) keeps it.
    void setDropIcon(int32_t kind, int32_t id) {
        if (kind != 1) dropIconId = id;
    }
    // Takes the guild drop's markers off the scene and forgets the icon.
    void removeDropMarkers();
    // The marker a replay shows where the defender's first guild unit fell, or null.
    kestrel::ImageNode* dropMarker() const;

    // A video is being played back (new inputs are not recorded).
    uint8_t playing = 0;
    // Milliseconds.
    int32_t clock = 0;
    // The next attacking unit's drop counter (its key is attackerKey of it).
    int32_t dropCounter = 0;
    // The guild icon of the guild drop's marker; -1 for the unknown guild's picture.
    int32_t dropIconId = -1;
    // This replay has shown its drop marker.
    uint8_t markerShown = 0;

private:
    VideoMgr();
    ~VideoMgr();
    void showDropMarker(float x, float y);

    std::string pathOf(const std::string& name) const;
    // The id of a kept video, or of anything in the folder under its name.
    bool isTaken(int64_t id) const;
    uint32_t freeVideoId() const;
    // The video `name` read and checked whole into `tables`, a fresh recording that
    // keeps the route text (which a video without one leaves in place); nothing of the
    // store changes.
    bool loadVideo(const std::string& name, VideoTables& tables, std::string& extra, bool& hasExtra) const;
    // An accepted video becomes the (emptied) recording; its extra text goes to the
    // scripts.
    void takeVideo(VideoTables&& tables, const std::string& extra, bool hasExtra);

    struct Input {
        int32_t kind;
        VideoSoliderData drop;
        kestrel::Vector2F point;
        int32_t moatState;
    };
    void apply(const std::vector<Input>& inputs);

    std::vector<Input> queued_;
    std::string folder_;
    std::vector<std::pair<int64_t, std::string>> videoFiles_;
    // Whether addVideo refused a name for the cap (logged once).
    bool addRefused_ = false;
    VideoUIListener* uiListener_ = nullptr;
    // Counts the empties of the recording, so that a replay tick can tell that a script
    // it called stopped the replay.
    uint32_t clears_ = 0;
    kestrel::ref_ptr<kestrel::ImageNode> dropMarker_;
};
