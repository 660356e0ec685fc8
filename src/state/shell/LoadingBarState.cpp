/*
 * Drives the start-up from a timer, while reports from the updater and the texture manager come in
 * between ticks. The reports set flags, change texts, move the bar or call script functions;
 * onTimer reads the flags and alone decides when to leave. The first tick runs the update scripts,
 * later ticks wait for updateFinished_, and then Boost.run is called on each tick with no textures
 * pending until it returns 100 or more. Calls into scripts can close this screen, so the methods
 * that go on using it afterwards hold a reference first.
 */
#include "src/state/shell/LoadingBarState.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/script/update/UpdateManager.h"
#include "src/ui/CheckedFormat.h"
#include "wren/base/Director.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The screen stays while a script it calls runs: that script may switch or close it.
class HoldState {
public:
    // Needs a non-null state. Declare it ahead of the script call and of whatever uses members
    // afterwards: the release at the end of the scope may be the one that destroys the state.
    explicit HoldState(wren::Ref* state) : state_(state) { state_->retain(); }
    ~HoldState() { state_->release(); }
    HoldState(const HoldState&) = delete;
    HoldState& operator=(const HoldState&) = delete;

private:
    wren::Ref* state_;
};

constexpr int kStatusOutline = 2;
// The language whose title picture the loading screen shows.
constexpr int kTitleLanguage = 1;
constexpr float kParticleHeight = 10.0f;

}  // namespace

LoadingBarState::~LoadingBarState() {
    // The listener and the delegate are cleared only if they still are this object, so that a
    // successor registered meanwhile keeps its place.
    kestrel::TextureMan* textures = kestrel::TextureMan::instance();
    if (textures->mListener == this) textures->mListener = nullptr;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    // closeState leaves the delegate set, so update reports can still reach a closed screen until
    // this point; advance ignores them through its isActive test.
    if (UpdateManager* updater = owner() ? owner()->updater() : nullptr; updater && updater->delegate() == this) {
        updater->setDelegate(nullptr);
    }
}

bool LoadingBarState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    progress_ = 0;
    fitBackground(wren::ui::findWidgetByName(root(), "bg"));
    bar_ = dynamic_cast<wren::ui::LoadingBar*>(wren::ui::findWidgetByName(root(), "LoadingRun"));
    // The first open leaves the timer to a separate startTimer call; a later open has to start it
    // here because closeState removed it.
    if (openedBefore_) startTimer();
    openedBefore_ = true;
    // updateFinished_ is left out of this reset on purpose of the flow: scriptStarted_ keeps the
    // updater script from running again, so a finished update must still count when the screen is
    // reopened.
    bootDone_ = false;
    texturesReady_ = true;
    newBuildRequired_ = false;
    underMaintenance_ = false;
    statusBusy_ = false;
    kestrel::TextureMan::instance()->mListener = this;
    if (wren::ui::Text* status = findText("status")) status->enableOutline(wren::Color4B::BLACK, kStatusOutline);
    // The glow along the bottom is optional.
    if (wren::ParticleSystemQuad* glow = wren::ParticleSystemQuad::create(kParticleFile)) {
        const wren::Size window = wren::Director::getInstance()->getWinSize();
        glow->setPosition(wren::Vec2(window.width / 2.0f, kParticleHeight));
        glow->setContentSize(wren::Size(window.width, 1.0f));
        root()->addChild(glow, 1);
    }
    if (owner() && owner()->getAppLanguange() != kTitleLanguage) {
        if (wren::ui::Widget* title = wren::ui::findWidgetByName(root(), "imgTitle")) title->setVisible(false);
    }
    return true;
}

void LoadingBarState::closeState(State_Action action) {
    // The bar belongs to the widget tree and is not retained here. Once it is null, advance and
    // showHint skip it.
    bar_ = nullptr;
    kestrel::TextureMan* textures = kestrel::TextureMan::instance();
    if (textures->mListener == this) textures->mListener = nullptr;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(AppGame::kLoadingSheet);
    BaseAppState::closeState(action);
}

