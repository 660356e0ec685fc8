// The game's own flow, run as `skyfort --headless --frames N --screenshot F.png` over
// the sample data: from the loading screen to the home base, offline and through an
// asset update served over TLS.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/script/update/UpdateManager.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/VersionFileWriter.h"
#include "wren/platform/TrustStore.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::languageFile;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;
using wren::test::HttpTestServer;
using Pixel = std::array<uint8_t, 4>;

// The home screen's frames in the sample (scripts/shell_sample.cpp) and the sample
// base's colours (scripts/world_sample.cpp).
constexpr Pixel kCrystalBar{200, 60, 200, 255};
constexpr Pixel kBarBack{30, 30, 40, 255};
constexpr Pixel kBadge{220, 40, 40, 255};
constexpr Pixel kGround{64, 120, 56, 255};
constexpr Pixel kTownHall{60, 90, 200, 255};
constexpr Pixel kLoadingBackground{24, 44, 84, 255};
// The task bars' fill and groove (scripts/world_sample.cpp).
constexpr Pixel kTaskFill{60, 220, 80, 255};
constexpr Pixel kTaskBack{30, 30, 30, 255};
// Where the town hall's task bar can hang in the home screenshot.
constexpr int kTaskBarLeft = 500, kTaskBarRight = 640, kTaskBarTop = 250, kTaskBarBottom = 312;

// A colour of the home screen under the cover of the notice board its first entry opens
// (scripts/small_screens_sample.cpp: (8, 8, 12) at 160 of 255), as the blending draws it.
Pixel underTheBoard(const Pixel& c) {
    constexpr Pixel kCover{8, 8, 12, 255};
    constexpr double kCoverAlpha = 160.0 / 255.0;
    Pixel out{};
    for (int i = 0; i < 3; ++i) out[i] = uint8_t(c[i] * (1.0 - kCoverAlpha) + kCover[i] * kCoverAlpha + 0.5);
    out[3] = uint8_t((kCoverAlpha * kCoverAlpha + c[3] / 255.0 * (1.0 - kCoverAlpha)) * 255.0 + 0.5);
    return out;
}

// The home screen's HUD over the sample base, as the sample scripts fill it (the
// picture runs top-down), under the notice board's cover: the crystal bar at 500 of
// 1000, full on its left half and empty on its right; the battle log's badge at the
// right edge counting its three entries; the ground and the town hall of the base between
// the panels, above the board at the foot.
void expectHomeOverTheBase(const Picture& picture) {
    const struct {
        int x, y;
        Pixel colour;
        const char* what;
    } points[] = {
        {770, 30, kCrystalBar, "the crystal bar's full half"}, {880, 30, kBarBack, "its empty half"},
        {1098, 202, kBadge, "the battle log's badge"},          {150, 580, kGround, "the base's ground"},
        {568, 312, kTownHall, "the town hall"},
    };
    for (const auto& p : points) {
        EXPECT_TRUE(near(picture.at(p.x, p.y), underTheBoard(p.colour))) << p.what << ": " << show(picture.at(p.x, p.y));
    }
}

// Pixels of the tip area (above the middle of the window, where the newest tip stands)
// that are plainly the green of a plain tip, even mostly faded over the home screen.
int greenTipPixels(const Picture& picture) {
    int green = 0;
    for (int y = 150; y < 350; ++y) {
        for (int x = 300; x < 836; ++x) {
            const Pixel p = picture.at(x, y);
            // The town hall's task bar (see townHallBarShare) is green too.
            if (x >= kTaskBarLeft && x < kTaskBarRight && y >= kTaskBarTop && y < kTaskBarBottom) continue;
            green += p[1] > p[0] + 90 && p[1] > p[2] + 90 ? 1 : 0;
        }
    }
    return green;
}

