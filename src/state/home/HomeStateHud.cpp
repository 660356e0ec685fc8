// The home screen's counters and badges: resources counting to their new amounts with
// their bars, gems and rings, level and experience, shield, workers, the player's head
// and name, the camp ring comparison, and the number badges.
#include <algorithm>
#include <cstdio>

#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/popups/LoginReward.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XGrowAction.h"
#include "src/ui/actions/XLoadingAction.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The widgets of one resource counter.
struct HomeResourceWidgets {
    // The panel is looked up inside "playerRes", and the label, bar and capacity text inside that
    // panel. The icon is looked up from the whole screen, so it may sit elsewhere in the layout.
    const char* panel;
    const char* label;
    const char* bar;
    const char* capacity;
    const char* icon;
};
constexpr HomeResourceWidgets kHomeCrystal{"bg_me_crystal", "me_crystal", "LoadingBar_me_crystal",
                                          "maxCapacity_crystal", "bgicon_me_crystal"};
constexpr HomeResourceWidgets kHomeMagic{"bg_me_magicspring", "me_magicspring", "LoadingBar_me_magicspring",
                                        "maxCapacity_magicspring", "bgicon_me_magicspring"};

// The whole percent of an amount of a capacity, cut toward zero. A capacity of 0 holds
// nothing: 0, never a division by zero. Amounts far past the capacity stop at the
// largest int (the bars take nothing past 100 anyway).
int32_t homeStorePercent(uint32_t amount, uint32_t capacity) {
    if (capacity == 0) return 0;
    // For example 250 of 1000 gives 25, and 999 of 1000 gives 99.9, cut to 99: the bar reads 100
    // only when the store is full.
    const float percent = static_cast<float>(amount) / static_cast<float>(capacity) * 100.0f;
    // 2147483520 is the largest float below 2 to the power of 31. Converting anything above it to
    // a 32-bit integer would be undefined, so such values become INT32_MAX before the cast.
    return percent >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(percent);
}

void homeBarPercent(wren::ui::Widget* widget, float percent) {
    // The cast yields null both for a missing widget and for one that is not a loading bar, so
    // callers may pass a lookup result directly.
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget)) bar->setPercent(percent);
}

// Grows to 1.2 and back, then to 1.1 and back: 0.8 s, ending at scale 1.
void homePulse(wren::ui::Widget* icon) {
    if (!icon) return;
    // ScaleBy works relative to the present scale. Without stopping the running pulse and going
    // back to 1 first, a pulse that starts in the middle of another would end at a scale other
    // than 1.
    icon->stopAllActions();
    icon->setScale(1.0f);
    auto* big = wren::ScaleBy::create(HomeState::kPulseSeconds, HomeState::kPulseScale, HomeState::kPulseScale);
    auto* small =
        wren::ScaleBy::create(HomeState::kPulseSmallSeconds, HomeState::kPulseSmallScale, HomeState::kPulseSmallScale);
    icon->runAction(wren::Sequence::create(big, big->reverse(), small, small->reverse(), nullptr));
}

// A number counter: at once the first time, then counting over the counter's time.
void homeCountTo(wren::ui::Widget* label, uint32_t value) {
    // The tag holds the number now on the label, and a negative tag means that no amount has been
    // shown yet. The first value is written directly, so opening the screen does not count up from
    // nothing.
    if (label->getTag() < 0) {
        setWidgetText(label, uintToString(value));
        label->setTag(static_cast<int32_t>(value));
        return;
    }
    // A new value replaces the running count and starts from the number on screen. If a count from
    // 100 to 200 is interrupted at 150 by a value of 300, the tag is 150 and the new count runs
    // from 150 to 300.
    label->stopAllActions();
    label->runAction(XGrowAction::create(
        label->getTag(), static_cast<int32_t>(value),
        [label](int32_t shown) {
            setWidgetText(label, intToString(shown));
            label->setTag(shown);
        },
        HomeState::kCounterSeconds));
}

}  // namespace

