#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "src/script/update/UpdateManagerDelegateProtocol.h"
#include "src/state/shell/BaseAppState.h"

namespace wren::ui {
class LoadingBar;
class Text;
}  // namespace wren::ui

// The first screen: the loading background, a progress bar, a status line and a hint,
// shown while three things happen: the asset update runs under
// datafiles/script/AssetUpdater.lua, the texture manager decodes what is queued, and
// the scripts boot the game (their progress comes from "Boost.run"). When all three
// are done it switches to "HomeState". It is the asset updater's delegate and turns
// its reports into calls of the script table AssetUpdater and into status texts.
// Main thread only.
class LoadingBarState : public BaseAppState,
                        public kestrel::ITimerCallBack,
                        public UpdateManagerDelegateProtocol,
                        public kestrel::TextureMan::Listener {
public:
    static constexpr const char* kUpdaterScript = "datafiles/script/AssetUpdater.lua";
    static constexpr const char* kUpdateServerModule = "datafiles.script.UpdateServer";
    static constexpr const char* kParticleFile = "datafiles/effect/DimlyD.plist";
    static constexpr uint64_t kTimerPeriodMs = 50;
    // The bar's steps for a success of the update and for a loaded texture.
    static constexpr int32_t kSuccessStep = 10;
    static constexpr int32_t kTextureStep = 2;
    // The hint is this share of the bar wide.
    static constexpr float kHintWidthShare = 0.9f;

    using BaseAppState::BaseAppState;
    ~LoadingBarState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // Runs the loading screen's timer every kTimerPeriodMs (nothing when it runs).
    void startTimer();
    bool onTimer(uint64_t milliseconds) override;

    // Advances the bar by `progress` and shows the translation of the text id; the
    // text id back.
    std::string updateStatus(std::string& textId, int32_t progress);

    // ---- the updater's reports ----
    void onUpdateStart() override;
    void onError(int32_t code) override;
    void onProgress(int32_t percentage, const std::string& text) override;
    void onSuccess() override;
    void onNewAppRequired(const std::string& link) override;
    void onMaintenance(uint32_t start, uint32_t period) override;

    // ---- the texture manager's ----
    void onTextureStarted(const kestrel::HashString& name) override;
    void onTextureLoaded(const kestrel::HashString& name) override;
    void onAllTexturesLoaded() override;

    // ---- what it shows and knows ----
    int32_t progress() const { return progress_; }
    std::string statusText() const;
    bool isBootDone() const { return bootDone_; }
    bool areTexturesReady() const { return texturesReady_; }
    bool isUpdateFinished() const { return updateFinished_; }
    bool isStatusBusy() const { return statusBusy_; }
    bool isScriptStarted() const { return scriptStarted_; }

private:
    // Only while open; 0 or less, or a closed screen, changes nothing; never past 100.
    void advance(int32_t steps);
    void setStatus(const std::string& text);
    // The translation of a text id.
    static std::string translated(const char* id);
    void showHint();
    wren::ui::Text* findText(const char* name) const;
    // "Boost.run" with the screen; 0 without the function.
    int32_t runBoost();

    wren::ui::LoadingBar* bar_ = nullptr;
    bool bootDone_ = false;
    bool texturesReady_ = true;
    bool newBuildRequired_ = false;
    bool underMaintenance_ = false;
    bool updateFinished_ = false;
    bool statusBusy_ = false;
    int32_t progress_ = 0;
    // The application's run makes one loading screen: these hold for the run (a
    // reopened screen runs its timer, not the script again).
    bool openedBefore_ = false;
    bool scriptStarted_ = false;
};