// The town hall's task bar: the fill's share of the bar on the row above the town hall
// where the bar is widest; -1 without a bar.
double townHallBarShare(const Picture& picture) {
    int bestFill = 0, bestBack = 0;
    for (int y = kTaskBarTop; y < kTaskBarBottom; ++y) {
        int fill = 0, back = 0;
        for (int x = kTaskBarLeft; x < kTaskBarRight; ++x) {
            fill += near(picture.at(x, y), underTheBoard(kTaskFill), 12) ? 1 : 0;
            back += near(picture.at(x, y), underTheBoard(kTaskBack), 12) ? 1 : 0;
        }
        if (fill > 0 && back > 0 && fill + back > bestFill + bestBack) {
            bestFill = fill;
            bestBack = back;
        }
    }
    return bestFill + bestBack == 0 ? -1.0 : double(bestFill) / double(bestFill + bestBack);
}

std::string sampleFile(const std::string& name) {
    std::ifstream in(SKYFORT_SOURCE_DIR "/assets/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The sample scripts' account of a player who chose mankind before: the boot goes
// straight to the base.
bool writeReturningPlayer(const kestrel::test::TestFolders& folders) {
    return folders.writeWritable("account.json", "{\"camp\":1}");
}

// The sample's main.lua as an update brings it: its boot adds a green tip.
std::string updatedMainScript() {
    return sampleFile("datafiles/script/main.lua") + "\ntips:addTips(\"Your base was updated\", false)\n";
}

// The writable folder's description of the update server `server`.
bool writeUpdateServer(const kestrel::test::TestFolders& folders, const HttpTestServer& server) {
    return folders.writeWritable("datafiles/script/UpdateServer.lua",
                                 "UpdateServer = { base = \"" + server.url("/files") +
                                     "\", branch = \"update\", channel = \"release\" }\n");
}

// An update server over TLS serving a folder of its own: the release's files lie under
// `root`; `publish` writes them there with a version file "1.0.1" listing them.
struct UpdateSite {
    HttpTestServer server{HttpTestServer::Security::Tls};
    wren::test::TempDir served;
    const std::string root = "update/linux/release/";

    UpdateSite() { server.serveFolder(served.path()); }

    bool publish(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<wren::test::VersionRecord> records;
        for (const auto& [path, bytes] : files) {
            if (!served.write(root + path, bytes)) return false;
            records.push_back(wren::test::recordOf(served.file(root), path));
        }
        return served.write(root + "flist.bin", wren::test::versionFileText({{"1.0.1", records, {}}}));
    }
};

TEST(GameFlowProgram, OfflineTheGameReachesTheHomeScreen) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    kestrel::test::TestFolders::get().clear();
    ASSERT_TRUE(writeReturningPlayer(kestrel::test::TestFolders::get()));
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("", 240, dir.file("home.png"), picture, errors)) << errors;
    expectHomeOverTheBase(picture);
    EXPECT_EQ(greenTipPixels(picture), 0) << "the shipped boot shows no tip";
    // The sample's town hall is being upgraded, half its time gone: its task bar hangs
    // over it half filled.
    EXPECT_NEAR(townHallBarShare(picture), 0.5, 0.1);
}

// A new player's first start (a writable folder without the sample account): the boot
// ends on the camp choice, the preface's first lines over both sides, no base.
TEST(GameFlowProgram, ANewPlayerStartsOnTheCampChoice) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    kestrel::test::TestFolders::get().clear();
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("", 240, dir.file("first.png"), picture, errors)) << errors;
    // The preface stands on its own ground (scripts/small_screens_sample.cpp) over both
    // sides, which wait under it for a tap; the picture top-down.
    constexpr Pixel kPrefaceGround{18, 20, 32, 255};
    for (const auto& [x, y] : {std::pair{60, 600}, std::pair{400, 40}, std::pair{1100, 600}, std::pair{700, 40}}) {
        EXPECT_TRUE(near(picture.at(x, y), kPrefaceGround)) << x << "," << y << ": " << show(picture.at(x, y));
    }
    EXPECT_FALSE(near(picture.at(770, 30), kCrystalBar)) << "the home screen's HUD shows";
    EXPECT_EQ(kestrel::test::TestFolders::get().readWritable("account.json"), "") << "a camp was saved unchosen";
    kestrel::test::TestFolders::get().clear();
}