// Marks the counters as not yet reported. It has to run before the first amounts arrive: the -1 on
// the labels is what keeps the pulses quiet for a first report and lets homeCountTo set its number
// at once. Bars and icons start from 0, as they hold a percentage and an amount.
void HomeState::initCounterTags() {
    wren::ui::Widget* resources = widget("playerRes");
    for (const HomeResourceWidgets* names : {&kHomeCrystal, &kHomeMagic}) {
        wren::ui::Widget* panel = child(resources, names->panel);
        if (wren::ui::Widget* label = child(panel, names->label)) label->setTag(-1);
        if (wren::ui::Widget* bar = child(panel, names->bar)) bar->setTag(0);
        if (wren::ui::Widget* icon = widget(names->icon)) icon->setTag(0);
    }
    if (wren::ui::Widget* rings = widget("ring_num")) rings->setTag(-1);
    if (wren::ui::Widget* gems = widget("gems_num")) gems->setTag(-1);
}

void HomeState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    // The scripts keep the visitor: reports while the screen is closed have nothing to show on.
    if (!isActive()) return;
    // A type outside these five is ignored. The meaning of the two numbers depends on the type,
    // and gems and rings have no use for the capacity.
    if (type == DataKeys::magicspring) {
        updateMagicwater(amount, capacity);
    } else if (type == DataKeys::crystal) {
        updateCrystal(amount, capacity);
    } else if (type == DataKeys::Diamond) {
        updateGems(amount);
    } else if (type == DataKeys::EXP) {
        // For experience the amount is the level and the capacity is the experience gathered. The
        // 0 makes updateLevel look up the total for that level itself.
        updateLevel(amount, capacity, 0);
    } else if (type == DataKeys::RING) {
        updateRing(amount);
    }
}

void HomeState::updateCrystal(uint32_t amount, uint32_t capacity) { updateResource(true, amount, capacity); }

void HomeState::updateMagicwater(uint32_t amount, uint32_t capacity) { updateResource(false, amount, capacity); }

// Lets the label and its bar run together to the new amount, writes the capacity at once and
// pulses the icon on a rise. Crystal and magic spring differ only in the widget names.
void HomeState::updateResource(bool crystal, uint32_t amount, uint32_t capacity) {
    const HomeResourceWidgets& names = crystal ? kHomeCrystal : kHomeMagic;
    wren::ui::Widget* resources = widget("playerRes");
    if (!resources) return;
    // The amount shown before: the icon pulses only when it rose after a first report.
    int32_t previous = 0;
    if (wren::ui::Widget* panel = resources->getChildWidgetByName(names.panel)) {
        wren::ui::Widget* label = panel->getChildWidgetByName(names.label);
        wren::ui::Widget* bar = panel->getChildWidgetByName(names.bar);
        if (label && bar) {
            const int32_t percent = homeStorePercent(amount, capacity);
            // While a count is running this is the number on screen, not the last reported amount.
            // After initCounterTags it is -1, which is replaced by 0 so that the first count
            // starts from 0 and not from -1.
            previous = label->getTag();
            if (previous < 0) label->setTag(0);
            // Two counts running at once would both write the same tags and texts, so the earlier
            // one is stopped first.
            label->stopAllActions();
            label->runAction(wren::EaseExponentialOut::create(XLoadingAction::create(
                label->getTag(), static_cast<int32_t>(amount), bar->getTag(), percent,
                [label, bar](int32_t value, int32_t shownPercent) {
                    // Value and percentage go back into the tags at every step, so a count that is
                    // cut short is taken up from exactly what the player sees.
                    label->setTag(value);
                    setWidgetText(label, formatThousands(static_cast<uint32_t>(value)));
                    bar->setTag(shownPercent);
                    homeBarPercent(bar, static_cast<float>(shownPercent));
                },
                kCounterSeconds)));
        }
        setWidgetText(panel->getChildWidgetByName(names.capacity),
                      formatChecked(translatedText("TID_MAX_STORE_FMT"), {capacity}));
    }
    if (wren::ui::Widget* icon = widget(names.icon)) {
        // The icon's tag holds the last reported amount, while the label's tag trails behind it
        // during a count. Comparing with the icon's tag makes each rise pulse once: 500 then 800
        // pulses, a second report of 800 does not, and a drop to 600 does not either.
        if (previous >= 0 && static_cast<uint32_t>(icon->getTag()) < amount) homePulse(icon);
        icon->setTag(static_cast<int32_t>(amount));
    }
}

