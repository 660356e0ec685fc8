#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/social/CampRankVisitor.h"
#include "wren/base/Ref.h"

class GameRankState;
namespace wren::ui {
class ListView;
class Text;
class Widget;
}  // namespace wren::ui

// The camp contest page of the ranking screen: the two camps' share of the rings as a
// two-coloured bar, each camp's top players, the last winner's marks, the countdown to
// the end of the contest and the buffs of the winning and the losing camp.
class CampItemSource : public wren::Ref, public kestrel::UserEventListener, public CampRankVisitor {
public:
    static constexpr int32_t kRankEvent = 24;
    static constexpr int32_t kCampData = 1;
    // The winner's head asks for the winner's buffs, the loser's head for the loser's.
    static constexpr int32_t kLoserTag = -1;

    explicit CampItemSource(GameRankState* owner);
    ~CampItemSource() override;

    void init();
    void request();
    // Both camp lists emptied, no more listening.
    void hide();
    void setListening(bool listening);

    bool onUserEvent(kestrel::XEvent* event) override;
    void onReceiveBuff(uint32_t textId, int32_t number) override;
    void onReceiveOtherData(const char* first, const char* second, int32_t humanScore, int32_t orcScore) override;
    void onReceiveHumanCampRank(int32_t unused, const char* name, int32_t a, int32_t b, int32_t rank) override;
    void onReceiveOrcCampRank(int32_t unused, const char* name, int32_t a, int32_t b, int32_t rank) override;
    void onUpdataCount(double milliseconds) override;

    void onClickCloseBuff();
    // The bar's percent for a camp's share (0 to 100) with the bar and head widths.
    static float barPercent(float share, float barWidth, float headWidth);

    int32_t humanScore() const { return humanScore_; }
    int32_t orcScore() const { return orcScore_; }
    bool buffShown() const { return buffShown_; }

private:
    void updateScoreBar();
    void showWinner();
    void openBuffs(wren::ui::Widget* head);
    void addCampRow(bool human, const char* name, int32_t rank);
    wren::ui::Widget* campPage() const;

    GameRankState* owner_;
    int32_t humanScore_ = 0;
    int32_t orcScore_ = 0;
    wren::ui::ListView* orcList_ = nullptr;
    wren::ui::ListView* humanList_ = nullptr;
    wren::ui::Widget* rowTemplate_ = nullptr;
    wren::ui::Widget* buffPanel_ = nullptr;
    wren::ui::ListView* buffList_ = nullptr;
    wren::ui::Text* buffLineTemplate_ = nullptr;
    bool buffShown_ = false;
    bool listening_ = false;
};