// An update over TLS: the server's main.lua adds a green tip when the boot runs it.
// While a file of the update drips in, the loading screen's status line shows the
// percentage (here the translated text is "%d%%"); once every file is in, the boot runs
// the new main.lua and the home screen opens under its tip.
TEST(GameFlowProgram, AnUpdateOverTlsBootsItsOwnScript) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    folders.clear();
    UpdateSite site;
    HttpTestServer& server = site.server;
    ASSERT_TRUE(server.running());
    const std::string& root = site.root;
    const std::string mainScript = updatedMainScript();
    ASSERT_FALSE(mainScript.empty());
    ASSERT_TRUE(site.publish({{"datafiles/script/main.lua", mainScript}, {"datafiles/data/slow.bin", std::string(3000, 's')}}));
    // The writable folder points the game at the server and chooses English, whose
    // download text is the bare percentage.
    ASSERT_TRUE(writeUpdateServer(folders, server));
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    ASSERT_TRUE(writeReturningPlayer(folders));
    ASSERT_TRUE(folders.writeWritable("datafiles/language/ENG.mlt",
                                      languageFile({{"TID_ASSERT_CHECK_UPDATE", "Checking for updates, please wait..."},
                                                    {"TID_ASSERT_DOWNLOADING_RES", "%d%%"},
                                                    {"TID_ASSERT_LOADING_RES", "Loading..."}})));
    wren::setTrustedCertificatesFile(server.certificateFile());
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;

    // The slow file drips a byte every 10 ms: the run ends long before it has come.
    server.setDripMillis(10);
    server.setFault(root + "datafiles/data/slow.bin", HttpTestServer::Fault::Drip);
    ASSERT_TRUE(runScene("", 120, dir.file("dripping.png"), picture, errors)) << errors;
    EXPECT_TRUE(near(picture.at(4, 4), kLoadingBackground)) << show(picture.at(4, 4));
    // The status line (at design height 112, picture row 528) holds a short text in the
    // middle: the percentage, not the far wider checking text.
    int middle = 0, wide = 0;
    for (int y = 512; y < 546; ++y) {
        for (int x = 300; x < 836; ++x) {
            if (picture.at(x, y)[0] <= 180) continue;
            (x > 520 && x < 616 ? middle : wide) += 1;
        }
    }
    EXPECT_GT(middle, 20);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(greenTipPixels(picture), 0);

    server.clearFaults();
    ASSERT_TRUE(runScene("", 240, dir.file("updated.png"), picture, errors)) << errors;
    expectHomeOverTheBase(picture);
    EXPECT_GT(greenTipPixels(picture), 40);
    EXPECT_EQ(folders.readWritable("datafiles/script/main.lua"), mainScript);

    wren::setTrustedCertificatesFile("");
    folders.clear();
}

