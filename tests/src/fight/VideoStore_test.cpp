/*
 * Checks the folder of recorded battles that VideoMgr keeps: saving and reading, which files are
 * kept or deleted, which names count as videos, and the replay of one. Most tests go through
 * VideoStoreTest, which points the shared VideoMgr at a temporary folder, and stub the Lua
 * functions that the manager calls so that the calls can be compared. The last part puts a running
 * battle beside a file to be played: battleState takes a picture of everything a refused video
 * must leave alone, and chunkStarts gives the places at which the file is cut or altered.
 */
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/fight/BattleVideoFile.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/RouteText.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "tests/src/fight/FightFixture.h"
#include "tests/support/TempDir.h"

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Keeps each notice as the path, a space and the name, so one comparison covers both arguments and
// the number of notices.
class NotedShooting : public VideoShootingListener {
public:
    void onVideoShootingFinish(const char* path, const char* name) override {
        heard.push_back(std::string(path) + " " + name);
    }
    std::vector<std::string> heard;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes the names out of the id and name pairs and keeps the order of the list.
std::vector<std::string> names(const std::vector<std::pair<int64_t, std::string>>& kept) {
    std::vector<std::string> out;
    for (const auto& file : kept) out.push_back(file.second);
    return out;
}

class VideoStoreTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // Comes after the base class is set up and points the manager at this test's own folder.
        video_.scanVideos(dir_.path());
    }
    void TearDown() override {
        // The manager outlives the test, so it is turned away from dir_ while that folder still
        // exists, before the base class is torn down.
        video_.scanVideos("");
        FightTest::TearDown();
    }

    VideoMgr& video_ = VideoMgr::instance();
    wren::test::TempDir dir_;
};

