#include "src/fight/VideoMgr.h"

#include <string>

#include "src/app/StandInCalls.h"

VideoMgr& VideoMgr::instance() {
    static VideoMgr manager;
    return manager;
}

void VideoMgr::startRecording() {
    clear();
    playing = 0;
    clock = 0;
}

void VideoMgr::clear() {
    events.clear();
    drops.clear();
    controlFires.clear();
    moatSpells.clear();
    mapJson.clear();
    fightTimes.assign(1, 0);
    clock = 0;
    dropCounter = 0;
}

void VideoMgr::addEvent(int32_t time, int32_t type) { events.emplace(time, type); }

void VideoMgr::addDrop(int32_t key, const VideoSoliderData& record) {
    VideoSoliderData stored = record;
    stored.key = key;
    drops.emplace(key, stored);
}

void VideoMgr::addControlFire(int32_t time, const kestrel::Vector2F& point) { controlFires.emplace(time, point); }

void VideoMgr::addMoatSpellRecord(int32_t time, int32_t state) { moatSpells.emplace(time, state); }

void VideoMgr::setFightTime(size_t index, int32_t value) {
    if (index < fightTimes.size()) {
        fightTimes[index] = value;
    } else {
        fightTimes.push_back(value);
    }
}

void VideoMgr::scanVideos(const std::string& folder) {
    if (scanned_.size() >= 16) scanned_.erase(scanned_.begin());
    scanned_.push_back(folder);
}

void VideoMgr::saveVideo(uint32_t id, VideoShootingListener*) {
    StandInCalls::record("VideoMgr::saveVideo " + std::to_string(id));
}