void HomeState::updateGems(uint32_t gems) {
    wren::ui::Widget* info = widget("playerInfo");
    wren::ui::Widget* label = info ? wren::ui::findWidgetByName(info, "gems_num") : nullptr;
    if (!label) return;
    // This must be read before homeCountTo, which writes the tag. After the first report every
    // call pulses the gems, also when the number fell or stayed the same.
    const bool first = label->getTag() < 0;
    homeCountTo(label, gems);
    if (!first) homePulse(widget("gems"));
}

void HomeState::updateRing(uint32_t rings) {
    if (wren::ui::Widget* label = widget("ring_num")) {
        const bool first = label->getTag() < 0;
        homeCountTo(label, rings);
        if (!first) homePulse(widget("ring"));
    }
    // The scripts get the new ring count even when the layout has no ring label, so this stands
    // outside the test above.
    callScriptWith("UserManage.setMeRing", 1, [rings](kestrel::ScriptSystem& s) { s.pushUInt(rings); });
}

// A needed total of 0 means that the caller does not know it, and it is looked up by level. With
// 150 experience of 600 needed the bar stands at 25. A negative total is not looked up and leaves
// the bar empty.
void HomeState::updateLevel(uint32_t level, uint32_t experience, int32_t needed) {
    char text[16];
    std::snprintf(text, sizeof text, "Lv.%d", static_cast<int32_t>(level));
    setWidgetText(widget("level"), text);
    // The scripts count levels from 1; the largest level asks for the last one there is.
    if (needed == 0) needed = getTotalExpByLevel(static_cast<int>(std::min<uint32_t>(level, INT32_MAX - 1)));
    // No experience is needed for a level without a total: the bar stays empty.
    const float percent =
        needed > 0 ? static_cast<float>(experience) / static_cast<float>(needed) * 100.0f : 0.0f;
    homeBarPercent(widget("ExpLoadingbar"), percent);
}

void HomeState::onShieldTime(int32_t seconds) {
    // The client gets the seconds as they came, also 0 or less; only the label turns anything
    // below 1 into the text for nothing.
    GameClient::instance().setShieldSeconds(seconds);
    setWidgetText(widget("ShieldNumber"), seconds < 1 ? translatedText("TID_NOTHING") : formatTimeSpan(seconds));
}

void HomeState::updateWorkers() {
    int32_t total = 0;
    int32_t free = 0;
    // The call fills the total first and the free workers second, while the label shows them the
    // other way round: 2 free of 5 reads "2/5".
    gameWorld_->workerHutCount(total, free);
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d", free, total);
    setWidgetText(widget("WorkerNumber"), text);
}

void HomeState::refreshPlayerInfo() {
    std::string name;
    // When the scripts give no answer, the name on the label stays as it was instead of being
    // emptied. The same holds for the head below.
    if (callScriptForString("UserManage.getMeName", name)) setWidgetText(widget("PlayerName"), name);
    if (!widget("playerHead")) return;
    int32_t icon = 0;
    if (callScriptForInt("UserManage.getMeIcon", icon)) setHead(icon);
}

