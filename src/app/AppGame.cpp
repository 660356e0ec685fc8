/*
 * Runs the game from its first scene to its shutdown and publishes its objects to the Lua scripts.
 * init() starts the engine layer, reads the settings, shows the loading screen and sets a timer
 * that starts the scripts; initLogic() and initGame() later build the screens and the controller.
 * phase_ records how far this has come and guards the steps. Screens live in states_ under the
 * hash of their name, and closing one goes through the event queue to onUserEvent(). destroy()
 * takes the run down in a fixed order, after which init() can start another.
 */
#include "src/app/AppGame.h"

#include <pugixml.hpp>

#include <cstdlib>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/DesignResolutionsSupport.h"
#include "src/app/MutiLanguageVisitor.h"
#include "src/game/controller/GameController.h"
#include "src/script/GameBindings.h"
#include "src/app/GameClient.h"
#include "src/script/update/UpdateManager.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/battle/PickRemainsState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/home/HomeState.h"
#include "src/state/player/AchievementState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/player/RegisterState.h"
#include "src/state/popups/DailyTaskState.h"
#include "src/state/popups/GameActivityNoticeState.h"
#include "src/state/popups/GameHelp.h"
#include "src/state/popups/GameSet.h"
#include "src/state/popups/LoginReward.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/LoadingBarState.h"
#include "src/state/shell/SystemPromptState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/GharryShopState.h"
#include "src/state/shop/PowState.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/state/social/GameRankState.h"
#include "src/state/social/GuildViewState.h"
#include "src/state/social/MailState.h"
#include "src/state/social/RankRows.h"
#include "src/state/social/SendGuildMailState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/BigMapMatchState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/state/worldmap/SingleBattleState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/base/Director.h"
#include "wren/base/StringUtils.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Application.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/TextureCache.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

constexpr const char* kAppLogTag = "AppGame";
constexpr const char* kTipsLogTag = "Tips";
// Running requests get this long to notice the shutdown before the scripts close.
constexpr std::chrono::milliseconds kRequestsShutdownWait{3000};

// Constructors have no address, so this gives each screen class a plain function the table can
// point to. The new object carries one reference, which registerState() takes over.
template <typename T>
BaseAppState* makeState(AppGame* owner, const char* name, const char* layout) {
    return new T(owner, name, layout);
}

// The screens the scripts ask for once the asset update is done.
struct StateRow {
    const char* name;
    const char* layout;
    BaseAppState* (*make)(AppGame*, const char*, const char*);
};

// Rows are keyed by name, not by class or layout: GameActivityState makes a LoginReward, and
// LookPlayerState and PickRemainsState share one layout file. A changed name breaks the lookups
// that ask for the old one.
const StateRow kStateTable[] = {
    {"HomeState", "main.ejson", makeState<HomeState>},
    {"ShopState", "ShopState.ejson", makeState<ShopState>},
    {"SingleBattleState", "SingleBattleState.ejson", makeState<SingleBattleState>},
    {"WarState", "WarState.ejson", makeState<EmbattleState>},
    {"DefendState", "BattleDefend.ejson", makeState<DefendState>},
    {"XMessageBox", "XMessageBox.ejson", makeState<XMessageBox>},
    {"GameSet", "GameSet.ejson", makeState<GameSet>},
    {"PlayerInfoState", "PlayerInfoState.ejson", makeState<PlayerInfoState>},
    {"OtherPlayerInfo", "OtherPlayerInfo.ejson", makeState<OtherPlayerInfo>},
    {"RegisterState", "RegisterState.ejson", makeState<RegisterState>},
    {"GameRankState", "GameRankState.ejson", makeState<GameRankState>},
    {"GameHelp", "GameHelp.ejson", makeState<GameHelp>},
    {"GuildViewState", "GuildViewState.ejson", makeState<GuildViewState>},
    {"AchievementState", "AchievementState.ejson", makeState<AchievementState>},
    {"SendGuildMailState", "SendGuildMail.ejson", makeState<SendGuildMailState>},
    {"MailState", "MailState.ejson", makeState<MailState>},
    {"ChatState", "ChatState.ejson", makeState<ChatState>},
    {"ReplayState", "ReplayState.ejson", makeState<ReplayState>},
    {"LookPlayerState", "LookPlayerState.ejson", makeState<LookPlayerState>},
    {"PickRemainsState", "LookPlayerState.ejson", makeState<PickRemainsState>},
    {"DailyTaskState", "DailyTaskState.ejson", makeState<DailyTaskState>},
    {"GameActivityState", "LoginReward.ejson", makeState<LoginReward>},
    {"GameActivityNoticeState", "NoticeState.ejson", makeState<GameActivityNoticeState>},
    {"BigMapState", "BigMap.ejson", makeState<BigMapState>},
    {"BigMapMatchState", "BigMapMatchState.ejson", makeState<BigMapMatchState>},
    {"PowState", "PowState.ejson", makeState<PowState>},
    {"DefendTimeState", "DefendTimeState.ejson", makeState<DefendTimeState>},
    {"BattleInfoState", "BattleInfoState.ejson", makeState<BattleInfoState>},
    {"GharryShopState", "GharryShopState.ejson", makeState<GharryShopState>},
};

