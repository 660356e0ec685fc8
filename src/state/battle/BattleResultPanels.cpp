/*
 * Fills the battle's result panels with the resources won and lost and the armies, and flies the
 * stars onto their bar. bind hands over the widgets and has to come first. addResultCell then
 * collects lines that fillResourceLists later turns into cells, while army cells are cloned and
 * listed straight away. One star widget makes all the flights of a run, its tag counting the stars
 * still to land. After unbind the pointers are null, which the landing callbacks test before they
 * touch a widget.
 */
#include "src/state/battle/BattleResultPanels.h"

#include <algorithm>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XMoveScale.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Widget.h"

namespace {

wren::Vec2 windowCentre() {
    const wren::Size size = wren::Director::getInstance()->getWinSize();
    return wren::Vec2(size.width / 2, size.height / 2);
}

// A list view takes cells as items. Another container gets them as plain children.
void append(wren::ui::Widget* list, wren::ui::Widget* cell) {
    if (auto* listView = dynamic_cast<wren::ui::ListView*>(list)) {
        listView->pushBackItem(cell);
    } else {
        list->addChild(cell);
    }
}

// A race of 0 or less, or a widget that is no image, leaves the template's icon as it is.
void showIcon(wren::ui::Widget* widget, uint32_t type, int32_t race) {
    auto* image = dynamic_cast<wren::ui::ImageView*>(widget);
    if (image && race > 0) SceneIconMan::instance()->setWidgetIcon(image, type, race);
}

}  // namespace

// Gives a line for each unit entry with losses, the types in display order. The types come from
// the map itself, so units.at below cannot fail.
std::vector<BattleResultPanels::LostArmy> BattleResultPanels::lostArmy(const FightResult::UnitMap& units) {
    // Every type the side has: a fixed-size buffer would drop the types past it.
    std::vector<uint32_t> types;
    types.reserve(units.size());
    for (const auto& entry : units) types.push_back(entry.first);
    // Stable, so types of equal rank stay in the order the map gave them.
    std::stable_sort(types.begin(), types.end(),
                     [](uint32_t a, uint32_t b) { return troopDisplayRank(a) < troopDisplayRank(b); });
    std::vector<LostArmy> out;
    for (uint32_t type : types) {
        for (const FightResult::soliderInfo& info : units.at(type)) {
            int32_t number = 0;
            if (info.fromGuild >= 1) {
                // Units from the guild count as lost in full, fallen or not: the side's own dead,
                // plus fromGuild. With 5 dead, 2 of them from the guild, and fromGuild 3, that is
                // 5 - 2 + 3 = 6, cut to count if that is smaller.
                const int32_t fallen = info.dead == 0 ? info.fromGuild : info.dead - info.deadFromGuild + info.fromGuild;
                number = std::min(info.count, fallen);
            } else if (info.dead != 0) {
                number = info.dead;
            } else {
                continue;
            }
            out.push_back({type, info.level, number});
        }
    }
    return out;
}

void BattleResultPanels::bind(wren::ui::Widget* overPanel, wren::ui::Widget* resultTop, wren::ui::Widget* resultBottom,
                              wren::ui::Widget* cellTemplate, wren::ui::Widget* flyingStar) {
    overPanel_ = overPanel;
    resultTop_ = resultTop;
    resultBottom_ = resultBottom;
    cellTemplate_ = cellTemplate;
    flyingStar_ = flyingStar;
    starsLanded_ = 0;
    // A new binding starts a new result, so lines collected for the one before must not show up in
    // it.
    clearCells();
}

// Clears the collected lines as well, and a star still in flight finds flyingStar_ null when it
// lands.
void BattleResultPanels::unbind() { bind(nullptr, nullptr, nullptr, nullptr, nullptr); }

void BattleResultPanels::clearCells() {
    gained_.clear();
    lost_.clear();
}

void BattleResultPanels::addResultCell(uint32_t type, int32_t amount, bool gained) {
    // fillCell knows these three and draws whatever is not a ring or magicspring as crystal, so
    // another type must not get in.
    if (type != DataKeys::magicspring && type != DataKeys::crystal && type != DataKeys::RING) return;
    std::vector<ResultCell>& list = gained ? gained_ : lost_;
    // The first amount for a type on a side stands: 100 followed by 50 stays 100, and the second
    // is logged and dropped.
    for (const ResultCell& line : list) {
        if (line.type == type) {
            kestrel::Logger::instance()->info("onReceivedResultCellData", "data error!");
            return;
        }
    }
    list.push_back({type, amount});
}

