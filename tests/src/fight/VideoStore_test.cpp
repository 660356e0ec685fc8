#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/fight/VideoMgr.h"
#include "tests/src/fight/FightFixture.h"
#include "tests/support/TempDir.h"

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NotedShooting : public VideoShootingListener {
public:
    void onVideoShootingFinish(const char* path, const char* name) override {
        heard.push_back(std::string(path) + " " + name);
    }
    std::vector<std::string> heard;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names(const std::vector<std::pair<int64_t, std::string>>& kept) {
    std::vector<std::string> out;
    for (const auto& file : kept) out.push_back(file.second);
    return out;
}

class VideoStoreTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        video_.scanVideos(dir_.path());
    }
    void TearDown() override {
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
    video_.clock = video_.fightTimes[0];
    ASSERT_TRUE(video_.saveVideo(42, nullptr));
    EXPECT_EQ(fileText(dir_.file("42.video")), first);
}

TEST_F(VideoStoreTest, AFileThatCannotBeWrittenIsNoSavedVideo) {
    ASSERT_TRUE(dir_.write("plain", "not a folder"));
    video_.scanVideos(dir_.file("plain"));
    video_.startRecording();
    NotedShooting listener;
    EXPECT_FALSE(video_.saveVideo(7, &listener));
    EXPECT_THAT(listener.heard, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("plain/7.video")));
    EXPECT_EQ(fileText(dir_.file("plain")), "not a folder");
}

// Links planted in the store under a video's names lead nowhere: a save neither writes
// through a link left at its temporary file nor keeps the link at the video's name, and
// a link under a video's name reads as no video.
TEST_F(VideoStoreTest, LinksInTheStoreAreNeverFollowed) {
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("victim", "victim"));
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir_.file("7.video.part").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir_.file("7.video").c_str()), 0);
    video_.startRecording();
    ASSERT_TRUE(video_.saveVideo(7, nullptr));
    EXPECT_EQ(outside.read("victim"), "victim");
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.file("7.video")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("7.video.part")));

    // A damaged file outside, behind a video's name, is never read.
    ASSERT_TRUE(outside.write("other", "not a video"));
    ASSERT_EQ(symlink(outside.file("other").c_str(), dir_.file("8.video").c_str()), 0);
    video_.addVideo("8.video");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool read = video_.readVideo("8.video");
    testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read);
    EXPECT_EQ(log.find("Video Format Doesn't Match"), std::string::npos) << log;
    EXPECT_TRUE(video_.readVideo("7.video"));
}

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
        std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
            return VideoMgr::videoId(a) < VideoMgr::videoId(b);
        });
        EXPECT_EQ(kept, row.kept) << row.what;
        for (const std::string& file : row.files) {
            const bool keptFile = std::find(row.kept.begin(), row.kept.end(), file) != row.kept.end();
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
    EXPECT_THAT(calls(), ElementsAre("download http://host/videos/77.video 77.video true",
                                     "download C:\\videos\\78.video 78.video false"));
    video_.notifyVideoDownloadOK("../x.video", false);
    video_.addVideo("nine.video");
    EXPECT_THAT(video_.videoFiles(), IsEmpty());
    video_.notifyVideoDownloadOK("77.video", false);
    EXPECT_TRUE(video_.isExistVideo("77.video"));
    EXPECT_TRUE(video_.isExistVideo("/some/folder/77.video")) << "the file-name part is compared";
    EXPECT_FALSE(video_.isExistVideo("78.video"));
}

TEST_F(VideoStoreTest, ADamagedVideoIsNotPlayedAndLeavesNoRecording) {
    ASSERT_TRUE(dir_.write("5.video", std::string(BattleVideoFile::kHeader, BattleVideoFile::kHeaderBytes) + "\7"));
    video_.scanVideos(dir_.path());
    video_.events.emplace(60, 1);
    EXPECT_FALSE(video_.readVideo("5.video"));
    EXPECT_TRUE(video_.events.empty());
    EXPECT_FALSE(video_.readVideo("6.video")) << "a video that is not there";
}

// A script called by a replayed input may stop the replay, which empties the recording:
// the inputs left in that tick are not replayed, and nothing reads the emptied tables.
TEST_F(VideoStoreTest, AScriptThatStopsTheReplayEndsItsTick) {
    kestrel::ScriptSystem::instance().evaluateString(R"(
        MoatSpell = {}
        function MoatSpell.burnStart() calls[#calls + 1] = 'burn'; videos:stopPlayVideo() end
        function MoatSpell.freezeStart() calls[#calls + 1] = 'freeze' end
    )");
    kestrel::ScriptSystem::instance().registerGlobalObject("VideoMgr", "videos", &video_);
    video_.playing = 1;
    video_.clock = 120;
    video_.events.emplace(120, VideoMgr::kEventMoatSpell);
    video_.events.emplace(120, VideoMgr::kEventMoatSpell);
    video_.moatSpells.emplace(120, VideoMgr::kMoatBurnStarted);
    video_.moatSpells.emplace(120, VideoMgr::kMoatFreezeStarted);
    video_.onTimer(60);
    EXPECT_THAT(calls(), ElementsAre("burn"));
    EXPECT_TRUE(video_.events.empty());
    video_.clear();
}

}  // namespace