int attributeValue(const pugi::xml_node& parent, const char* element, int fallback) {
    // A missing element or attribute yields the fallback, because pugixml answers lookups on empty
    // nodes with empty results. Text that is no number reads as 0 instead: a value of "abc" gives
    // 0 even with a fallback of 5.
    return parent.child(element).attribute("value").as_int(fallback);
}

// Up to four comma-separated integers, as "%d,%d,%d,%d" scans them: the values
// before the first that does not read are filled, the rest keep what they hold.
void readRgba(const char* text, int (&values)[4]) {
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits, so "10,x" fills the first value and
        // stops here.
        if (end == p) return;
        // Brings the number into int's range before the cast: 3000000000 becomes 2147483647.
        values[i] = static_cast<int>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, value)));
        p = end;
        // The fourth number needs no comma after it. "10,20" ends inside this test at i = 1, with
        // the last two values untouched.
        if (i < 3) {
            if (*p != ',') return;
            ++p;
        }
    }
}

kestrel::XEvent userEvent(int32_t code, int32_t data, int32_t data1) {
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user.m_u0 = code;
    event.m_data.m_user.m_u1 = data;
    event.m_data.m_user.m_u2 = data1;
    return event;
}

}  // namespace

// The position is the language number that the settings file stores and setLanguage() takes, so a
// reordering would give existing settings another language. getLanguageCode(false) also indexes
// the table with the engine's own language number, so the order is tied to that numbering too.
const char* const AppGame::kLanguageCodes[AppGame::kLanguageCount] = {
    "ENG", "ZHO", "FRE", "ITA", "GER", "SPA", "RUS", "KOR", "JAP", "HUN", "POR", "ARA",
};

// Each row pairs the Lua type name with the global's name and a function that fetches the object.
// The fetch happens at publishing time, so a later run of the game publishes its current objects
// instead of pointers from an earlier one.
const std::vector<AppGame::PublishedGlobal>& AppGame::publishedGlobals() {
    static const std::vector<PublishedGlobal> globals = {
        {"AppGame", "cppgame", [](AppGame& app) -> void* { return &app; }},
        {"GameClient", "client", [](AppGame&) -> void* { return &GameClient::instance(); }},
        {"SystemPrompt", "systemPrompts", [](AppGame& app) -> void* { return app.systemPrompt(); }},
        {"kestrel::FileSystem", "fileSystem", [](AppGame&) -> void* { return kestrel::FileSystem::instance(); }},
        {"Tips", "tips", [](AppGame&) -> void* { return Tips::instance(); }},
        {"SoundController", "sound", [](AppGame&) -> void* { return SoundController::instance(); }},
        {"FirstGuide", "cFirstGuide", [](AppGame&) -> void* { return FirstGuide::instance(); }},
        {"SceneIconMan", "iconCtl", [](AppGame&) -> void* { return SceneIconMan::instance(); }},
        {"GameController", "cppGameController", [](AppGame&) -> void* { return &GameController::instance(); }},
        {"kestrel::TextureMan", "textureMan", [](AppGame&) -> void* { return kestrel::TextureMan::instance(); }},
        {"UpdateManager", "cppAssetUpdater", [](AppGame& app) -> void* { return app.updater(); }},
    };
    return globals;
}

