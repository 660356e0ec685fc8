#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/battle/SingleBattleVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"
#include "wren/math/Geometry.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The campaign popup over the world map: a strip of chapters (done, current, locked),
// the levels of the chosen chapter, a details row under the tapped level with what it
// yields and how often it may still be attacked, and the attack on it. The data are
// the scripts' ("BattleSingle"), which answer through the visitor methods; those do
// nothing while the screen is closed.
class SingleBattleState : public BaseAppState,
                          public SingleBattleVisitor,
                          public kestrel::UserEventListener,
                          public KeyBackListener,
                          public FirstGuide::SingleBattleStateListener {
public:
    // The scripts' campaign data are ready.
    static constexpr int32_t kEventReady = 35;
    static constexpr int32_t kCampaignMode = 4;
    static constexpr float kChapterScrollSeconds = 0.5f;

    SingleBattleState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~SingleBattleState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // ---- what the tutorial asks ----
    // The attack button of the second row; null without one.
    wren::ui::Widget* getSecondLevelAttackButton() override;
    // The middle of the first row in world space, the list made untouchable; the
    // zero point without a first row.
    wren::Vec2 getFirstLevelPosition() override;

    // ---- what the scripts call ----
    void onReceiveLevelInfo(int32_t key, uint32_t nameId, const char* unused, int32_t stars, bool locked,
                            int32_t number) override;
    void onReceiveStars(int32_t, int32_t) override {}
    void onReceiveSearchTexture(const char*) override {}
    void onReceiveChapter(int32_t unused, uint32_t nameId, uint32_t infoId) override;
    void onReceiveLevelDetails(int32_t key, uint32_t unused, uint32_t infoId, bool done, uint32_t crystal,
                               uint32_t spring, int32_t times, int32_t maxTimes, int32_t limitUsed,
                               int32_t limitMax) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // The star glyphs of a level row.
    static const char* starText(int32_t stars);

    wren::ui::ListView* chapterList() const { return chapterList_; }
    wren::ui::ListView* levelList() const { return levelList_; }
    wren::ui::Widget* selectedChapter() const { return selectedChapter_; }
    wren::ui::Widget* expandedRow() const { return expandedRow_; }
    int32_t expandedIndex() const { return expandedIndex_; }

private:
    wren::ui::Widget* widget(const char* name) const;
    void buildChapterStrip();
    // The rows and chapter cells of an earlier build gone, the strip's head kept.
    void emptyLists();
    void onChapterTouched(wren::ui::Widget* chapter);
    void onLevelTouched(wren::ui::Widget* row);
    void onAttackTouched(wren::ui::Widget* button);
    void openDetails(wren::ui::Widget* row, int32_t key);
    // Removes the item after the row when it is a details row.
    void removeDetailsAfter(wren::ui::Widget* row);
    void scrollRowToTop(wren::ui::Widget* row);

    wren::ui::ListView* chapterList_ = nullptr;
    wren::ui::ListView* levelList_ = nullptr;
    wren::ui::Widget* levelRowTemplate_ = nullptr;
    wren::ui::Widget* detailsRowTemplate_ = nullptr;
    wren::ui::Widget* selectedChapter_ = nullptr;
    wren::ui::Widget* expandedRow_ = nullptr;
    int32_t expandedIndex_ = -1;
};