TEST_F(VideoStoreTest, ASavedBattleReadsBackAndSavesToTheSameBytes) {
    kestrel::ScriptSystem::instance().evaluateString(R"(
        LuaEntry = {}
        function LuaEntry.mapJson(fresh) return fresh and '{"map":7}' or '' end
        BattleDefend = {}
        function BattleDefend.getVideoExtraData() return extraText end
        extraText = '{"stars":2}'
        Replay = {}
        function Replay.receiveExtraData(text) calls[#calls + 1] = 'receiveExtraData ' .. text end
    )");
    // Each input is stored twice under one time: as an event that says what kind it is, and as the
    // record with its details. The two taps at 600 share their time and must both survive.
    video_.startRecording();
    video_.routeText = "00000101";
    VideoSoliderData drop;
    drop.skip = 0;
    drop.type = 42;
    video_.addDrop(VideoMgr::attackerKey(0), drop);
    video_.addEvent(VideoMgr::attackerKey(0), VideoMgr::kEventDrop);
    video_.addEvent(600, VideoMgr::kEventControlFire);
    video_.addControlFire(600, kestrel::Vector2F(1.0f, 2.0f));
    video_.addEvent(600, VideoMgr::kEventControlFire);
    video_.addControlFire(600, kestrel::Vector2F(3.0f, 4.0f));
    // The clock at the moment of saving becomes the fight time in the file, read back below as
    // 1800.
    video_.clock = 1800;
    NotedShooting listener;
    ASSERT_TRUE(video_.saveVideo(41, &listener));
    const std::string path = dir_.file("41.video");
    EXPECT_THAT(listener.heard, ElementsAre(path + " 41.video"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part")) << "the temporary file is renamed";
    const std::string first = fileText(path);
    EXPECT_EQ(video_.mapJson, "{\"map\":7}") << "the map text comes from the scripts";

    video_.addVideo("41.video");
    ASSERT_TRUE(video_.readVideo("41.video"));
    EXPECT_THAT(calls(), ElementsAre("receiveExtraData {\"stars\":2}"));
    EXPECT_EQ(video_.fightTimes, std::vector<int32_t>{1800});
    EXPECT_EQ(video_.controlFires.count(600), 2u) << "both taps of one tick";
    EXPECT_EQ(video_.routeText, "00000101");
    // Saved again at the read length, from the read map and extra texts: the same file.
    kestrel::ScriptSystem::instance().evaluateString("LuaEntry.mapJson = nil");
    // The clock is written as the fight time, so it has to be set to the read length for the
    // second file to match the first.
    video_.clock = video_.fightTimes[0];
    ASSERT_TRUE(video_.saveVideo(42, nullptr));
    EXPECT_EQ(fileText(dir_.file("42.video")), first);
}

TEST_F(VideoStoreTest, AFileThatCannotBeWrittenIsNoSavedVideo) {
    // A plain file stands where the store expects its folder, so no file can be created below it.
    // The save must fail without telling the listener and without harming that file.
    ASSERT_TRUE(dir_.write("plain", "not a folder"));
    video_.scanVideos(dir_.file("plain"));
    video_.startRecording();
    NotedShooting listener;
    EXPECT_FALSE(video_.saveVideo(7, &listener));
    EXPECT_THAT(listener.heard, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("plain/7.video")));
    EXPECT_EQ(fileText(dir_.file("plain")), "not a folder");
}

// Links planted in the store under a video's names lead nowhere: a link under the id asked
// for makes that id taken (the save gives way to a free one, never writing through it), a
// link left at the free id's temporary file is replaced, not written through, and a link
// under a video's name reads as no video.
TEST_F(VideoStoreTest, LinksInTheStoreAreNeverFollowed) {
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("victim", "victim"));
    // The link at 7 takes the id asked for. The free id is then 8, one above it, which is why the
    // second link waits at the temporary name of 8.
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir_.file("7.video").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir_.file("8.video.part").c_str()), 0);
    video_.startRecording();
    NotedShooting listener;
    ASSERT_TRUE(video_.saveVideo(7, &listener));
    EXPECT_EQ(outside.read("victim"), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("7.video"))) << "a planted link is left, not followed";
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.file("8.video")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.file("8.video")));
    // symlink_status looks at the entry itself. Asking exists for the path directly would follow a
    // link and miss one whose target is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_.file("8.video.part"))));
    EXPECT_THAT(listener.heard, ElementsAre(dir_.file("8.video") + " 8.video"));

    // A damaged file outside, behind a video's name, is never read.
    ASSERT_TRUE(outside.write("other", "not a video"));
    ASSERT_EQ(symlink(outside.file("other").c_str(), dir_.file("9.video").c_str()), 0);
    video_.addVideo("9.video");
    // Both streams are caught, but the standard output is thrown away: the message looked for
    // below goes to standard error.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool read = video_.readVideo("9.video");
    testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read);
    // That message would mean the target's bytes had been compared with the header, so its absence
    // shows the link was not followed.
    EXPECT_EQ(log.find("Video Format Doesn't Match"), std::string::npos) << log;
    EXPECT_TRUE(video_.readVideo("8.video"));
}