AppGame* AppGame::instance() {
    static AppGame app;
    return &app;
}

AppGame::AppGame() : updater_(std::make_unique<UpdateManager>()) {}

// The states belong to the shutdown; a process that ends without one leaves them.
AppGame::~AppGame() = default;

// The object is static and outlives a run, so a second start in the same process would otherwise
// begin with the old run's values. Scene and states are absent here because destroy() has already
// emptied them. Language 1 is "ZHO", the start value until the settings name another.
void AppGame::resetForRun() {
    layoutFolder_.clear();
    languageIndex_ = 1;
    uiScale_ = 1.0f;
    phase_ = kPhaseNew;
    recommendedTask_ = 0;
    dropSet_ = 0;
    systemPrompt_ = nullptr;
}

// ---- start-up ----------------------------------------------------------------------

void AppGame::init() {
    // A scene means the game is running already, so a second call changes nothing. The failure
    // paths below leave scene_ null, and the launch handler reads that as a failed start.
    if (scene_) return;
    resetForRun();
    if (kestrel::Kestrel::isCreated()) {
        // The game owns the engine layer it starts and ends it at its shutdown.
        kestrel::Logger::instance()->error(kAppLogTag, "the engine layer runs already");
        return;
    }
    if (!kestrel::Kestrel::create(kConfigFile)) {
        // Nothing runs without the engine layer; what it had made goes again.
        kestrel::Kestrel::destroy();
        return;
    }
    loadSettings();
    loadReconmmedTask();
    const std::string language = getLanguageCode(true);
    // The game ships quiet; tests that read log lines switch it on again, and whoever
    // asks for debug lines (SKYFORT_DEBUG) gets the whole log with them.
    kestrel::Logger* logger = kestrel::Logger::instance();
    logger->setEnabled(logger->isDebugEnabled());
    // The result can be ignored: without the file, the scale of 1 and the empty layout folder from
    // resetForRun() stay in place.
    loadGuiConfig(kGuiConfigFile);

    wren::Director* director = wren::Director::getInstance();
    translator_ = std::make_unique<MutiLanguageVisitor>(kestrel::Kestrel::languageSet());
    // The director receives a bare pointer; translator_ keeps the ownership, and destroy()
    // withdraws the pointer before freeing it.
    director->setMutiLanguageVisitor(translator_.get());
    kestrel::Kestrel::setLanguage(language);
    // Words kept from an earlier start in this process may be in another language.
    clearWordCaches();

    scene_ = GameScene::create(this);
    // The game's own reference, given back as the last step of destroy(). It keeps scene_ valid
    // after the director lets the scene go.
    scene_->retain();
    director->runWithScene(scene_);
    // The world asks the client whether a screen (the battle's) is up.
    GameClient::instance().setStateLookup([this](const std::string& name) {
        const BaseAppState* state = findState(name.c_str());
        return state && state->isActive();
    });

    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLoadingSheet);
    registerState(new LoadingBarState(this, "LoadingBarState", "LoadingBar.ejson"));
    translateState("LoadingBarState", false);
    // The scripts start from onTimer() when this timer fires, not within init(), so the switch to
    // the loading screen has been asked for by then.
    kestrel::Kestrel::timeSystem()->addTimer(this, 1, false);
}

bool AppGame::onTimer(uint64_t) { return startScript(); }

bool AppGame::startScript() {
    // The phase is raised before the work starts, so a repeated call, even one from inside this
    // start, returns here.
    if (phase_ >= kPhaseScripts) return true;
    wren::FileUtils::getInstance()->setExtensionFileSystem(kestrel::FileSystem::instance());
    phase_ = kPhaseScripts;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    scripts.init();

    registerState(new SystemPromptState(this, "SystemPromptState", "SystemNotice.ejson"));
    // Looked up again instead of kept from the new above, because registerState() releases a
    // newcomer whose name is taken. It has to be set before publishToScripts(), which hands the
    // prompt to Lua.
    systemPrompt_ = dynamic_cast<SystemPromptState*>(findState("SystemPromptState"));

    // The scene owns the tip lines from now on.
    Tips::giveToScene(scene_, kTipsZOrder);
    publishToScripts();
    scripts.setFreshStateSetUp([this] { publishToScripts(); });

    kestrel::Kestrel::addUserEventListener(this);
    kestrel::Kestrel::addUserEventListener(FirstGuide::instance());
    kestrel::Accreditation::setListener(this);
    if (auto* loading = dynamic_cast<LoadingBarState*>(findState("LoadingBarState"))) loading->startTimer();
    return true;
}