void BattleResultPanels::addArmyCell(wren::ui::Widget* list, uint32_t type, int32_t level, int32_t count,
                                     int32_t race) {
    if (!list || !cellTemplate_) return;
    wren::ui::Widget* cell = cellTemplate_->clone();
    if (!cell) return;
    cell->setName("CloneWidget");
    showIcon(screen::child(cell, "armyicon"), type, race);
    // Counts and levels come from the scripts: shown in full, whatever their size.
    screen::setText(screen::child(cell, "losenum"), timesText(static_cast<uint32_t>(count)));
    // Levels count from 0, so level 0 reads 1. Adding as unsigned keeps the largest int32_t from
    // overflowing.
    screen::setText(screen::child(cell, "armylvl"), std::to_string(static_cast<uint32_t>(level) + 1u));
    cell->setVisible(true);
    append(list, cell);
}

void BattleResultPanels::addLostArmyCell(uint32_t type, int32_t level, int32_t count, int32_t race) {
    // Clones the same bound template as addArmyCell but fills children with other names, so the
    // template has to suit the method called.
    wren::ui::Widget* list = screen::find(resultBottom_, "SoldierListView");
    if (!list || !cellTemplate_) return;
    wren::ui::Widget* cell = cellTemplate_->clone();
    if (!cell) return;
    cell->setName("CloneWidget");
    showIcon(screen::child(cell, "SoldierHead"), type, race);
    const DataCenter* data = GameWorld::instance().dateCenter();
    // A type the data does not know keeps the template's own number text.
    if (data && data->data(type)) {
        screen::setText(screen::child(cell, "SoldierNum"), timesText(static_cast<uint32_t>(count)));
    }
    // Widened before the 1 is added, so the largest int32_t reads 2147483648 instead of
    // overflowing.
    screen::setText(screen::child(cell, "SoldierLv"), std::to_string(static_cast<int64_t>(level) + 1));
    cell->setVisible(true);
    append(list, cell);
}

void BattleResultPanels::fillCell(wren::ui::Widget* cell, const ResultCell& line) {
    wren::ui::Widget* num = screen::find(cell, "num");
    wren::ui::Widget* icon = screen::find(cell, "icon");
    if (!num || !icon) return;
    loadFrame(icon, line.type == DataKeys::RING          ? "ring.png"
                    : line.type == DataKeys::magicspring ? "magicspring.png"
                                                         : "crystal.png");
    screen::setText(num, std::to_string(line.amount));
}

void BattleResultPanels::fillResourceLists(wren::ui::Widget* root) {
    wren::ui::Widget* got = screen::find(root, "bg_get");
    // Without this panel neither list is filled, the losses included.
    if (!got) return;
    // Loaded once; the battle's own sheet does not hold them.
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kIconSheet);
    wren::ui::Widget* getTemplate = screen::find(got, "Getcell");
    wren::ui::Widget* getList = screen::find(got, "GetListView");
    if (getTemplate && getList) {
        // The templates stay hidden and their clones are shown. The clones are added to what the
        // lists hold, so a second call would list the lines twice.
        getTemplate->setVisible(false);
        for (const ResultCell& line : gained_) {
            // A negative gain is no gain: not listed.
            if (line.amount < 0) continue;
            wren::ui::Widget* cell = getTemplate->clone();
            if (!cell) continue;
            fillCell(cell, line);
            cell->setVisible(true);
            append(getList, cell);
        }
    }
    // The losses are looked for in the bottom panel when one is bound, otherwise under the given
    // root.
    wren::ui::Widget* loseTemplate = screen::find(resultBottom_ ? resultBottom_ : root, "losecell");
    wren::ui::Widget* loseList = screen::find(resultBottom_ ? resultBottom_ : root, "LoseListView");
    if (!loseTemplate || !loseList) return;
    loseTemplate->setVisible(false);
    for (const ResultCell& line : lost_) {
        wren::ui::Widget* cell = loseTemplate->clone();
        if (!cell) continue;
        fillCell(cell, line);
        cell->setVisible(true);
        append(loseList, cell);
    }
}

// ---- stars -------------------------------------------------------------------------------

void BattleResultPanels::prepareStar(int32_t stars) {
    // Not checked for null here: both callers do that first.
    wren::ui::Widget* star = flyingStar_;
    if (overPanel_ && star->getParent() != overPanel_) {
        // Held across the move, since leaving the old parent may drop the last reference to the
        // star.
        star->retain();
        star->removeFromParentAndCleanup(false);
        overPanel_->addChild(star);
        star->release();
    }
    star->stopAllActions();
    // The stars still to land. The landing callbacks count it down.
    star->setTag(stars);
    star->setLocalZOrder(kStarZOrder);
    star->setScale(kStarStartScale);
    star->setPosition(windowCentre());
    star->setVisible(true);
}