// Ids are compared as numbers, not as text, where 10.video would come before 2.video. In the
// second row the 13 files run from 20 to 32, and 20 is deleted although it was created last.
TEST_F(VideoStoreTest, TheStoreKeepsTwelveVideosByTheirIds) {
    struct Row {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> kept;
    } rows[] = {
        {"twelve: none deleted",
         {"5.video", "1.video", "2.video", "3.video", "4.video", "6.video", "7.video", "8.video", "9.video", "10.video",
          "11.video", "12.video"},
         {"1.video", "2.video", "3.video", "4.video", "5.video", "6.video", "7.video", "8.video", "9.video",
          "10.video", "11.video", "12.video"}},
        {"thirteen: the lowest id goes, whatever the listing order",
         {"25.video", "21.video", "22.video", "23.video", "24.video", "26.video", "27.video", "28.video", "29.video",
          "30.video", "31.video", "32.video", "20.video"},
         {"21.video", "22.video", "23.video", "24.video", "25.video", "26.video", "27.video", "28.video", "29.video",
          "30.video", "31.video", "32.video"}},
        {"other names are not videos of the store",
         {"1.video", "a1.video", "1.video.video", "-2.video", ".video", "99999999999.video", "3.mp4"},
         {"1.video"}},
    };
    for (const Row& row : rows) {
        wren::test::TempDir dir;
        for (const std::string& file : row.files) ASSERT_TRUE(dir.write(file, "v")) << row.what;
        video_.scanVideos(dir.path());
        std::vector<std::string> kept = names(video_.videoFiles());
        // The order in which the store lists its videos is not part of this test, so they are put
        // in the order of their ids before the comparison.
        std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
            return VideoMgr::videoId(a) < VideoMgr::videoId(b);
        });
        EXPECT_EQ(kept, row.kept) << row.what;
        for (const std::string& file : row.files) {
            const bool keptFile = std::find(row.kept.begin(), row.kept.end(), file) != row.kept.end();
            // A negative id marks a name that is no video. Such files are left out of the list but
            // stay on the disk; a file disappears only if its name has an id and it was not kept.
            const bool video = VideoMgr::videoId(file) >= 0;
            EXPECT_EQ(std::filesystem::exists(dir.file(file)), keptFile || !video) << row.what << ": " << file;
        }
    }
}