void HomeState::setHead(int32_t iconId) {
    wren::ui::Widget* head = widget("playerHead");
    if (!head) return;
    const std::string frame = TextureController::instance()->getPlayerIcon(iconId);
    // An empty name leaves the picture as it is.
    if (frame.empty()) return;
    // Layouts may have the head as a picture or as a button, and each loads its frame from a
    // sprite sheet through its own call. Another kind of widget keeps its look.
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(head)) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(head)) {
        button->loadTextureNormal(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

void HomeState::fetchCampRings() {
    wren::ui::Widget* camp = widget("camp_compare");
    if (!camp) return;
    camp->setVisible(true);
    int32_t human = 0;
    int32_t orc = 0;
    callScriptForInt("Rank.getHumanRing", human);
    callScriptForInt("Rank.getOrcRing", orc);
    // A script that does not answer leaves its number at 0. With both at 0 the panel is shown, but
    // its bars and texts keep what they had and it does not slide.
    if (human != 0 || orc != 0) updateCampCompare(human, orc, true);
}

void HomeState::updateCampCompare(int32_t first, int32_t second, bool slide) {
    wren::ui::Widget* camp = widget("camp_compare");
    if (!camp) return;
    camp->setVisible(true);
    // Two 32-bit numbers are added in 64 bits, so the sum cannot overflow.
    const int64_t total = int64_t(first) + int64_t(second);
    // Two zeros share evenly rather than dividing by nothing.
    float share = total != 0 ? static_cast<float>(double(first) * 100.0 / double(total)) : 50.0f;
    // The share is kept between the two limits so that neither side's bar vanishes or fills the
    // whole width. 300 against 100 gives 75 before the limits, and the other side always gets 100
    // minus the held value.
    share = std::max(kCampShareMin, std::min(share, kCampShareMax));
    const auto part = [total](float percent) {
        return std::to_string(static_cast<int64_t>(static_cast<double>(total) * percent / 100.0));
    };
    setWidgetText(widget("ring_orc"), part(share));
    setWidgetText(widget("ring_mankind"), part(100.0f - share));
    homeBarPercent(widget("loading_orc"), share);
    wren::ui::Widget* mankind = widget("loading_mankind");
    homeBarPercent(mankind, 100.0f - share);
    wren::ui::Widget* cursor = widget("cursor");
    const float campWidth = camp->getContentSize().width;
    if (cursor && mankind) {
        const float barWidth = mankind->getContentSize().width;
        cursor->setAnchorPoint(wren::Vec2(0.0f, 0.5f));
        // The cursor is anchored at its left edge and stands where the two bars meet. With a panel
        // 400 wide, a bar 200 wide and a share of 50, the margin is 200 * 0.25 = 50 and the bar
        // part 100, so it is placed at 150.
        cursor->setPositionX((campWidth - barWidth) * 0.25f + share * barWidth / 100.0f);
    }
    wren::ui::Widget* info = widget("playerInfo");
    // The slide needs "playerInfo", because the panel comes to rest at that widget's horizontal
    // position. It first runs a tenth of its own width past that point and then settles back,
    // keeping its height.
    if (!slide || !info) return;
    const float x = info->getPositionX();
    const float y = camp->getPositionY();
    camp->runAction(wren::Sequence::create(
        wren::EaseExponentialIn::create(wren::MoveTo::create(kCampSlideSeconds, wren::Vec2(x + 0.1f * campWidth, y))),
        wren::EaseExponentialIn::create(wren::MoveTo::create(kCampSettleSeconds, wren::Vec2(x, y))), nullptr));
}

void HomeState::applyBadge(wren::ui::Widget* badge, int32_t count) {
    if (!badge) return;
    // The text is written before the badge appears. A count below 1 only hides the badge, and the
    // old number stays in it unseen.
    if (count >= 1) {
        setWidgetText(badge->getChildWidgetByName("new_num"), intToString(count));
        badge->setVisible(true);
    } else {
        badge->setVisible(false);
    }
}

void HomeState::updateLoginRewardBadge() {
    // The badge has no real count here: a reward that is waiting is passed as 1, so the badge
    // shows that number.
    applyBadge(child(widget("btn_Login_reward"), "bg_new"), LoginReward::isValid() ? 1 : 0);
}

void HomeState::updateDailyTaskBadge() {
    int32_t count = 0;
    callScriptForInt("DailyTask.getShowNum", count);
    wren::ui::Widget* badge = child(widget("Button_DailyTask"), "bg_new");
    if (!badge) return;
    // Unlike applyBadge, this shows the badge for any count other than 0 and also switches whether
    // it is enabled. Without an answer from the scripts the count stays 0 and the badge is hidden.
    badge->setEnabled(count != 0);
    badge->setVisible(count != 0);
    setWidgetText(badge->getChildWidgetByName("new_num"), intToString(count));
}