// An update server that attacks: one file under two names, a file listed twice, a
// version name of megabytes, a version file that trickles in past its deadline (a
// short one, set here), and a temporary file a killed update left beside a good update.
// The game draws on: each refused version file ends in the loading screen's notice
// (its sure button green over the loading background) with nothing of it kept, and the
// good update boots with the leftover gone.
TEST(GameFlowProgram, AHostileUpdateServerIsRefusedAndTheGameDrawsOn) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    UpdateSite site;
    HttpTestServer& server = site.server;
    wren::test::TempDir& served = site.served;
    ASSERT_TRUE(server.running());
    const std::string& root = site.root;
    const std::string main = "datafiles/script/main.lua";
    const std::string mainScript = updatedMainScript();
    ASSERT_TRUE(served.write(root + main, mainScript));
    const wren::test::VersionRecord record = wren::test::recordOf(served.file(root), main);
    const std::string leftover = "datafiles/script/.update-k1lled00";
    wren::setTrustedCertificatesFile(server.certificateFile());
    wren::test::TempDir dir;
    constexpr Pixel kSure{40, 130, 60, 255};
    struct Row {
        const char* name;
        std::vector<wren::test::VersionEntry> entries;
        bool trickles;
        bool boots;
    } rows[] = {
        {"one file under two names", {{"1.0.1", {record, {"./" + main, record.digest}}, {}}}, false, false},
        {"a file listed twice", {{"1.0.1", {record, record}, {}}}, false, false},
        {"a version name of 3 MiB", {{"1.0.1", {record}, {}}, {std::string(size_t{3} << 20, '9'), {}, {}}}, false,
         false},
        {"a trickling version file", {{"1.0.1", {record}, {}}}, true, false},
        {"a temporary file left", {{"1.0.1", {record}, {}}}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders.clear();
        ASSERT_TRUE(served.write(root + "flist.bin", wren::test::versionFileText(row.entries)));
        server.clearFaults();
        if (row.trickles) server.setFault(root + "flist.bin", HttpTestServer::Fault::Drip);
        UpdateManager::setDeadlines(row.trickles ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(0),
                                    std::chrono::milliseconds(0));
        ASSERT_TRUE(writeUpdateServer(folders, server));
        ASSERT_TRUE(writeReturningPlayer(folders));
        ASSERT_TRUE(folders.writeWritable(leftover, "half a file"));
        Picture picture;
        std::string errors;
        ASSERT_TRUE(runScene("", row.boots ? 240 : 60, dir.file("hostile.png"), picture, errors)) << errors;
        UpdateManager::setDeadlines({}, {});
        EXPECT_EQ(folders.readWritable(leftover), "") << "swept at the start";
        if (row.boots) {
            expectHomeOverTheBase(picture);
            EXPECT_GT(greenTipPixels(picture), 40);
            continue;
        }
        EXPECT_TRUE(near(picture.at(4, 4), kLoadingBackground)) << show(picture.at(4, 4));
        EXPECT_TRUE(near(picture.atScene(498.0f, 175.0f), kSure)) << show(picture.atScene(498.0f, 175.0f));
        EXPECT_EQ(folders.readWritable(main), "");
        EXPECT_EQ(folders.readWritable(UpdateManager::kVersionFileName), "");
    }
    server.clearFaults();
    wren::setTrustedCertificatesFile("");
    folders.clear();
}

// A broken download of the updater's script, which starts the update and then fails: it
// is set aside, the bundle's copy starts the update again and the game boots on the
// bundle's scripts; the update overwrites the broken file, and the next start runs what
// the update brought (its main.lua adds a green tip).
TEST(GameFlowProgram, ABrokenDownloadedUpdaterIsSetAsideAndTheUpdateMendsIt) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    folders.clear();
    UpdateSite site;
    HttpTestServer& server = site.server;
    ASSERT_TRUE(server.running());
    const std::string updater = "datafiles/script/AssetUpdater.lua";
    const std::string main = "datafiles/script/main.lua";
    const std::string mainScript = updatedMainScript();
    ASSERT_TRUE(site.publish({{updater, sampleFile(updater)}, {main, mainScript}}));
    ASSERT_TRUE(writeUpdateServer(folders, server));
    const std::string broken =
        "require('datafiles.script.UpdateServer') local s = UpdateServer "
        "cppAssetUpdater:start(s.base, s.branch, s.channel) cppAssetUpdater:update() error('hostile updater')";
    ASSERT_TRUE(folders.writeWritable(updater, broken));
    ASSERT_TRUE(writeReturningPlayer(folders));
    wren::setTrustedCertificatesFile(server.certificateFile());
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;

    ASSERT_TRUE(runScene("", 240, dir.file("set-aside.png"), picture, errors)) << errors;
    expectHomeOverTheBase(picture);
    EXPECT_EQ(greenTipPixels(picture), 0) << "the boot ran a downloaded main.lua after the set-aside";
    EXPECT_EQ(folders.readWritable(updater), sampleFile(updater)) << "the update did not replace the broken file";
    EXPECT_EQ(folders.readWritable(main), mainScript);

    ASSERT_TRUE(runScene("", 240, dir.file("mended.png"), picture, errors)) << errors;
    expectHomeOverTheBase(picture);
    EXPECT_GT(greenTipPixels(picture), 40) << "the next start did not run the downloads";

    wren::setTrustedCertificatesFile("");
    folders.clear();
}

}  // namespace