TEST_F(VideoStoreTest, DownloadedVideosNeedAVideoName) {
    kestrel::ScriptSystem::instance().evaluateString(R"(
        Video = {}
        function Video.downloadBattle(url, name, store, play)
            calls[#calls + 1] = 'download ' .. url .. ' ' .. name .. ' ' .. tostring(play)
        end
    )");
    video_.downloadVideo("http://host/videos/77.video", true);
    video_.downloadVideo("http://host/videos/../../.settings", false);
    video_.downloadVideo("C:\\videos\\78.video", false);
    video_.downloadVideo(nullptr, false);
    // The name is what follows the last slash or backslash. The second address ends in .settings,
    // which has no id, and the null address is ignored, so two of the four calls reach the script.
    EXPECT_THAT(calls(), ElementsAre("download http://host/videos/77.video 77.video true",
                                     "download C:\\videos\\78.video 78.video false"));
    // Names reported as downloaded or added by hand need a numeric id as well: neither x nor nine
    // is one.
    video_.notifyVideoDownloadOK("../x.video", false);
    video_.addVideo("nine.video");
    EXPECT_THAT(video_.videoFiles(), IsEmpty());
    video_.notifyVideoDownloadOK("77.video", false);
    EXPECT_TRUE(video_.isExistVideo("77.video"));
    EXPECT_TRUE(video_.isExistVideo("/some/folder/77.video")) << "the file-name part is compared";
    EXPECT_FALSE(video_.isExistVideo("78.video"));
}

// Names the scripts add are kept once each, and only so many.
TEST_F(VideoStoreTest, AddedNamesAreKeptOnceAndSoMany) {
    for (int i = 0; i < 3; ++i) video_.addVideo("5.video");
    EXPECT_EQ(video_.videoFiles().size(), 1u);
    // The names run from 10 upwards and differ from each other and from 5.video, so the limit
    // alone stops the list from growing.
    for (size_t i = 0; i < 2 * VideoMgr::kMaxAddedVideos; ++i) video_.addVideo((std::to_string(i + 10) + ".video").c_str());
    EXPECT_EQ(video_.videoFiles().size(), VideoMgr::kMaxAddedVideos);
}

// A refused video changes nothing, and the reader says on standard output why; a video
// that reads takes the recording's place and says so too.
TEST_F(VideoStoreTest, ADamagedVideoIsNotReadAndLeavesTheRecording) {
    // One byte after the header is too little for a chunk's type and size. The reader then reports
    // 0 for both, not the 7 it found.
    ASSERT_TRUE(dir_.write("5.video", std::string(BattleVideoFile::kHeader, BattleVideoFile::kHeaderBytes) + "\7"));
    ASSERT_TRUE(dir_.write("8.video", "Mark:QM,version:9"));
    video_.scanVideos(dir_.path());
    // Stands for the recording in memory. It must still be the single event after each refused
    // file.
    video_.events.emplace(60, 1);
    struct Row {
        const char* name;
        std::vector<std::string> said;
    } rows[] = {
        {"5.video", {"VideoHeader Format of File   Mark:QM,version:1.0.1,Code:Binary", "VideoReadFail! DateType 0, DateSize 0"}},
        {"8.video", {"VideoHeader Format of System Mark:QM,version:1.0.1,Code:Binary",
                     "VideoHeader Format of File   Mark:QM,version:9", "VideoReadFail!"}},
        {"6.video", {"VideoReadFail! 6.video cannot be opened"}},
    };
    for (const Row& row : rows) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(video_.readVideo(row.name)) << row.name;
        const std::string said = ::testing::internal::GetCapturedStdout();
        for (const std::string& line : row.said) EXPECT_THAT(said, HasSubstr(line)) << row.name;
        EXPECT_THAT(said, Not(HasSubstr("VideoReadSuccess"))) << row.name;
        EXPECT_EQ(video_.events.size(), 1u) << row.name;
    }

    video_.clear();
    video_.clock = 240;
    // The route text is emptied to show that its chunk is still written and read, reported below
    // as type 5 with size 0.
    video_.routeText.clear();
    VideoSoliderData drop;
    video_.addDrop(240, drop);
    video_.addControlFire(240, kestrel::Vector2F(1.5f, 2.0f));
    video_.addEvent(240, VideoMgr::kEventControlFire);
    ASSERT_TRUE(video_.saveVideo(9, nullptr));
    video_.addVideo("9.video");
    video_.clear();
    // An event the saved file does not hold: it must be gone after the read, which shows that the
    // tables are replaced and not added to.
    video_.events.emplace(60, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(video_.readVideo("9.video"));
    const std::string said = ::testing::internal::GetCapturedStdout();
    for (const char* line : {"Video DateType 5, DateSize0", "Video DateType 2, DateSize1", "240, x = 1.500000, y = 2.000000",
                             "getFightTime 240", "VideoReadSuccess"}) {
        EXPECT_THAT(said, HasSubstr(line));
    }
    EXPECT_EQ(video_.events.count(60), 0u) << "the recording was replaced";
    EXPECT_EQ(video_.events.count(240), 1u);
}

// A new battle never takes the place of a video there already: a taken id gives way to
// one above every video of the folder, so that the store still lets the oldest go.
TEST_F(VideoStoreTest, ANewBattleTakesAFreeId) {
    struct Row {
        const char* what;
        std::vector<std::string> there;
        // Written after the store looked at the folder.
        std::vector<std::string> later;
        // The id asked for; the name in saved below is the one the video must end up with.
        uint32_t id;
        std::string saved;
    } rows[] = {
        {"a free id", {"1.video"}, {}, 3, "3.video"},
        {"a kept video's id", {"1.video"}, {}, 1, "2.video"},
        {"above every kept one", {"5.video", "9.video", "2.video"}, {}, 5, "10.video"},
        {"a video the store has not seen", {"1.video"}, {"6.video"}, 6, "7.video"},
        {"a folder under the name", {}, {"4.video/x"}, 4, "1.video"},
        {"the last id taken", {"4294967295.video", "1.video"}, {}, 4294967295u, "2.video"},
    };
    for (const Row& row : rows) {
        wren::test::TempDir dir;
        for (const std::string& file : row.there) ASSERT_TRUE(dir.write(file, "earlier " + file)) << row.what;
        // The folder is looked at before the later files are written, so the save cannot rely on
        // the list alone and has to check the disk.
        video_.scanVideos(dir.path());
        for (const std::string& file : row.later) ASSERT_TRUE(dir.write(file, "earlier " + file)) << row.what;
        video_.startRecording();
        NotedShooting listener;
        ASSERT_TRUE(video_.saveVideo(row.id, &listener)) << row.what;
        EXPECT_THAT(listener.heard, ElementsAre(dir.file(row.saved) + " " + row.saved)) << row.what;
        // The first bytes of the video header, enough to tell a real video from the "earlier"
        // texts.
        EXPECT_EQ(fileText(dir.file(row.saved)).substr(0, 6), "Mark:Q") << row.what;
        for (const std::string& file : row.there) {
            EXPECT_EQ(fileText(dir.file(file)), "earlier " + file) << row.what << ": " << file;
        }
        for (const std::string& file : row.later) {
            EXPECT_EQ(fileText(dir.file(file)), "earlier " + file) << row.what << ": " << file;
        }
    }
}

// The routes of an attack of one route from cell x0 along a row, as a route text.
std::string routeTextFrom(float x0, uint32_t delay) {
    RouteRecord r;
    // Twenty points half a cell apart, so the route runs from x0 to x0 + 9.5 in row 20. Two
    // callers with different x0 or delay get texts that can be told apart.
    for (int i = 0; i < 20; ++i) r.points.push_back(cellToScene(x0 + 0.5f * float(i), 20.0f));
    r.launchDelay = delay;
    army_t units;
    units.type = fighttest::id("Infantry");
    units.dropTimes = {100, 200};
    r.troops.push_back(units);
    return routetext::write(1, {&r});
}

// What a refused video must leave as it was: the bound routes (as a route text), the
// recording and the fight.
struct BattleState {
    std::string routes;
    int32_t routeState = 0;
    std::string routeText;
    std::string mapJson;
    std::vector<int32_t> fightTimes;
    std::vector<std::pair<int32_t, int32_t>> events;
    size_t drops = 0;
    size_t taps = 0;
    size_t moats = 0;
    int32_t clock = 0;
    int playing = 0;
    int32_t fightState = 0;
    size_t tickListeners = 0;
    // Compares the fields one by one, so a field added above is part of the comparison without
    // further work. It still has to be filled in battleState, or both sides hold its default and
    // always agree.
    bool operator==(const BattleState&) const = default;
};

BattleState battleState() {
    const RouteController& controller = GameController::instance().routeController();
    const VideoMgr& video = VideoMgr::instance();
    std::vector<RouteRecord> records;
    for (const SplineRoute* route : controller.routes()) {
        // The record is copied, so clearing its serial below does not touch the bound route.
        records.push_back(route->record());
        // A bound route's number is its own, not the text's.
        records.back().serial = 0;
    }
    // The pointers are collected in a second loop, once records has its final size: adding to the
    // vector may move its elements and leave earlier pointers dangling.
    std::vector<const RouteRecord*> written;
    for (const RouteRecord& r : records) written.push_back(&r);
    BattleState state;
    state.routes = routetext::write(1, written);
    state.routeState = controller.state();
    state.routeText = video.routeText;
    state.mapJson = video.mapJson;
    state.fightTimes = video.fightTimes;
    state.events.assign(video.events.begin(), video.events.end());
    state.drops = video.drops.size();
    state.taps = video.controlFires.size();
    state.moats = video.moatSpells.size();
    state.clock = video.clock;
    state.playing = video.playing;
    state.fightState = FightModel::instance().getState();
    state.tickListeners = FightModel::instance().tickListenerCount();
    return state;
}

// Where each chunk of a video file starts, and where the file ends.
std::vector<size_t> chunkStarts(const std::string& file) {
    const auto word = [&file](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(file[at + size_t(i)])) << (8 * i);
        return v;
    };
    std::vector<size_t> starts;
    size_t at = BattleVideoFile::kHeaderBytes;
    while (at < file.size()) {
        starts.push_back(at);
        const uint32_t type = word(at);
        const uint32_t size = word(at + 4);
        at += 8;
        // The size word counts records or bytes, depending on the type. A drop takes 29 bytes, a
        // tap 12, a moat spell 8 and a fight time 4; the texts give their length in bytes.
        switch (type) {
        case 1: at += 29u * size; break;
        case 2: at += 12u * size; break;
        case 3: at += 8u * size; break;
        case 7: at += 4u * size; break;
        case 4:
            // The size of chunk 4 is the number of events over all groups. Three events at
            // different times make three groups of 4 + 8 bytes, so the walk moves on by 36.
            for (uint32_t seen = 0; seen < size;) {
                const uint32_t group = word(at);
                at += 4 + 8u * group;
                seen += group;
            }
            break;
        default: at += size; break;
        }
    }
    // The end is added as a last entry, so that chunk i lies between starts[i] and starts[i + 1]
    // for the last chunk too.
    starts.push_back(file.size());
    return starts;
}