void LoadingBarState::startTimer() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTimerPeriodMs, true);
}

// Each tick passes a row of gates: scripts started, no new build or maintenance, update finished,
// textures in, boot done. True means the screen still waits; false comes when the scripts take
// over or the boot is complete.
bool LoadingBarState::onTimer(uint64_t) {
    const HoldState hold(this);
    if (!scriptStarted_) {
        scriptStarted_ = true;
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        // The server's description (which an update may have replaced), the updater's
        // script, the boot it may start and what they require, as one start: a broken
        // download among them is set aside, and they run again on the bundle's in a
        // fresh state, so that the update still runs and can mend it.
        scripts.runStart([&scripts] {
            scripts.requireWithFallback(kUpdateServerModule);
            scripts.executeFile(kUpdaterScript);
        });
        setStatus(translated("TID_ASSERT_CHECK_UPDATE"));
        return true;
    }
    // The scripts decide what shows then.
    if (newBuildRequired_ || underMaintenance_) return false;
    if (!updateFinished_) return true;
    if (texturesReady_) {
        const int32_t steps = runBoost();
        // For example, 0 shows nothing, the first 37 shows the hint and sets statusBusy_, and a
        // following 38 finds it set and does not ask for the hint again. A result of 100 skips the
        // hint and completes the boot.
        if (steps >= 1 && steps <= 99 && !statusBusy_) {
            showHint();
            statusBusy_ = true;
        }
        if (steps >= 100) bootDone_ = true;
    }
    // The textures are tested again because Boost.run may have queued some, which clears
    // texturesReady_. bootDone_ stays set meanwhile, though Boost.run is called once more when
    // they are in.
    if (!bootDone_ || !texturesReady_) return true;
    if (AppGame* app = owner()) {
        app->applyDropSet();
        app->translateState("HomeState", true);
    }
    return false;
}

// The order is fixed: getFunction, the arguments, call with one argument and one result, the pop,
// then endCall.
int32_t LoadingBarState::runBoost() {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("Boost.run")) return 0;
    scripts.pushUserType("LoadingBarState", this);
    scripts.call(1, 1);
    const double result = scripts.popDouble();
    scripts.endCall();
    // NaN passes through clamp unchanged, and converting it, or a number outside the range, to an
    // integer is undefined. So NaN becomes 0, 42.9 becomes 42 and 1e12 becomes 2147483647, which
    // still counts as done.
    if (std::isnan(result)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(result), -2147483648.0, 2147483647.0));
}

void LoadingBarState::showHint() {
    wren::ui::Text* hint = findText("remindInfo");
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!hint || !scripts.getFunction("Boost.setRemindInfo")) return;
    // The hint goes with the tree: a script that closed the screen meanwhile leaves it.
    hint->retain();
    scripts.call(0, 1);
    const std::string text = scripts.popString();
    scripts.endCall();
    hint->setString(text);
    hint->setVisible(!text.empty());
    // The script may have closed the screen and nulled bar_; the width is then 0 and the sizing
    // below is skipped.
    const float width = bar_ ? bar_->getContentSize().width * kHintWidthShare : 0.0f;
    const wren::Size size = hint->getContentSize();
    if (width > 0.0f) {
        // The text's width is divided by the allowed width, with two lines added before rounding
        // down. With a bar of 600 the width is 540: a text 1000 wide and 24 high gives 3.85, so 3
        // lines and an area of 540 by 72. A text of 200 gives 2 lines.
        const int lines = static_cast<int>(size.width / width + 2.0f);
        if (lines >= 2) {
            hint->ignoreContentAdaptWithSize(false);
            hint->setTextAreaSize(wren::Size(width, size.height * static_cast<float>(lines)));
        }
    }
    hint->release();
}

std::string LoadingBarState::updateStatus(std::string& textId, int32_t progress) {
    advance(progress);
    setStatus(translated(textId.c_str()));
    return textId;
}