void BattleResultPanels::flyOlderStars(int32_t stars) {
    wren::ui::Widget* bar = screen::find(overPanel_, "BitmapLabel_starts");
    if (!bar) return;
    // With nothing to fly, the bar shows its final text at once.
    if (stars < 1 || !flyingStar_) {
        screen::setText(bar, starMaskText(stars));
        return;
    }
    prepareStar(stars);
    // Used unconverted as the flight's target, so the bar must share the star's parent.
    // runNewerFlight converts instead.
    const wren::Vec2 at = bar->getPosition();
    const float w = bar->getBoundingBox().size.width;
    wren::ui::Widget* star = flyingStar_;
    // With 2 stars the tag starts at 2. The first landing lowers it to 1 and sends the star back
    // to the centre, the second lowers it to 0, hides the star and stops its actions, which cuts
    // off the third flight. Only a third landing makes the bar pulse.
    auto landed = [this, bar, star](int k) {
        return wren::CallFunc::create([this, bar, star, k] {
            if (!flyingStar_) return;
            star->setTag(star->getTag() - 1);
            star->setScale(kStarStartScale);
            star->setPosition(windowCentre());
            screen::setText(bar, starMaskText(k));
            if (k == 3) {
                star->setVisible(false);
                star->stopAllActions();
                const float scale = bar->getScale();
                bar->runAction(wren::Sequence::create(wren::ScaleTo::create(kStarPulseSeconds, scale + 0.2f),
                                                      wren::ScaleTo::create(kStarPulseSeconds, scale), nullptr));
            } else if (star->getTag() <= 0) {
                star->setVisible(false);
                star->stopAllActions();
            }
        });
    };
    auto fly = [&](const wren::Vec2& to) { return XMoveScale::create(to, kStarFlightSeconds, kStarStartScale, kStarEndScale); };
    // The flights go to the left third, the middle and the right third: 270, 300 and 330 for a bar
    // 90 wide at x 300.
    star->runAction(wren::Sequence::create(
        wren::DelayTime::create(kStarDelaySeconds), fly(wren::Vec2(at.x - w / 3, at.y)), landed(1),
        wren::DelayTime::create(kStarGapSeconds), fly(at), landed(2), wren::DelayTime::create(kStarGapSeconds),
        fly(wren::Vec2(at.x + w / 3, at.y)), landed(3), nullptr));
}

void BattleResultPanels::flyNewerStars(int32_t stars) {
    wren::ui::Widget* bar = screen::find(resultTop_, "BitmapLabel_starts");
    if (!bar) return;
    if (stars > 0 && flyingStar_) {
        prepareStar(stars);
        starsLanded_ = 0;
        runNewerFlight(0);
    }
    // The bar starts at zero, and the landings in runNewerFlight fill it.
    screen::setText(bar, starMaskText(0));
}

// Makes one flight and lets its landing start the next, so the number of flights follows the
// star's tag.
void BattleResultPanels::runNewerFlight(int index) {
    wren::ui::Widget* bar = screen::find(resultTop_, "BitmapLabel_starts");
    wren::ui::Widget* star = flyingStar_;
    if (!bar || !star) return;
    const wren::Rect box = bar->getBoundingBox();
    // Bar and star may have different parents, so the target goes through world coordinates into
    // those of the star's parent.
    const wren::Vec2 anchor = bar->convertToWorldSpace(bar->getAnchorPointInPoints());
    // With the anchor at x 300 and a box 90 wide, indexes 0, 1 and 2 give 270, 300 and 330, half
    // the bar's height above the anchor.
    wren::Vec2 target(anchor.x - box.size.width / 3 + index * box.size.width / 3, anchor.y + box.size.height / 2);
    if (wren::Node* parent = star->getParent()) target = parent->convertToNodeSpace(target);
    star->runAction(wren::Sequence::create(
        wren::DelayTime::create(kStarDelaySeconds),
        XMoveScale::create(target, kStarFlightSeconds, kStarStartScale, kStarEndScale),
        wren::CallFunc::create([this, bar, star, index] {
            if (!flyingStar_) return;
            ++starsLanded_;
            screen::setText(bar, starMaskText(starsLanded_));
            // Tested before the tag is lowered, so 1 means that this was the last star. With 2
            // stars the first landing leaves 1 and flies again, the second hides the star.
            if (star->getTag() <= 1) {
                star->setVisible(false);
                return;
            }
            star->setTag(star->getTag() - 1);
            star->setScale(kStarStartScale);
            star->setPosition(windowCentre());
            runNewerFlight(index + 1);
        }),
        nullptr));
}