// A downloaded video that is cut, holds wrong sizes or routes that do not read is
// refused before anything is let go: the battle on screen keeps its routes, its
// recording and its fight state, and no script hears of the video. The whole video
// then plays.
TEST_F(VideoStoreTest, ARefusedVideoLeavesTheBattleAsItWas) {
    kestrel::ScriptSystem::instance().evaluateString(R"(
        LuaEntry = {}
        function LuaEntry.mapLoadWithReliveHost(map) calls[#calls + 1] = 'mapLoad ' .. map end
        Replay = {}
        function Replay.initExtraData() calls[#calls + 1] = 'initExtraData' end
        function Replay.receiveExtraData(text) calls[#calls + 1] = 'receiveExtraData ' .. text end
    )");
    RouteController& controller = GameController::instance().routeController();
    // Remembered here and put back at the end, as the controller is shared with the tests that
    // follow.
    const int32_t mode = GameController::instance().getGameMode();
    // Lets go of whatever routes the shared controller still holds, so that the picture taken
    // below shows this battle alone.
    controller.cleanUp();
    controller.unBindRoute(-1);
    // The battle on screen: its route flying, inputs recorded, the fight running.
    ASSERT_TRUE(controller.deSerialize(routeTextFrom(5.0f, 0)));
    controller.startState(4);
    controller.translateShips(1.0f, -1, 0);
    FightModel::instance().setState(FightModel::kStateRunning);
    video_.mapJson = "{\"live\":1}";
    video_.addEvent(120, VideoMgr::kEventControlFire);
    video_.addControlFire(120, kestrel::Vector2F(1.0f, 2.0f));
    video_.clock = 180;
    const BattleState before = battleState();
    // Throws away the calls made while the battle was set up, so that the empty lists expected
    // below speak of the refused videos.
    calls();

    // The video: another route, its map, a drop, a tap and a moat spell.
    VideoTables recorded;
    // Starts at another cell and with another delay than the live route, so the two cannot be
    // mistaken for each other in the comparisons.
    recorded.routeText = routeTextFrom(8.0f, 600);
    recorded.mapJson = "{\"replayed\":1}";
    VideoSoliderData drop;
    drop.skip = 0;
    drop.type = fighttest::id("Infantry");
    recorded.drops.emplace(VideoMgr::attackerKey(0), drop);
    recorded.events.emplace(VideoMgr::attackerKey(0), VideoMgr::kEventDrop);
    recorded.events.emplace(300, VideoMgr::kEventControlFire);
    recorded.controlFires.emplace(300, kestrel::Vector2F(3.0f, 4.0f));
    recorded.events.emplace(600, VideoMgr::kEventMoatSpell);
    recorded.moatSpells.emplace(600, VideoMgr::kMoatBurnStarted);
    recorded.fightTimes = {3000};
    const std::string extra = "extra";
    const std::string whole = BattleVideoFile::write(recorded, &extra);
    const std::vector<size_t> starts = chunkStarts(whole);
    ASSERT_EQ(starts.size(), 9u) << "eight chunks and the end";
    // Chunk 7 is the seventh: a video may end after it.
    const size_t afterTimes = starts[7];

    struct Row {
        std::string what;
        std::string file;
    };
    std::vector<Row> rows;
    // Cut in the header, at each chunk's start, inside its type and size, and inside
    // what it holds.
    rows.push_back({"empty", ""});
    rows.push_back({"cut in the header", whole.substr(0, BattleVideoFile::kHeaderBytes / 2)});
    // The last entry of starts is the end of the file and not a chunk, so the loop stops before
    // it.
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string chunk = "chunk " + std::to_string(i + 1);
        // The cut before chunk 8 is left out because it gives a complete video without extra data,
        // which would play.
        if (starts[i] != afterTimes) rows.push_back({"cut before " + chunk, whole.substr(0, starts[i])});
        // Six bytes keep the type whole and half of the size.
        rows.push_back({"cut in the head of " + chunk, whole.substr(0, starts[i] + 6)});
        // Needs at least two bytes of contents, so that the middle falls behind the first and
        // before the last. With 20 bytes of contents the cut keeps the head and 10 of them.
        if (starts[i + 1] > starts[i] + 9) {
            rows.push_back({"cut inside " + chunk, whole.substr(0, (starts[i] + 8 + starts[i + 1]) / 2)});
        }
    }
    // Overwrites the size word alone, 4 bytes after the chunk's start and lowest byte first, and
    // leaves the length of the file as it was. The chunk is counted from 0 in file order, so 6 is
    // the fight times.
    const auto sizeChanged = [&](size_t chunk, uint32_t size) {
        std::string changed = whole;
        for (int i = 0; i < 4; ++i) changed[starts[chunk] + 4 + size_t(i)] = char(size >> (8 * i));
        return changed;
    };
    rows.push_back({"a route text longer than the file", sizeChanged(0, 0x7fffffff)});
    rows.push_back({"a map text longer than the file", sizeChanged(1, 0xffffffffu)});
    rows.push_back({"one event more than its groups", sizeChanged(2, uint32_t(recorded.events.size() + 1))});
    // The file is long enough for a second drop, so its size alone does not give it away: the 29
    // bytes would be taken from the chunks behind it.
    rows.push_back({"one drop more than there are", sizeChanged(3, 2)});
    rows.push_back({"fight times without values", sizeChanged(6, 0)});
    // Writes a complete file around the given text, so that the chunks are in order and the routes
    // are the one thing wrong with it.
    const auto withRoutes = [&](const std::string& text) {
        VideoTables t = recorded;
        t.routeText = text;
        return BattleVideoFile::write(t, &extra);
    };
    const std::string routes = recorded.routeText;
    std::string wrongSize = routes;
    // Picks a digit that is sure to differ from the one there, whatever the route text holds at
    // that place.
    wrongSize[16] = wrongSize[16] == '0' ? '1' : '0';
    std::string race3 = routes;
    race3[9] = '3';
    rows.push_back({"a route text that is no hexadecimal", withRoutes("zz" + routes.substr(2))});
    rows.push_back({"a route text cut short", withRoutes(routes.substr(0, routes.size() / 2))});
    rows.push_back({"a route text of the wrong record size", withRoutes(wrongSize)});
    rows.push_back({"a route text of an unknown race", withRoutes(race3)});
    rows.push_back({"a route text of its header alone", withRoutes(routes.substr(0, 24))});

    // The battle is not set up again between the rows: each row is compared with the same first
    // picture, so a change made by one refused video would also show in those after it.
    for (const Row& row : rows) {
        ASSERT_TRUE(dir_.write("7.video", row.file)) << row.what;
        video_.scanVideos(dir_.path());
        ::testing::internal::CaptureStdout();
        const bool played = video_.playVideo("7.video");
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(played) << row.what;
        EXPECT_TRUE(battleState() == before) << row.what;
        EXPECT_THAT(calls(), IsEmpty()) << row.what;
        // A file with bad routes can still be a sound video file, so the reader's own failure line
        // is not asked for in rows that name a route text. The row with a route text longer than
        // the file is let off by the same words.
        if (row.what.find("route text") == std::string::npos) {
            EXPECT_THAT(said, HasSubstr("VideoReadFail!")) << row.what;
        }
    }

    ASSERT_TRUE(dir_.write("7.video", whole));
    video_.scanVideos(dir_.path());
    ::testing::internal::CaptureStdout();
    // The folder in front of the name is not used: the video is found in the store by its
    // file-name part.
    EXPECT_TRUE(video_.playVideo("/downloads/7.video"));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("VideoReadSuccess"));
    // Taken into a variable because calls() gives its list once, and the list has to be thinned
    // out before it is compared.
    std::vector<std::string> heard = calls();
    // The moat spells end with the battle let go.
    std::erase_if(heard, [](const std::string& call) { return call == "burnEnd" || call == "freezeEnd"; });
    // The order counts: the extra text is handed over first, then the map is loaded, and
    // initExtraData comes last.
    EXPECT_THAT(heard, ElementsAre("receiveExtraData extra", "mapLoad {\"replayed\":1}", "initExtraData"));
    const BattleState playing = battleState();
    uint32_t race = 0;
    std::vector<RouteRecord> videoRoutes;
    ASSERT_TRUE(routetext::read(recorded.routeText, race, videoRoutes));
    // Cleared as in battleState, or the text written here would differ from the bound route's by
    // its number.
    for (RouteRecord& r : videoRoutes) r.serial = 0;
    EXPECT_EQ(playing.routes, routetext::write(race, {&videoRoutes[0]})) << "the video's routes alone";
    EXPECT_EQ(playing.routeState, 4);
    EXPECT_EQ(playing.mapJson, recorded.mapJson);
    EXPECT_EQ(playing.events.size(), recorded.events.size());
    EXPECT_EQ(playing.playing, 1);
    // The replay begins at 0, neither at the 180 of the battle let go nor at the recorded length
    // of 3000.
    EXPECT_EQ(playing.clock, 0);
    EXPECT_EQ(playing.fightState, FightModel::kStateRunning);
    // Ends the replay and frees its routes, since the manager and the controller live on after
    // this test.
    video_.stopPlayVideo();
    controller.cleanUp();
    controller.unBindRoute(-1);
    GameController::instance().setGameMode(mode);
}

// A script called by a replayed input may stop the replay, which empties the recording:
// the inputs left in that tick are not replayed, and nothing reads the emptied tables.
TEST_F(VideoStoreTest, AScriptThatStopsTheReplayEndsItsTick) {
    kestrel::ScriptSystem::instance().evaluateString(R"(
        MoatSpell = {}
        function MoatSpell.burnStart() calls[#calls + 1] = 'burn'; videos:stopPlayVideo() end
        function MoatSpell.freezeStart() calls[#calls + 1] = 'freeze' end
    )");
    // The Lua function looks up videos when it is called, so it is enough that the object is
    // registered before the tick.
    kestrel::ScriptSystem::instance().registerGlobalObject("VideoMgr", "videos", &video_);
    // The replay is set up by hand, without a file: the flag is on and the clock stands at the
    // time of both inputs.
    video_.playing = 1;
    video_.clock = 120;
    video_.events.emplace(120, VideoMgr::kEventMoatSpell);
    video_.events.emplace(120, VideoMgr::kEventMoatSpell);
    // The burn goes in before the freeze, and equal times keep that order, so the script that
    // stops the replay runs while the freeze is still waiting.
    video_.moatSpells.emplace(120, VideoMgr::kMoatBurnStarted);
    video_.moatSpells.emplace(120, VideoMgr::kMoatFreezeStarted);
    video_.onTimer(60);
    // The second event was due in the same tick. A loop that went on after the script returned
    // would step through tables that stopPlayVideo had emptied, so the replay has to look again
    // after each call.
    EXPECT_THAT(calls(), ElementsAre("burn"));
    EXPECT_TRUE(video_.events.empty());
    video_.clear();
}

}  // namespace
