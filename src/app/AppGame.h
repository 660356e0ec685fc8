#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/Accreditation.h"
#include "src/state/shell/BaseAppState.h"

class GameScene;
class MutiLanguageVisitor;
class SystemPrompt;
class UpdateManager;

// The game's application object, one for the process: it starts the engine layer,
// reads the player's settings and the UI configuration, shows the loading screen,
// starts the scripts on the next tick with the game's globals, keeps the table of
// screen states with their switching and popups, and shuts everything down when the
// game scene exits. Main thread only.
class AppGame : public kestrel::UserEventListener,
                public kestrel::ITimerCallBack,
                public kestrel::AccreditationListener {
public:
    static constexpr const char* kConfigFile = "datafiles/xapp.cfg";
    static constexpr const char* kGuiConfigFile = "datafiles/ui/gui.cfg";
    static constexpr const char* kLoadingSheet = "datafiles/ui/image/LoadingBarState0.plist";
    static constexpr const char* kSettingsFile = ".settings";
    static constexpr const char* kReconmmedTaskFile = "ReconmmedTask";

    // How far the application has come.
    enum Phase : int {
        kPhaseNew = 0,
        kPhaseScripts = 2,   // Lua runs with the first globals
        kPhaseStates = 4,    // the table of screen states exists
        kPhaseGame = 5,      // the game controller runs
        kPhaseShutDown = 8,
    };

    // User events: a login through an outside account finished (data 0 success, 1
    // failure); a popup state closes (data: its name's id). The memory warning is the
    // system event kestrel::SYS_EVT_MEMORY_WARN.
    static constexpr int32_t kAccreditEvent = 54;
    static constexpr int32_t kCloseStateEvent = 198700;

    static constexpr int kPopupZOrder = 1000;
    static constexpr int kTipsZOrder = 100001;

    // The language files, by language index.
    static constexpr int kLanguageCount = 12;
    static const char* const kLanguageCodes[kLanguageCount];

    // A global the first tick publishes to the scripts.
    struct PublishedGlobal {
        const char* typeName;
        const char* globalName;
        void* (*object)(AppGame& app);
    };
    // In the order they are published.
    static const std::vector<PublishedGlobal>& publishedGlobals();

    static AppGame* instance();

    AppGame();
    ~AppGame();
    AppGame(const AppGame&) = delete;
    AppGame& operator=(const AppGame&) = delete;

    // ---- start-up and shutdown ------------------------------------------------------

    // The engine layer, settings, UI configuration, language texts, the game scene
    // with the loading screen on it at once, and a timer for the first tick. Nothing
    // after the engine layer when its configuration cannot be read (getScene() then
    // stays null).
    void init();
    // The first tick: startScript.
    bool onTimer(uint64_t milliseconds) override;
    // Starts Lua with the game's bindings and globals (on every fresh state of a failed
    // start too); true.
    bool startScript();
    // Creates the table of screen states; again before initGame, it keeps them.
    void initLogic();
    // Starts the game controller, once.
    void initGame();
    void initializeStates() {}
    // Shuts everything down (the game scene's exit), once.
    void destroy();

    // ---- settings, recommended task and UI configuration ---------------------------

    void loadSettings();
    void saveSettings();
    // Hands the stored drop set to "TroopMgr.setDropSet".
    void applyDropSet();
    void loadReconmmedTask();
    void setReconmmedTask(int id);
    int getReconmmedTask() const { return recommendedTask_; }
    // False when the file does not load (nothing changes then).
    bool loadGuiConfig(const std::string& path);

    // The stored language index (true), or the platform's language number (false).
    int getLanguage(bool stored) const;
    int getAppLanguange() const { return languageIndex_; }
    // The language file of getLanguage(stored); "ENG" for a number the table lacks.
    std::string getLanguageCode(bool stored) const;
    // Loads the texts of another language and lets the home screen refresh; saved by
    // the next saveSettings. An index outside the table changes nothing (logged).
    void setLanguage(int index);

    // ---- platform -------------------------------------------------------------------

    // The engine application's platform number; 0 without one.
    int getPlatform() const;
    std::string getPlatformName() const { return platformName(getPlatform()); }
    // "windows" for 1 and 4, "linux" 2, "android" 3, "iphone" 5, "ipad" 6, "blackberry"
    // 7, "nacl" 8, "emscripten" 9, "tizen" 10, "windowsphone8" 13, else "".
    static std::string platformName(int number);
    // Valid UTF-8 as it is; anything else the empty text.
    static std::string toUtf8(const std::string& text);
    // Screens tell when a full-screen popup covers the background; nothing follows.
    void setBackgroundActive(bool) {}

    // ---- screen states --------------------------------------------------------------

    GameScene* getScene() const { return scene_; }
    BaseAppState* findState(uint32_t nameId) const;
    BaseAppState* findState(const char* name) const;
    // Makes the named state the full-screen state (see GameScene::translate). An
    // unknown name changes nothing (logged).
    void translateState(const char* name, bool deferred);
    void translateStateTo(const std::string& name, bool deferred = true) { translateState(name.c_str(), deferred); }
    // Opens a popup over the current screen at kPopupZOrder; nothing for an unknown
    // name or an open state. A popup whose tree stands on the scene already keeps its
    // place.
    void openState(const char* name, State_Action action);
    // Asks the state to close when the queued events are next dispatched, so that a
    // screen closing itself from its own handler keeps its widgets until it returns.
    // The request names the state's show (BaseAppState::showSerial, or `showSerial`
    // when given): a state shown again before the event arrives stays open.
    void closeState(BaseAppState* state);
    void closeState(BaseAppState* state, uint32_t showSerial);
    void popState(const char* name);
    // Files a new state (its reference passes to the table) under its name's id; a
    // name filed already keeps its state and the new one is let go.
    void registerState(BaseAppState* state);
    size_t stateCount() const { return states_.size(); }
    // Every state filed, by its name's id.
    const std::map<uint32_t, BaseAppState*>& states() const { return states_; }

    bool onUserEvent(kestrel::XEvent* event) override;
    void onAccreditSucceeded() override;
    void onAccreditFailed() override;

    // ---- what start-up chose --------------------------------------------------------

    // "datafiles/ui/layout/<width>_<height>_<language>/", or empty without a design.
    const std::string& layoutFolder() const { return layoutFolder_; }
    float uiScale() const { return uiScale_; }
    int phase() const { return phase_; }
    int dropSet() const { return dropSet_; }
    SystemPrompt* systemPrompt() const { return systemPrompt_; }
    UpdateManager* updater() const { return updater_.get(); }

private:
    // The game's bindings and the published globals, in the script system's state.
    void publishToScripts();
    // The values of a new object, for a run after a shutdown in the same process.
    void resetForRun();
    void postUserEvent(int32_t code, int32_t data, int32_t data1 = 0);
    std::string settingsPath() const;
    std::string reconmmedTaskPath() const;
    static bool validLanguageIndex(int index) { return index >= 0 && index < kLanguageCount; }

    std::string layoutFolder_;
    std::unique_ptr<UpdateManager> updater_;
    GameScene* scene_ = nullptr;
    std::unique_ptr<MutiLanguageVisitor> translator_;
    std::map<uint32_t, BaseAppState*> states_;
    SystemPrompt* systemPrompt_ = nullptr;
    int languageIndex_ = 1;
    float uiScale_ = 1.0f;
    int phase_ = kPhaseNew;
    int recommendedTask_ = 0;
    int dropSet_ = 0;
};