void AppGame::publishToScripts() {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.state()) return;
    tolua_game_open(scripts.state());
    for (const PublishedGlobal& global : publishedGlobals()) {
        scripts.registerGlobalObject(global.typeName, global.globalName, global.object(*this));
    }
}

// May run more than once until initGame() has raised the phase: screens that already exist are
// skipped before their constructor runs, so a repeat adds just the missing ones.
void AppGame::initLogic() {
    if (phase_ > kPhaseStates) return;
    for (const StateRow& row : kStateTable) {
        if (!findState(row.name)) registerState(row.make(this, row.name, row.layout));
    }
    phase_ = kPhaseStates;
}

// Raises the phase past kPhaseStates, so the controller is set up once per run, and later calls of
// initLogic() do nothing either.
void AppGame::initGame() {
    if (phase_ > kPhaseStates) return;
    GameController::instance().initController();
    phase_ = kPhaseGame;
}

void AppGame::destroy() {
    // Covers a second call, one that arrives while the shutdown below is under way, and a game
    // that never got a scene.
    if (phase_ == kPhaseShutDown || !scene_) return;
    kestrel::Accreditation::setListener(nullptr);
    phase_ = kPhaseShutDown;
    wren::Director::getInstance()->setMutiLanguageVisitor(nullptr);
    translator_.reset();
    kestrel::Kestrel::removeUserEventListener(this);
    // The tutorial's overlay lies on the scene that goes now.
    FirstGuide::instance()->shutdown();
    GameClient::instance().close();
    // The lookup captures this object and reads states_, which is emptied further down.
    GameClient::instance().setStateLookup(nullptr);
    GameController::instance().destroyController();
    GameWorld::instance().shutdown();
    // The update's transfers end, and no report reaches the screens or the scripts
    // that go now.
    updater_->clear();
    // No request may finish into a closed Lua state.
    kestrel::WRHTTPRequest::closeAll(kRequestsShutdownWait);
    // The Lua state holds the logger ("xlog") that the engine layer frees: it closes
    // first.
    kestrel::ScriptSystem::instance().shutdown();
    kestrel::Kestrel::destroy();
    wren::FileUtils::getInstance()->setExtensionFileSystem(nullptr);
    WaittingState::purge();
    // The ranking rows keep their template size, the icons their atlas, for one run of
    // the game.
    rankrows::forgetTemplateSizes();
    SceneIconMan::instance()->forgetAtlas();
    // Gives back the reference each state has had since it was made. A state that something else
    // still holds survives this and is freed by its last holder.
    for (auto& [id, state] : states_) state->release();
    states_.clear();
    systemPrompt_ = nullptr;
    GameScene* scene = scene_;
    // Cleared before the release, so code that runs while the scene is torn down finds no scene
    // here. A null scene_ is also what lets init() start again.
    scene_ = nullptr;
    scene->release();
}

// ---- settings ----------------------------------------------------------------------

std::string AppGame::settingsPath() const {
    return kestrel::FileSystem::instance()->getCachePath() + "/" + kSettingsFile;
}

std::string AppGame::reconmmedTaskPath() const {
    return kestrel::FileSystem::instance()->getCachePath() + "/" + kReconmmedTaskFile;
}

