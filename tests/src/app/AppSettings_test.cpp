/*
 * Runs a table of cases over the settings file, the recommended task file and the UI configuration
 * that AppGame reads and writes. Each row pairs a name with a function; the one parameterised test
 * builds a fresh fixture and hands it to the row's function, which writes its input files through
 * the fixture's helpers, calls AppGame and checks the result. Part of what is checked lives
 * outside the AppGame object, in the sound controller, the tips and the director's view. Input
 * files and frame size therefore have to be set before the load call that reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/app/DesignResolutionsSupport.h"
#include "src/ui/Tips.h"
#include "src/world/sound/SoundController.h"
#include "tests/support/GameFixture.h"
#include "wren/platform/GLView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FrameView;
using skyfort::test::GameTest;
using skyfort::test::languageFile;

// Declared ahead because the two types need each other: a row's function takes the fixture, and
// the fixture's base class is built on the row type.
class SettingsTest;

// The name becomes the last part of the GoogleTest name, so it has to be unique in the table and
// made of letters, digits or underscores.
struct SettingsCase {
    const char* name;
    std::function<void(SettingsTest&)> run;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const SettingsCase& row, std::ostream* out) { *out << row.name; }

// The engine layer up over the shared folders, with "ENG" and "ZHO" texts, and a fresh
// application object of the test's own.
class SettingsTest : public GameTest, public ::testing::WithParamInterface<SettingsCase> {
public:
    // A skip or a fatal failure inside the base SetUp returns only from that function, so the skip
    // is checked again before more is set up. The Chinese texts are written before the engine
    // layer is created, and a case that wants them gone removes them itself.
    void SetUp() override {
        GameTest::SetUp();
        if (IsSkipped()) return;
        writeLanguage("ZHO");
        ASSERT_TRUE(kestrel::Kestrel::create(AppGame::kConfigFile));
    }

    // The single text is the language code itself, so files of different languages never have
    // equal contents.
    void writeLanguage(const std::string& code) {
        writeBundle("datafiles/language/" + code + ".mlt", languageFile({{"TID_LOADING", code}}));
    }
    // A fatal assertion in a helper ends only the helper; the case that called it runs on, with
    // the failure recorded.
    void writeSettings(const std::string& xml) { ASSERT_TRUE(folders_.writeWritable(".settings", xml)); }
    std::string settings() const { return folders_.readWritable(".settings"); }
    void writeTask(const std::string& xml) { ASSERT_TRUE(folders_.writeWritable("ReconmmedTask", xml)); }
    std::string task() const { return folders_.readWritable("ReconmmedTask"); }
    // The cached entries are purged after the deletion, so that a path looked up earlier is not
    // still taken as present.
    void removeFromBundle(const std::string& name) {
        std::remove((folders_.bundle() + "/" + name).c_str());
        wren::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Call this before loadGui: the design is chosen against the frame of the view in place at
    // that moment.
    void useFrame(float width, float height) { director_->setOpenGLView(FrameView::create(width, height)); }
    // The UI configuration with these design resolutions and tip settings.
    bool loadGui(const std::string& designs, const std::string& tips = "") {
        writeBundle("datafiles/ui/gui.cfg", "<gui><DesignResolutions>" + designs + "</DesignResolutions><tips>" +
                                                tips + "</tips></gui>");
        return app.loadGuiConfig(AppGame::kGuiConfigFile);
    }
    const wren::Size& design() const { return director_->getOpenGLView()->getDesignResolutionSize(); }
    // The logger is off by default, so it is switched on first, and it stays on afterwards. An
    // ASSERT inside the action leaves only the action, so the capture is still ended and stderr
    // restored.
    static std::string logOf(const std::function<void()>& action) {
        kestrel::Logger::instance()->setEnabled(true);
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    // Constructed with the fixture, so before SetUp creates the engine layer. Cases that imitate a
    // second start make another AppGame rather than loading into this one again.
    AppGame app;
};

// Width over height is 1.5, 1.775 and about 1.333, far enough apart that a frame has one clear
// nearest design.
constexpr const char* kThreeDesigns =
    "<r width=\"960\" height=\"640\" language=\"ENG\"/><r width=\"1136\" height=\"640\" language=\"ENG\"/>"
    "<r width=\"1024\" height=\"768\" language=\"ENG\"/>";

TEST_P(SettingsTest, Case) { GetParam().run(*this); }

// Has to stand above the instantiation, which copies the rows while the file's globals are being
// initialised in order of definition.
const SettingsCase kSettingsCases[] = {
    {"AFirstStartTakesChineseWhenItsTextsAreThere",
     [](SettingsTest& t) {
         // No settings file exists yet, so the bundled language files decide; SetUp wrote the
         // Chinese one, which gives index 1.
         t.app.loadSettings();
         EXPECT_EQ(t.app.getAppLanguange(), 1);
         EXPECT_EQ(t.app.getLanguageCode(true), "ZHO");
     }},
    {"AFirstStartTakesEnglishWithOnlyItsTexts",
     [](SettingsTest& t) {
         t.removeFromBundle("datafiles/language/ZHO.mlt");
         t.app.loadSettings();
         EXPECT_EQ(t.app.getAppLanguange(), 0);
         EXPECT_EQ(t.app.getLanguageCode(true), "ENG");
     }},
    {"ALanguageAloneLeavesTheRestAtTheirDefaults",
     [](SettingsTest& t) {
         t.writeLanguage("FRE");
         // Only the language element is present. Music and audio come out on and the drop set 0,
         // with no element to say so.
         t.writeSettings("<lan value=\"2\"/>");
         t.app.loadSettings();
         EXPECT_EQ(t.app.getAppLanguange(), 2);
         EXPECT_TRUE(SoundController::instance()->isPlayMusic());
         EXPECT_TRUE(SoundController::instance()->isPlayAudio());
         EXPECT_EQ(t.app.dropSet(), 0);
     }},
    // The file is the player's own: an index the language table lacks is the first.
    {"ALanguageOutsideTheTableIsTheFirst",
     [](SettingsTest& t) {
         // One index below the table and two above it. As 12 already falls back to 0, the last
         // index can be 11 at most.
         for (const char* index : {"-1", "12", "99999"}) {
             t.writeSettings(std::string("<lan value=\"") + index + "\"/>");
             t.app.loadSettings();
             EXPECT_EQ(t.app.getAppLanguange(), 0) << index;
         }
     }},
    {"SavingThenLoadingRestoresAllFour",
     [](SettingsTest& t) {
         t.writeLanguage("GER");
         // Saving takes the drop set from the script function defined next, so the Lua state has
         // to be open first.
         ASSERT_TRUE(kestrel::ScriptSystem::instance().init());
         t.runLua("TroopMgr = {} function TroopMgr.getCurDropSet() return 3 end");
         t.writeSettings("<lan value=\"4\"/>");
         t.app.loadSettings();
         // The two switches get opposite values, so that mixing up music and audio would show.
         SoundController::instance()->setPlayMusic(false);
         SoundController::instance()->setPlayAudio(true);
         t.app.saveSettings();
         const std::string saved = t.settings();
         const size_t lan = saved.find("<lan value=\"4\""), music = saved.find("<music value=\"0\""),
                      audio = saved.find("<audio value=\"1\""), drop = saved.find("<dropsetNum value=\"3\"");
         // Checking the last position is enough. npos is the largest size_t, so an earlier element
         // that is missing breaks the chain of comparisons below.
         ASSERT_NE(drop, std::string::npos) << saved;
         EXPECT_TRUE(lan < music && music < audio && audio < drop) << saved;
         EXPECT_EQ(t.app.dropSet(), 0) << "saving leaves the drop set alone";

         // The sound controller is shared by both AppGame objects. Both switches are turned round
         // here, so the saved values can only come back through the load.
         SoundController::instance()->setPlayMusic(true);
         SoundController::instance()->setPlayAudio(false);
         AppGame again;
         again.loadSettings();
         EXPECT_EQ(again.getAppLanguange(), 4);
         EXPECT_FALSE(SoundController::instance()->isPlayMusic());
         EXPECT_TRUE(SoundController::instance()->isPlayAudio());
         EXPECT_EQ(again.dropSet(), 3);
         // Without the script function the drop set saved is 0.
         t.runLua("TroopMgr = nil");
         // This object holds 3 from its load, so a saved 0 shows that saving asks the script and
         // does not fall back on the loaded value.
         again.saveSettings();
         EXPECT_NE(t.settings().find("<dropsetNum value=\"0\""), std::string::npos);
     }},
    {"TheRecommendedTaskFileIsMadeOrOnlyItsValueChanges",
     [](SettingsTest& t) {
         t.app.loadReconmmedTask();
         EXPECT_EQ(t.app.getReconmmedTask(), 0);
         t.app.setReconmmedTask(7);
         EXPECT_NE(t.task().find("<id value=\"7\""), std::string::npos) << t.task();
         // The extra attribute and the second element are there to be lost if the file were
         // written anew instead of edited in place.
         t.writeTask("<id value=\"1\" note=\"kept\"/><other value=\"2\"/>");
         t.app.setReconmmedTask(9);
         const std::string task = t.task();
         EXPECT_NE(task.find("<id value=\"9\" note=\"kept\""), std::string::npos) << task;
         EXPECT_NE(task.find("<other value=\"2\""), std::string::npos) << task;
         AppGame again;
         again.loadReconmmedTask();
         EXPECT_EQ(again.getReconmmedTask(), 9);
     }},
    {"AFrameOfADesignsOwnSizeKeepsItsDesign",
     [](SettingsTest& t) {
         t.useFrame(1136, 640);
         ASSERT_TRUE(t.loadGui(kThreeDesigns));
         EXPECT_EQ(t.design().width, 1136.0f);
         EXPECT_EQ(t.design().height, 640.0f);
         EXPECT_EQ(t.app.layoutFolder(), "datafiles/ui/layout/1136_640_ENG/");
         EXPECT_FLOAT_EQ(t.app.uiScale(), 1.775f);
     }},
    {"AnotherFrameTakesTheNearestDesignStretched",
     [](SettingsTest& t) {
         // 2048 / 1536 is about 1.333, the ratio of 1024 by 768, so that design is chosen and
         // stretched to twice its size each way.
         t.useFrame(2048, 1536);
         ASSERT_TRUE(t.loadGui(kThreeDesigns));
         EXPECT_EQ(t.design().width, 1024.0f);
         EXPECT_EQ(t.design().height, 768.0f);
         EXPECT_EQ(t.director_->getOpenGLView()->getResolutionPolicy(), wren::ResolutionPolicy::EXACT_FIT);
         EXPECT_EQ(t.app.layoutFolder(), "datafiles/ui/layout/1024_768_ENG/");
         // The scale is the design's width over 640, here 1024 / 640 = 1.6, and not its width over
         // its height.
         EXPECT_FLOAT_EQ(t.app.uiScale(), 1.6f);
     }},
    {"OfEqualRatiosTheLaterWins",
     [](SettingsTest& t) {
         // 480 / 320 and 960 / 640 are both 1.5, equally far from the frame's 1.775, so only their
         // order in the file decides.
         t.useFrame(1136, 640);
         ASSERT_TRUE(t.loadGui("<r width=\"480\" height=\"320\" language=\"ENG\"/>"
                               "<r width=\"960\" height=\"640\" language=\"ZHO\"/>"));
         EXPECT_EQ(t.app.layoutFolder(), "datafiles/ui/layout/960_640_ZHO/");
         EXPECT_FLOAT_EQ(t.app.uiScale(), 1.5f);
     }},
    // The layout folder is named by the file, which can be downloaded: it stays under
    // the layouts.
    {"ALanguageThatIsNotAFolderNameDropsItsEntry",
     [](SettingsTest& t) {
         // Both 1136 by 640 entries fit this frame exactly and would win if kept. Ending at 960 by
         // 640 shows they were dropped.
         t.useFrame(1136, 640);
         const std::string log = SettingsTest::logOf([&t] {
             ASSERT_TRUE(t.loadGui("<r width=\"960\" height=\"640\" language=\"ENG\"/>"
                                   "<r width=\"1136\" height=\"640\" language=\"../x\"/>"
                                   "<r width=\"1136\" height=\"640\" language=\"EN/G\"/>"
                                   "<r width=\"1024\" height=\"768\" language=\"\"/>"));
         });
         EXPECT_NE(log.find("../x"), std::string::npos) << log;
         EXPECT_EQ(t.app.layoutFolder(), "datafiles/ui/layout/960_640_ENG/");
     }},
    {"NoUsableDesignLeavesTheDesignAloneButReadsTheRest",
     [](SettingsTest& t) {
         t.useFrame(2048, 1536);
         for (const char* designs : {"", "<r width=\"0\" height=\"640\"/><r width=\"960\" height=\"-1\"/><r/>"}) {
             SCOPED_TRACE(designs);
             // A new object for each list, so the folder and scale checked are not left over from
             // the list before.
             AppGame fresh;
             t.writeBundle("datafiles/ui/gui.cfg",
                           std::string("<gui><PlistArrary><p file=\"sheet.plist\"/></PlistArrary><DesignResolutions>") +
                               designs + "</DesignResolutions><tips><maxDispLine value=\"4\"/></tips></gui>");
             t.writeBundle("sheet.plist",
                           "<plist><dict><key>frames</key><dict><key>only.png</key><dict><key>frame</key>"
                           "<string>{{0,0},{1,1}}</string></dict></dict></dict></plist>");
             EXPECT_TRUE(fresh.loadGuiConfig(AppGame::kGuiConfigFile));
             // With no design chosen, the design size stays that of the frame.
             EXPECT_EQ(t.design().width, 2048.0f);
             EXPECT_EQ(t.design().height, 1536.0f);
             EXPECT_EQ(fresh.layoutFolder(), "");
             EXPECT_FLOAT_EQ(fresh.uiScale(), 1.0f);
             EXPECT_EQ(Tips::instance()->maxLines(), 4);
             EXPECT_NE(wren::ui::findPlistForFrame("only.png"), "");
         }
     }},
    {"TipsTakeTheirOpacityAndLineCount",
     [](SettingsTest& t) {
         ASSERT_TRUE(t.loadGui(kThreeDesigns, "<color rgba=\"255,255,0,128\"/>"));
         EXPECT_EQ(Tips::instance()->lineOpacity(), 128);
         EXPECT_EQ(Tips::instance()->configuredColour().r, 255);
         EXPECT_EQ(Tips::instance()->configuredColour().g, 255);
         EXPECT_EQ(Tips::instance()->configuredColour().b, 0);
         EXPECT_EQ(Tips::instance()->maxLines(), 15);
         // What does not read keeps 0, 0, 0, 255; a missing colour is logged.
         ASSERT_TRUE(t.loadGui(kThreeDesigns, "<color rgba=\"10,x\"/><maxDispLine value=\"3\"/>"));
         // Components are read from the left: 10 is taken, the x stops the reading, and green,
         // blue and opacity keep 0, 0 and 255.
         EXPECT_EQ(Tips::instance()->configuredColour().r, 10);
         EXPECT_EQ(Tips::instance()->configuredColour().g, 0);
         EXPECT_EQ(Tips::instance()->lineOpacity(), 255);
         EXPECT_EQ(Tips::instance()->maxLines(), 3);
         const std::string log = SettingsTest::logOf([&t] { ASSERT_TRUE(t.loadGui(kThreeDesigns)); });
         EXPECT_NE(log.find("color set fail: not find color config data."), std::string::npos) << log;
         // The tips reuse their oldest line when full; there is always one.
         ASSERT_TRUE(t.loadGui(kThreeDesigns, "<maxDispLine value=\"0\"/>"));
         EXPECT_EQ(Tips::instance()->maxLines(), 1);
     }},
    {"AMissingConfigurationChangesNothing",
     [](SettingsTest& t) {
         t.useFrame(2048, 1536);
         EXPECT_FALSE(t.app.loadGuiConfig("datafiles/ui/none.cfg"));
         EXPECT_EQ(t.app.layoutFolder(), "");
         EXPECT_FLOAT_EQ(t.app.uiScale(), 1.0f);
         EXPECT_EQ(t.design().width, 2048.0f);
     }},
};

// Names each test after its row, so one case can be picked with a filter ending in that name.
INSTANTIATE_TEST_SUITE_P(SettingsAndUi, SettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

}  // namespace
