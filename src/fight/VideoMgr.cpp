#include "src/fight/VideoMgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/ScriptCalls.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/RouteText.h"
#include "src/state/shell/WaittingState.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/DropMarker.h"

namespace {

constexpr char kVideoTag[] = "video";

// The text a script function returns; false when there is no such function.
bool scriptText(const char* function, bool withTrue, std::string& text) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    if (withTrue) scripts.pushBool(true);
    scripts.call(withTrue ? 1 : 0, 1);
    text = scripts.popString();
    scripts.endCall();
    return true;
}

// The whole file through one descriptor: made afresh, written, flushed to the disk,
// closed. Whatever an earlier run left at the path goes first, and a link put there
// meanwhile is not followed: the write never lands outside the store.
bool writeWhole(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// A video of the store is a file in it: a link planted under a video's name is read as
// no video, never followed.
bool readWhole(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bytes.clear();
    char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

VideoMgr::VideoMgr() = default;
VideoMgr::~VideoMgr() = default;

VideoMgr& VideoMgr::instance() {
    static VideoMgr manager;
    return manager;
}

int64_t VideoMgr::videoId(const std::string& name) {
    static const std::string kExtension = ".video";
    if (name.size() <= kExtension.size() || name.size() > kExtension.size() + 10 ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return -1;
    }
    int64_t id = 0;
    for (size_t i = 0; i + kExtension.size() < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        id = id * 10 + (name[i] - '0');
    }
    return id <= 0xffffffffLL ? id : -1;
}

void VideoMgr::startRecording() {
    clear();
    playing = 0;
    clock = 0;
}

void VideoMgr::clear() {
    ++clears_;
    queued_.clear();
    events.clear();
    drops.clear();
    controlFires.clear();
    moatSpells.clear();
    mapJson.clear();
    fightTimes.assign(1, 0);
    clock = 0;
    dropCounter = 0;
    markerShown = 0;
    // Left on the scene it would mark the next battle's ground.
    removeDropMarker(dropMarker_);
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

std::string VideoMgr::pathOf(const std::string& name) const {
    const std::string folder = folder_.empty() ? kestrel::FileSystem::instance()->getCachePath() : folder_;
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool VideoMgr::isTaken(int64_t id) const {
    const std::string name = std::to_string(id) + ".video";
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(pathOf(name), ec))) return true;
    return std::any_of(videoFiles_.begin(), videoFiles_.end(), [id](const auto& kept) { return kept.first == id; });
}

uint32_t VideoMgr::freeVideoId() const {
    int64_t highest = 0;
    for (const auto& kept : videoFiles_) highest = std::max(highest, kept.first);
    const std::string folder = folder_.empty() ? kestrel::FileSystem::instance()->getCachePath() : folder_;
    for (const std::string& name : kestrel::FileSystem::instance()->listFiles(folder, ".video")) {
        highest = std::max(highest, videoId(name));
    }
    constexpr int64_t kLastId = 0xffffffffLL;
    // Above every video: the store lets the lowest ids go first. Past the last id, the
    // lowest free one; the folder holds only so many names.
    for (int64_t id = highest + 1; id <= kLastId; ++id) {
        if (!isTaken(id)) return static_cast<uint32_t>(id);
    }
    int64_t id = 1;
    while (id < kLastId && isTaken(id)) ++id;
    return static_cast<uint32_t>(id);
}

bool VideoMgr::saveVideo(uint32_t id, VideoShootingListener* listener) {
    if (isTaken(id)) id = freeVideoId();
    const std::string name = std::to_string(id) + ".video";
    const std::string path = pathOf(name);
    std::string map;
    if (scriptText("LuaEntry.mapJson", true, map)) mapJson = map;
    setFightTime(0, clock);
    std::string extra;
    const bool hasExtra = scriptText("BattleDefend.getVideoExtraData", false, extra);
    const std::string bytes = BattleVideoFile::write(*this, hasExtra ? &extra : nullptr);
    const std::string temporary = path + ".part";
    if (!writeWhole(temporary, bytes) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        kestrel::Logger::instance()->error(kVideoTag, "cannot write the video %s", path.c_str());
        return false;
    }
    if (listener) listener->onVideoShootingFinish(path.c_str(), name.c_str());
    return true;
}

void VideoMgr::scanVideos(const std::string& folder) {
    folder_ = folder;
    videoFiles_.clear();
    if (folder.empty()) return;
    for (const std::string& name : kestrel::FileSystem::instance()->listFiles(folder, ".video")) {
        const int64_t id = videoId(name);
        if (id >= 0) videoFiles_.emplace_back(id, name);
    }
    prune();
}

void VideoMgr::prune() {
    while (videoFiles_.size() > kKeptVideos) {
        const auto oldest = std::min_element(videoFiles_.begin(), videoFiles_.end());
        if (std::remove(pathOf(oldest->second).c_str()) != 0) {
            kestrel::Logger::instance()->error(kVideoTag, "delete unnecessary video file fail: %s",
                                               oldest->second.c_str());
        }
        videoFiles_.erase(oldest);
    }
}

bool VideoMgr::isExistVideo(const char* file) const {
    if (!file) return false;
    const std::string name = kestrel::FileSystem::getFileName(file);
    return std::any_of(videoFiles_.begin(), videoFiles_.end(),
                       [&](const auto& kept) { return kestrel::FileSystem::getFileName(kept.second) == name; });
}

std::string VideoMgr::addVideo(const char* file) {
    if (!file) return std::string();
    const int64_t id = videoId(file);
    if (id < 0) {
        kestrel::Logger::instance()->warn(kVideoTag, "not a video name: '%s'", file);
        return file;
    }
    // Kept once, and only so many: a script adding names without end grows nothing.
    const bool kept =
        std::any_of(videoFiles_.begin(), videoFiles_.end(), [id](const auto& video) { return video.first == id; });
    if (kept) return file;
    if (videoFiles_.size() >= kMaxAddedVideos) {
        if (!addRefused_) {
            kestrel::Logger::instance()->error(kVideoTag, "refused: videos past %zu names", kMaxAddedVideos);
        }
        addRefused_ = true;
        return file;
    }
    videoFiles_.emplace_back(id, file);
    return file;
}

void VideoMgr::downloadVideo(const char* url, bool play) {
    if (!url) return;
    const std::string whole(url);
    size_t cut = whole.rfind('/');
    if (cut == std::string::npos) cut = whole.rfind('\\');
    const std::string name = cut == std::string::npos ? whole : whole.substr(cut + 1);
    // The name becomes a file of the writable folder.
    if (videoId(name) < 0) {
        kestrel::Logger::instance()->warn(kVideoTag, "not a video name: '%s'", name.c_str());
        return;
    }
    fightscript::call("Video.downloadBattle", 4, [&](kestrel::ScriptSystem& s) {
        s.pushString(whole.c_str());
        s.pushString(name.c_str());
        s.pushUserType("VideoMgr", this);
        s.pushBool(play);
    });
}

void VideoMgr::onVideoDownloaded(const char* file, bool play) {
    if (!file || videoId(file) < 0) return;
    addVideo(file);
    prune();
    if (play) playVideo(file);
}

bool VideoMgr::loadVideo(const std::string& name, VideoTables& tables, std::string& extra, bool& hasExtra) const {
    std::string bytes;
    if (!readWhole(pathOf(name), bytes)) {
        // A video shipped with the program.
        const kestrel::ref_ptr<kestrel::XFile> bundled = kestrel::FileSystem::instance()->openDataFile(name, "video");
        if (!bundled) {
            std::printf("VideoReadFail! %s cannot be opened\n", name.c_str());
            std::fflush(stdout);
            return false;
        }
        bytes.resize(bundled->length());
        if (bundled->read(bytes.data(), 1, bytes.size()) != bytes.size()) {
            std::printf("VideoReadFail! %s cannot be read\n", name.c_str());
            std::fflush(stdout);
            return false;
        }
    }
    tables = VideoTables();
    tables.routeText = routeText;
    const bool ok = BattleVideoFile::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tables, extra,
                                          hasExtra, stdout);
    std::fflush(stdout);
    if (!ok) kestrel::Logger::instance()->error(kVideoTag, "Video Format Doesn't Match");
    return ok;
}

bool VideoMgr::readVideo(const std::string& name) {
    VideoTables tables;
    std::string extra;
    bool hasExtra = false;
    if (!loadVideo(name, tables, extra, hasExtra)) return false;
    clear();
    takeVideo(std::move(tables), extra, hasExtra);
    return true;
}

void VideoMgr::takeVideo(VideoTables&& tables, const std::string& extra, bool hasExtra) {
    static_cast<VideoTables&>(*this) = std::move(tables);
    if (hasExtra) {
        fightscript::call("Replay.receiveExtraData", 1,
                          [&extra](kestrel::ScriptSystem& s) { s.pushString(extra.c_str()); });
    }
}

bool VideoMgr::playVideo(const char* file) {
    if (!file) return false;
    const std::string name = kestrel::FileSystem::getFileName(file);
    if (!isExistVideo(name.c_str())) return false;
    // The whole video and its routes are read and checked before anything is let go: a
    // cut download or a damaged route text leaves the battle on screen as it was.
    VideoTables tables;
    std::string extra;
    bool hasExtra = false;
    if (!loadVideo(name, tables, extra, hasExtra)) return false;
    uint32_t race = 0;
    std::vector<RouteRecord> routes;
    if (tables.routeText.empty() || !routetext::read(tables.routeText, race, routes)) {
        kestrel::Logger::instance()->error(kVideoTag, "the routes of the video %s cannot be read", name.c_str());
        return false;
    }
    if (AppGame* app = AppGame::instance()) app->translateState("ReplayState", true);
    clear();
    RouteController& controller = GameController::instance().routeController();
    controller.cleanUp();
    GameWorld::instance().cleanTroop(true);
    takeVideo(std::move(tables), extra, hasExtra);
    GameClient::instance().startInitBattleWorld(7);
    fightscript::call("LuaEntry.mapLoadWithReliveHost", 1,
                      [this](kestrel::ScriptSystem& s) { s.pushLString(mapJson.data(), int32_t(mapJson.size())); });
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->clearResources();
    fightscript::call("Replay.initExtraData", 0, [](kestrel::ScriptSystem&) {});
    // Playing from here on: the routes bound are not recorded as a new battle's. They
    // are those read above, whatever a script has made of the route text meanwhile.
    playing = 1;
    controller.bindRecords(race, routes);
    controller.startState(4);
    controller.translateShips(1.0f, -1, 0);
    FightModel::instance().setState(FightModel::kStateRunning);
    playing = 1;
    clock = 0;
    FightModel::instance().addTickListener(this);
    // The replay is ready: the curtain raised for it opens on the replay screen.
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runWeaponAction(WaittingState::kOpening);
    return true;
}

void VideoMgr::stopPlayVideo() {
    FightModel::instance().removeTickListener(this);
    clear();
    playing = 0;
    clock = 0;
}

bool VideoMgr::onTimer(uint64_t) {
    if (!playing) {
        // The live battle: what the defender did since the last tick, in the order done.
        std::vector<Input> inputs;
        inputs.swap(queued_);
        apply(inputs);
        return true;
    }
    if (uiListener_) uiListener_->onRemainTime(fightTimes[0] - clock);
    // This tick's inputs are taken out of the tables before any of them runs: a drop or
    // a moat change calls the scripts, which may stop the replay and empty the tables.
    // Each input of this time takes the next record of its table at this time, so every
    // tap, spell and moat change of one tick replays in the order it was made.
    std::vector<Input> inputs;
    {
        auto drop = drops.lower_bound(clock);
        auto tap = controlFires.lower_bound(clock);
        auto moat = moatSpells.lower_bound(clock);
        const auto [first, last] = events.equal_range(clock);
        for (auto event = first; event != last; ++event) {
            Input input{event->second, {}, {}, kMoatBurnStarted};
            switch (event->second) {
            case kEventDrop:
            case kEventDefenderSpell:
                if (drop == drops.end() || drop->first != clock) continue;
                input.drop = (drop++)->second;
                break;
            case kEventControlFire:
                if (tap != controlFires.end() && tap->first == clock) input.point = (tap++)->second;
                break;
            case kEventMoatSpell:
                if (moat != moatSpells.end() && moat->first == clock) input.moatState = (moat++)->second;
                break;
            default:
                continue;
            }
            inputs.push_back(input);
        }
    }
    apply(inputs);
    // The replay ends on the tick its clock reaches the recorded length.
    if (playing && clock >= fightTimes[0] && FightModel::instance().getState() == FightModel::kStateRunning) {
        FightModel::instance().setState(FightModel::kStateOver);
    }
    return true;
}

void VideoMgr::apply(const std::vector<Input>& inputs) {
    GameWorld& world = GameWorld::instance();
    const uint32_t clears = clears_;
    for (const Input& input : inputs) {
        // Stopped (or restarted) by a script of an earlier input: the rest is not made.
        if (clears_ != clears) break;
        switch (input.kind) {
        case kEventDrop:
        case kEventDefenderSpell: {
            const VideoSoliderData& record = input.drop;
            if (input.kind == kEventDrop) {
                if (record.skip == 0 && playing && record.tag == 2 && !markerShown) {
                    // The defender's guild units fell here: marked as his screen marked it.
                    markerShown = 1;
                    showDropMarker(record.x, record.y);
                }
                if (record.skip == 0) {
                    world.dropArmy(record.race, record.type, record.level, static_cast<uint32_t>(record.tag),
                                   kestrel::Vector2F(record.x, record.y));
                }
            } else if (!world.castDefenderSpell(world.race(), record.type, record.level, record.x, record.y)) {
                // Defender spells are recorded at their cell.
                world.dropArmy(world.race(), record.type, record.level, 1, cellToScene(record.x, record.y));
            }
            break;
        }
        case kEventControlFire:
            AgentRegistry::instance().controlFire(input.point);
            break;
        case kEventMoatSpell:
            if (input.moatState == kMoatSpellEnded) {
                // Ended by its own timer already, as it was in the battle recorded: once only.
                if (!MoatSpellConfig::instance().running && GameController::instance().moatSpellState() == 0) break;
                AgentRegistry::instance().endMoatSpell();
            } else {
                startMoatSpell(input.moatState);
            }
            break;
        default:
            break;
        }
    }
}

void VideoMgr::startMoatSpell(int32_t state) {
    if (state != kMoatBurnStarted && state != kMoatFreezeStarted) return;
    // What the defence screen's buttons do: the spell runs on the fight loop's clock and
    // ends by its own timer, in a replay as in the battle.
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    const bool burn = state == kMoatBurnStarted;
    (burn ? moats.burnCooling : moats.freezeCooling) = 1;
    moats.running = 1;
    GameController::instance().setMoatSpellState(burn ? 1 : 2);
    // Recorded before the scripts hear of it: a script may stop the replay making it.
    VideoMgr& video = instance();
    if (!video.playing) {
        video.addEvent(video.clock, kEventMoatSpell);
        video.addMoatSpellRecord(video.clock, state);
    }
    fightscript::call(burn ? "MoatSpell.burnStart" : "MoatSpell.freezeStart", 0, [](kestrel::ScriptSystem&) {});
}

void VideoMgr::showDropMarker(float x, float y) {
    if (dropMarker_) return;
    dropMarker_ = makeDropMarker(dropIconId, kestrel::Vector2F(x, y));
}

kestrel::ImageNode* VideoMgr::dropMarker() const { return dropMarker_.get(); }

void VideoMgr::removeDropMarkers() {
    removeDropMarker(dropMarker_);
    dropIconId = -1;
}

void VideoMgr::queueControlFire(const kestrel::Vector2F& scenePoint) {
    if (playing) return;
    queued_.push_back({kEventControlFire, {}, scenePoint, 0});
}

void VideoMgr::queueMoatSpell(int32_t state) {
    if (playing || (state != kMoatBurnStarted && state != kMoatFreezeStarted)) return;
    queued_.push_back({kEventMoatSpell, {}, {}, state});
}

void VideoMgr::queueDrop(int32_t race, uint32_t type, int32_t level, uint32_t tag,
                         const kestrel::Vector2F& scenePoint) {
    if (playing) return;
    VideoSoliderData unit;
    unit.race = race;
    unit.type = type;
    unit.level = level;
    unit.tag = static_cast<int32_t>(tag);
    unit.skip = 0;
    unit.x = scenePoint.x;
    unit.y = scenePoint.y;
    queued_.push_back({kEventDrop, unit, {}, 0});
}

void VideoMgr::queueDefenderSpell(uint32_t type, int32_t level, float cellX, float cellY) {
    if (playing) return;
    VideoSoliderData spell;
    spell.race = 1;
    spell.type = type;
    spell.level = level;
    spell.tag = 1;
    spell.x = cellX;
    spell.y = cellY;
    queued_.push_back({kEventDefenderSpell, spell, {}, 0});
}
