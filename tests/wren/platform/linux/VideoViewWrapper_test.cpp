/*
 * Drives the video wrapper through its public calls and checks three things: which events reach
 * its owner, which settings reach the movie player, and how relative paths are resolved. The owner
 * gathers events as letters, so a whole sequence is compared as one string. Wrappers are reference
 * counted: a test retains what create returns, and the wrapper must be gone before its owner,
 * which takes both a release and a clearing of the current pool.
 */
#include "wren/platform/linux/VideoViewWrapper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/wren/platform/linux/RenderViewFixture.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/MoviePlayer.h"

namespace wren::platform {
namespace {

// The owner, writing down the events: P playing, A paused, S stopped, C completed.
struct Owner : VideoPlayer {
    std::string heard;
    // Picks the letter by indexing the string with the event number: 0 gives P, 1 A, 2 S and 3 C.
    // The numbering of the events therefore has to stay 0 to 3 in this order.
    void onPlayEvent(int event) override { heard += "PASC"[event]; }
};

class VideoViewWrapperTest : public test::RenderViewTest {
protected:
    VideoViewWrapper* wrapper(Owner& owner) {
        VideoViewWrapper* made = VideoViewWrapper::create(&owner);
        made->retain();
        made_.push_back(made);
        return made;
    }
    void TearDown() override {
        for (VideoViewWrapper* w : made_) w->release();
        RenderViewTest::TearDown();
    }
    // One reference is held for each entry and given back in TearDown. A test that releases its
    // wrapper itself must empty this list first, or the reference would be given back twice.
    std::vector<VideoViewWrapper*> made_;
};

TEST_F(VideoViewWrapperTest, NothingPlaysSoAPlayingMovieFinishesOnTheNextFrame) {
    // Each letter a call or a frame: p play, a pause, r resume, s stop, f the end of
    // the frame in which the calls before it were made, and the whole next frame.
    struct Row {
        const char* calls;
        const char* heard;
    };
    // In "pafrf" play and pause give P and A, the paused movie does not finish during the frames,
    // resume gives a second P, and the next frames bring C: "PAPC". Calls that change nothing stay
    // silent: a second play, a resume while playing, and a pause, resume or stop with nothing
    // started or after completion.
    const Row rows[] = {
        {"pf", "PC"},     {"psf", "PS"},     {"paf", "PA"},     {"pafrf", "PAPC"}, {"rf", ""},
        {"af", ""},       {"ppf", "PC"},      {"pfpf", "PCPC"},  {"pfsf", "PC"},    {"pfrf", "PC"},
        {"prf", "PC"},    {"pasf", "PAS"},   {"sf", ""},
    };
    for (const Row& row : rows) {
        Owner owner;
        // Made directly and not through wrapper(), because the owner of a row ends with the loop
        // pass while wrapper() would hold its reference until TearDown.
        VideoViewWrapper* w = VideoViewWrapper::create(&owner);
        w->retain();
        w->setURL(VideoViewWrapper::URL, "http://example.com/intro.mp4");
        for (const char* c = row.calls; *c; ++c) {
            switch (*c) {
            case 'p': w->play(); break;
            case 'a': w->pause(); break;
            case 'r': w->resume(); break;
            case 's': w->stop(); break;
            case 'f': frames(2); break;
            }
        }
        EXPECT_EQ(owner.heard, row.heard) << row.calls;
        // The wrapper goes before its owner.
        w->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(VideoViewWrapperTest, ThePlayerKeepsWhatItIsToldAndLiesOverTheRenderView) {
    test::TempDir dir;
    { std::ofstream(dir.file("intro.mp4")) << "not a movie"; }
    // The file utilities are one shared instance, so the old search paths are kept here and put
    // back at the end.
    const std::vector<std::string> searchPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.path());
    Owner owner;
    VideoViewWrapper* w = wrapper(owner);
    EXPECT_FALSE(w->isFullScreenEnabled());
    // Given before there is a URL, this setting must still show in the player fetched after
    // setURL, as ASPECT_FIT below.
    w->setKeepRatioEnabled(true);
    w->setFrame(10, 20, 300, 200);
    w->setURL(VideoViewWrapper::FILE, "intro.mp4");
    MoviePlayer* player = w->getMoviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getContentURL(), dir.file("intro.mp4"));
    EXPECT_EQ(player->getSourceType(), MoviePlayer::SourceType::FILE);
    EXPECT_EQ(player->getScalingMode(), MoviePlayer::ScalingMode::ASPECT_FIT);
    EXPECT_FALSE(player->allowsAirPlay());
    EXPECT_EQ(player->getControlStyle(), MoviePlayer::ControlStyle::EMBEDDED);
    EXPECT_TRUE(player->getView()->isUserInteractionEnabled());
    EXPECT_TRUE(player->getView()->hasClearBackground());
    ASSERT_EQ(renderView_->getSubviews().size(), 1);
    EXPECT_EQ(renderView_->getSubviews().at(0), player->getView());

    w->setKeepRatioEnabled(false);
    EXPECT_EQ(player->getScalingMode(), MoviePlayer::ScalingMode::FILL);
    w->setFrame(1, 2, 3, 4);
    EXPECT_EQ(player->getView()->getFrame(), Rect(1, 2, 3, 4));
    w->setVisible(false);
    EXPECT_TRUE(player->getView()->isHidden());
    w->setVisible(true);
    EXPECT_FALSE(player->getView()->isHidden());
    w->setFullScreenEnabled(true);
    EXPECT_TRUE(w->isFullScreenEnabled());
    w->seekTo(12.5f);
    EXPECT_FLOAT_EQ(player->getCurrentPlaybackTime(), 12.5f);

    // A second movie replaces the first without a word about it.
    w->play();
    w->setURL(VideoViewWrapper::URL, "http://example.com/b.mp4");
    frames(2);
    // Still the single P from play(): the replaced movie reports neither S nor C, and the new one
    // does not start by itself.
    EXPECT_EQ(owner.heard, "P");
    ASSERT_EQ(renderView_->getSubviews().size(), 1);
    EXPECT_NE(renderView_->getSubviews().at(0), player->getView());
    EXPECT_EQ(w->getMoviePlayer()->getContentURL(), "http://example.com/b.mp4");
    EXPECT_EQ(w->getMoviePlayer()->getSourceType(), MoviePlayer::SourceType::STREAMING);

    // Released, the wrapper takes its view away.
    made_.clear();
    w->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(renderView_->getSubviews().empty());
    FileUtils::getInstance()->setSearchPaths(searchPaths);
}

// A path that leads to no data file comes back as it was given, so the result alone does not tell
// a caller that the lookup found nothing.
TEST_F(VideoViewWrapperTest, PathsResolveAmongTheDataFiles) {
    EXPECT_EQ(VideoViewWrapper::fullPathFromRelativePath("/abs/movie.mp4"), "/abs/movie.mp4");
    EXPECT_EQ(VideoViewWrapper::fullPathFromRelativePath("nowhere/movie.mp4"), "nowhere/movie.mp4");
    EXPECT_EQ(VideoViewWrapper::fullPathFromRelativePath(""), "");
}

}  // namespace
}  // namespace wren::platform