void AppGame::loadSettings() {
    kestrel::XmlFile file;
    // Elements missing from the file leave the present values alone, so a first start without a
    // file keeps the defaults from resetForRun() and the sound settings as they are.
    if (file.load(settingsPath())) {
        const pugi::xml_document& doc = file.document();
        if (doc.child("lan")) {
            languageIndex_ = attributeValue(doc, "lan", 0);
            // The file is the player's own to edit: an index without a language is the
            // first language.
            if (!validLanguageIndex(languageIndex_)) {
                kestrel::Logger::instance()->warn(kAppLogTag, "language %d in the settings has no language; using 0",
                                                  languageIndex_);
                languageIndex_ = 0;
            }
        }
        if (doc.child("music")) SoundController::instance()->setPlayMusic(attributeValue(doc, "music", 0) != 0);
        if (doc.child("audio")) SoundController::instance()->setPlayAudio(attributeValue(doc, "audio", 0) != 0);
        dropSet_ = 0;
        if (doc.child("dropsetNum")) dropSet_ = attributeValue(doc, "dropsetNum", 0);
    }
    // A valid number is not enough, the engine layer must also have the language: 7 passes the
    // range test as "KOR" but falls back to 0 if that one is not there.
    if (!kestrel::Kestrel::hasLanguage(kLanguageCodes[languageIndex_])) languageIndex_ = 0;
}

void AppGame::saveSettings() {
    int dropSet = 0;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // The scripts are asked for the current value, since dropSet_ keeps what was loaded. When the
    // function is absent, 0 is written.
    if (scripts.getFunction("TroopMgr.getCurDropSet")) {
        scripts.call(0, 1);
        dropSet = scripts.popInt();
        scripts.endCall();
    }
    // The document starts empty and is not loaded first, so saving replaces the whole file, and
    // elements other than the four below do not survive.
    kestrel::XmlFile file;
    pugi::xml_document& doc = file.document();
    const SoundController* sound = SoundController::instance();
    const std::pair<const char*, int> values[] = {
        {"lan", languageIndex_},
        {"music", sound->isPlayMusic() ? 1 : 0},
        {"audio", sound->isPlayAudio() ? 1 : 0},
        {"dropsetNum", dropSet},
    };
    for (const auto& [name, value] : values) doc.append_child(name).append_attribute("value").set_value(value);
    if (!file.save(settingsPath())) kestrel::Logger::instance()->error(kAppLogTag, "cannot save the settings");
}

// Hands the value read from the settings to the scripts, the counterpart of the query in
// saveSettings(). It has to be called once the scripts are loaded; before that the function is not
// found and nothing happens.
void AppGame::applyDropSet() {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("TroopMgr.setDropSet")) return;
    scripts.pushInt(dropSet_);
    scripts.call(1, 0);
    scripts.endCall();
}

void AppGame::loadReconmmedTask() {
    kestrel::XmlFile file;
    if (!file.load(reconmmedTaskPath())) {
        recommendedTask_ = 0;
        return;
    }
    if (const pugi::xml_node id = file.document().child("id")) recommendedTask_ = id.attribute("value").as_int(0);
}

void AppGame::setReconmmedTask(int id) {
    recommendedTask_ = id;
    kestrel::XmlFile file;
    if (file.load(reconmmedTaskPath())) {
        // Only the value changes; a file without it is written back as it was.
        file.document().child("id").attribute("value").set_value(id);
    } else {
        file.document().append_child("id").append_attribute("value").set_value(id);
    }
    if (!file.save(reconmmedTaskPath())) kestrel::Logger::instance()->error(kAppLogTag, "cannot save the task");
}

