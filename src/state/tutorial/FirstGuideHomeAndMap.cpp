// What the home screen and the world map tell the tutorial: the home's entry, the
// knapsack folding out and back, the shop opened from it, and the camera carrying the
// arrow along with the world map's town.

#include "src/game/controller/GameController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/state/worldmap/BigMapState.h"
#include "wren/ui/Widget.h"

namespace {

constexpr int32_t kHomeGuideMode = 1;
// The arrow hangs this far up the knapsack's opened list, over its building entry.
constexpr float kKnapsackListShare = 0.3f;

}  // namespace

void FirstGuide::notifyHomeEntered() {
    if (!home_ || !running || guideMode != kHomeGuideMode) return;
    switchOffHomeButtons();
}

void FirstGuide::switchOffHomeButtons() {
    if (!home_) return;
    home_->setMainButtonsEnabled(false);
    home_->setShopButtonEnabled(false);
    home_->setDailyTaskButtonEnabled(false);
    home_->setLimitPrivilegeButtonEnabled(false);
    home_->setPowButtonEnabled(false);
    home_->setExtraButtonEnabled(false);
}

void FirstGuide::notifyKnapsackOpened() {
    if (!running) return;
    // A dialog still up was the step before the knapsack: the tap on the knapsack
    // answers it.
    if (overlay_ && overlay_->isDialogShowing()) {
        overlay_->notifyDialogHide();
        nextStep();
    }
    if (!awaitingTarget_ || !overlay_) return;
    overlay_->notifyArrowHide();
    if (home_) hangArrowOn(home_->getKnapsackList(), kKnapsackListShare, true);
    overlay_->notifyDialogHide();
}

void FirstGuide::notifyKnapsackClosed() {
    if (!running || !awaitingTarget_ || !home_) return;
    showArrow(home_->getKnapsackTopPosition(), 0.0f);
}

void FirstGuide::notifyShopOpened() {
    if (!running || !awaitingTarget_) return;
    awaitingTarget_ = false;
    hideArrow();
    nextStep();
}

void FirstGuide::updateArrowAtTown() {
    if (!running || !overlay_ || GameController::instance().getGameMode() != BigMapState::kMapMode) return;
    const wren::ui::Widget* arrow = overlay_->arrow();
    auto* map = dynamic_cast<BigMapState*>(bigMap_);
    if (!arrow || !arrow->isVisible() || !map || !map->townArrowPending()) return;
    overlay_->notifyArrowShow(map->townArrowScreenPoint(), 0.0f);
    arrowBuilding_ = 0;
}