// The bar is only for show: onTimer does not read progress_, so a full bar does not end the screen
// and a short one does not delay it.
void LoadingBarState::advance(int32_t steps) {
    if (progress_ > 99 || steps < 1 || !isActive()) return;
    // The step is cut to what is left before it is added, so a huge step cannot overflow: at 95, a
    // step of 10 adds 5.
    progress_ += std::min(steps, 100 - progress_);
    if (bar_) bar_->setPercent(static_cast<float>(progress_));
}

wren::ui::Text* LoadingBarState::findText(const char* name) const {
    return dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(root(), name));
}

void LoadingBarState::setStatus(const std::string& text) {
    if (wren::ui::Text* status = findText("status")) status->setString(text);
}

std::string LoadingBarState::statusText() const {
    const wren::ui::Text* status = findText("status");
    return status ? status->getString() : std::string();
}

std::string LoadingBarState::translated(const char* id) { return kestrel::Kestrel::text(kestrel::HashString(id)); }

// ---- the updater's reports -------------------------------------------------------------------

void LoadingBarState::onUpdateStart() {
    if (findText("status") && !statusBusy_) statusBusy_ = true;
}

// Changes no flag: updateFinished_ stays as it was, so the ticks go on waiting and a later
// onSuccess can still let the boot begin.
void LoadingBarState::onError(int32_t code) {
    const HoldState hold(this);
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("AssetUpdater.notifyUpdaterError")) return;
    scripts.pushInt(code);
    scripts.call(1, 0);
    scripts.endCall();
}

// Only the text follows the percentage; the bar does not move here.
void LoadingBarState::onProgress(int32_t percentage, const std::string&) {
    if (!findText("status")) return;
    statusBusy_ = true;
    // The text comes with the language files, which the update itself may bring.
    setStatus(formatChecked(translated("TID_ASSERT_DOWNLOADING_RES"), {percentage}));
}

void LoadingBarState::onSuccess() {
    // Once a new build or maintenance was reported, a success must not start the boot; only
    // openState clears those two flags.
    if (newBuildRequired_ || underMaintenance_) return;
    const HoldState hold(this);
    // Set before the script call, so the script already finds the update finished. The status and
    // the bar are touched after it, which is why the screen is held.
    updateFinished_ = true;
    statusBusy_ = false;
    callScriptFunction("AssetUpdater.notifyFinish");
    setStatus(translated("TID_ASSERT_LOADING_RES"));
    advance(kSuccessStep);
}

void LoadingBarState::onNewAppRequired(const std::string& link) {
    const HoldState hold(this);
    // Set first, so that an onSuccess arriving during the script call is ignored and the next tick
    // returns false.
    newBuildRequired_ = true;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("AssetUpdater.needDownloadNewApp")) {
        scripts.pushString(link.c_str());
        scripts.call(1, 0);
        scripts.endCall();
    }
    setStatus(std::string());
}

void LoadingBarState::onMaintenance(uint32_t start, uint32_t period) {
    const HoldState hold(this);
    // As with a new build, the flag precedes the script call; the function then receives the start
    // first and the period second.
    underMaintenance_ = true;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("AssetUpdater.serverUnderMaintenance")) {
        scripts.pushUInt(start);
        scripts.pushUInt(period);
        scripts.call(2, 0);
        scripts.endCall();
    }
    setStatus(std::string());
}

// ---- the texture manager's -----------------------------------------------------------------

void LoadingBarState::onTextureStarted(const kestrel::HashString&) { texturesReady_ = false; }

// At 2 steps each, 50 textures fill an empty bar, and further ones change nothing.
void LoadingBarState::onTextureLoaded(const kestrel::HashString&) { advance(kTextureStep); }

// Lets the next tick call Boost.run again, which onTextureStarted had held back.
void LoadingBarState::onAllTexturesLoaded() { texturesReady_ = true; }