bool AppGame::loadGuiConfig(const std::string& path) {
    kestrel::XmlFile file;
    if (!file.load(path)) return false;
    const pugi::xml_node gui = file.document().child("gui");

    wren::FileUtils* files = wren::FileUtils::getInstance();
    for (const pugi::xml_node& sheet : gui.child("PlistArrary").children()) {
        if (sheet.type() != pugi::node_element) continue;
        const std::string name = files->checkedDataFilePath(sheet.attribute("file").as_string(""), "sprite sheet");
        if (!name.empty()) wren::ui::registerPlistFrames(name.c_str());
    }

    DesignResolutionsSupport designs;
    designs.loadSettings(gui.child("DesignResolutions"));
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    const wren::Size frame = view ? view->getFrameSize() : wren::Size();
    const int frameWidth = static_cast<int>(frame.width);
    const int frameHeight = static_cast<int>(frame.height);
    const DesignResolutionsSupport::design_t* design =
        designs.set(frameWidth, frameHeight, getLanguageCode(true));
    if (!design) {
        kestrel::Logger::instance()->warn(kAppLogTag, "'%s' has no design resolution", path.c_str());
    } else if (view && (design->width != frameWidth || design->height != frameHeight)) {
        view->setDesignResolutionSize(static_cast<float>(design->width), static_cast<float>(design->height),
                                      wren::ResolutionPolicy::EXACT_FIT);
    }

    const pugi::xml_node tips = gui.child("tips");
    // Start values for what the text leaves out: "255,128" gives red 255, green 128, blue 0 and a
    // fourth value of 255.
    int rgba[4] = {0, 0, 0, 255};
    if (const pugi::xml_attribute colour = tips.child("color").attribute("rgba")) {
        readRgba(colour.value(), rgba);
    } else {
        kestrel::Logger::instance()->error(kTipsLogTag, "color set fail: not find color config data.");
    }
    int maxLines = attributeValue(tips, "maxDispLine", Tips::kDefaultMaxLines);
    if (maxLines < 1) {
        // The tips reuse their oldest line when full: there has to be one.
        kestrel::Logger::instance()->warn(kTipsLogTag, "maxDispLine %d is no line count; using 1", maxLines);
        maxLines = 1;
    }
    Tips::instance()->setConfig(wren::Color3B(static_cast<uint8_t>(rgba[0]), static_cast<uint8_t>(rgba[1]),
                                              static_cast<uint8_t>(rgba[2])),
                                maxLines, rgba[3]);

    // Widths are scaled against 640: a design 1280 wide gives 2.0, one 960 wide gives 1.5. Without
    // a design the scale is 1.
    uiScale_ = design ? static_cast<float>(design->width) / 640.0f : 1.0f;
    layoutFolder_ = designs.folder();
    return true;
}

int AppGame::getLanguage(bool stored) const {
    // stored picks the language of the settings; otherwise the platform's current language is
    // asked, with 0 when no application object exists.
    if (stored) return languageIndex_;
    wren::Application* app = wren::Application::getInstance();
    return app ? static_cast<int>(app->getCurrentLanguage()) : 0;
}

std::string AppGame::getLanguageCode(bool stored) const {
    const int index = getLanguage(stored);
    return kLanguageCodes[validLanguageIndex(index) ? index : 0];
}

void AppGame::setLanguage(int index) {
    if (index == languageIndex_) return;
    if (!validLanguageIndex(index)) {
        kestrel::Logger::instance()->warn(kAppLogTag, "no language %d", index);
        return;
    }
    // The number is changed first, then the texts, then the word caches are cleared, and the home
    // screen comes last so that it refreshes with new words. The settings file keeps the old
    // number until saveSettings() runs.
    languageIndex_ = index;
    kestrel::Kestrel::setLanguage(kLanguageCodes[index]);
    clearWordCaches();
    if (HomeState* home = HomeState::find()) home->refreshForLanguage();
}

// ---- platform ----------------------------------------------------------------------

int AppGame::getPlatform() const {
    wren::Application* app = wren::Application::getInstance();
    return app ? static_cast<int>(app->getTargetPlatform()) : 0;
}

std::string AppGame::platformName(int number) {
    // Numbers 1 and 4 share a name; those without a case, such as 11, give an empty string.
    // AppDelegate reports 2, which reads "linux".
    switch (number) {
    case 1:
    case 4: return "windows";
    case 2: return "linux";
    case 3: return "android";
    case 5: return "iphone";
    case 6: return "ipad";
    case 7: return "blackberry";
    case 8: return "nacl";
    case 9: return "emscripten";
    case 10: return "tizen";
    case 13: return "windowsphone8";
    default: return std::string();
    }
}

std::string AppGame::toUtf8(const std::string& text) {
    std::u16string utf16;
    std::string utf8;
    // The trip through UTF-16 serves as a check: text that fails to convert in either direction
    // comes back empty instead of half converted.
    if (!wren::utf8ToUtf16(text, utf16) || !wren::utf16ToUtf8(utf16, utf8)) return std::string();
    return utf8;
}

// ---- screen states -----------------------------------------------------------------

void AppGame::registerState(BaseAppState* state) {
    // Takes over the caller's reference. emplace() leaves the map alone when the id is present,
    // and the new object is then released, so the caller must not use its pointer after this
    // without looking the state up.
    if (!states_.emplace(state->name().id(), state).second) state->release();
}

BaseAppState* AppGame::findState(uint32_t nameId) const {
    const auto it = states_.find(nameId);
    return it == states_.end() ? nullptr : it->second;
}

BaseAppState* AppGame::findState(const char* name) const { return findState(kestrel::HashString(name).id()); }

void AppGame::translateState(const char* name, bool deferred) {
    BaseAppState* state = findState(name);
    if (!state) {
        // A switch to nothing would leave a blank screen.
        kestrel::Logger::instance()->warn(kAppLogTag, "no state '%s' to switch to", name ? name : "");
        return;
    }
    if (scene_) scene_->translate(state, deferred);
}

void AppGame::openState(const char* name, State_Action action) {
    BaseAppState* state = findState(name);
    if (!state) {
        kestrel::Logger::instance()->warn(kAppLogTag, "no state '%s' to open", name ? name : "");
        return;
    }
    if (state->isActive() || !scene_) return;
    // The screen's own open may close others; it is held while it runs.
    state->retain();
    if (state->openState(action)) {
        wren::ui::Layout* root = state->root();
        // A node has one parent: a root under another node is taken off first, and one already in
        // the scene keeps its place.
        if (root->getParent() != scene_) {
            root->removeFromParent();
            scene_->addChild(root, kPopupZOrder);
        }
    }
    state->release();
}

// Queues the event for onUserEvent() to handle later. When the queue refuses it, the request is
// lost but for a log line, and callers get no sign of it.
void AppGame::postUserEvent(int32_t code, int32_t data, int32_t data1) {
    if (!kestrel::Kestrel::insertEvent(userEvent(code, data, data1))) {
        kestrel::Logger::instance()->warn(kAppLogTag, "user event %d dropped", code);
    }
}

void AppGame::closeState(BaseAppState* state) {
    if (state) closeState(state, state->showSerial());
}

void AppGame::closeState(BaseAppState* state, uint32_t showSerial) {
    if (state) {
        // The id travels instead of the pointer, so a state that is gone when the event arrives is
        // simply not found. Closing through the queue also lets a screen ask for its own end while
        // its code still runs.
        postUserEvent(kCloseStateEvent, static_cast<int32_t>(state->name().id()), static_cast<int32_t>(showSerial));
    }
}

void AppGame::popState(const char* name) { closeState(findState(name)); }

bool AppGame::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type == kestrel::EVT_SYSTEM) {
        if (event->m_data.m_system.m_type != kestrel::SYS_EVT_MEMORY_WARN) return false;
        wren::Director::getInstance()->getTextureCache()->removeUnusedTextures();
        if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) scene->releaseUnlinkTextures();
        kestrel::TextureMan::instance()->removeUnusedTextures();
        return true;
    }
    if (event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    if (user.m_u0 == kAccreditEvent) {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (scripts.getFunction("UserProtocol.thirdAuthenticatedFinsish")) {
            // The first data word is 0 for success and 1 for failure, so the comparison hands the
            // scripts true on success.
            scripts.pushBool(user.m_u1 == 0);
            scripts.call(1, 0);
            scripts.endCall();
        }
        return true;
    }
    if (user.m_u0 == kCloseStateEvent) {
        BaseAppState* state = findState(static_cast<uint32_t>(user.m_u1));
        // Data word 1 names the show the close was asked for; 0 (a script's own
        // event) closes whatever shows.
        const auto serial = static_cast<uint32_t>(user.m_u2);
        // A close asked for during show 5 that arrives during show 6 is stale, and the reopened
        // screen stays.
        const bool stale = serial != 0 && state && serial != state->showSerial();
        if (state && !stale && state->isActive() && state->root()) {
            // Closing may drop other references; this one keeps the object alive until
            // closeState() returns.
            state->retain();
            state->closeState(STATE_ACTION_NONE);
            state->release();
        }
        return true;
    }
    return false;
}

// Posted instead of calling the scripts from here, so they hear of it when the event is delivered.
// 0 is success, as onUserEvent() expects.
void AppGame::onAccreditSucceeded() { postUserEvent(kAccreditEvent, 0); }

void AppGame::onAccreditFailed() { postUserEvent(kAccreditEvent, 1); }
