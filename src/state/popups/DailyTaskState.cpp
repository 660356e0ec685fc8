/*
 * Shows the daily tasks as a list of groups, with a details page that takes its place in the same
 * layout. reload empties the groups, lets the scripts deliver the tasks through onReceiveDailyTask
 * and has buildList clone the template widgets for them. Task ids travel in widget tags, from
 * which a touch on a row or a reward button reads them back. Script calls can close the screen or
 * free widgets, so objects are retained around them and open_ is tested afterwards. While the
 * first guide runs, it also decides which ways out work.
 */
#include "src/state/popups/DailyTaskState.h"

#include <cstdio>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/Tips.h"
#include "src/ui/WidgetText.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// Visibility and the enabled state move together, so that a hidden widget takes no touches. Null
// is ignored, which lets callers pass the result of a lookup directly.
void showDailyTaskWidget(wren::ui::Widget* widget, bool shown) {
    if (!widget) return;
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

// "DailyTask.getHashID": the id of the task's data records; 0 unknown or missing.
uint32_t dailyTaskDataId(uint32_t taskId) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // Returns before an argument is pushed, so there is no call to end on this path.
    if (!scripts.getFunction("DailyTask.getHashID")) return 0;
    scripts.pushInt(static_cast<int32_t>(taskId));
    scripts.call(1, 1);
    // The answer is taken off before endCall closes the call.
    const uint32_t dataId = scripts.popUInt();
    scripts.endCall();
    return dataId;
}

// A script function of one int with one answer read as an int or a boolean; the
// fallback without the function.
int32_t dailyTaskIntCall(const char* function, int32_t argument, int32_t fallback) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return fallback;
    scripts.pushInt(argument);
    scripts.call(1, 1);
    const int32_t answer = scripts.popInt();
    scripts.endCall();
    return answer;
}

// A missing function counts as a no, so no reward is taken as collected without the scripts.
bool dailyTaskBoolCall(const char* function, int32_t argument) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    scripts.pushInt(argument);
    scripts.call(1, 1);
    const bool answer = scripts.popBool();
    scripts.endCall();
    return answer;
}

// Null for id 0, without a data centre, or when it gives no record; taskLevelOf accepts that null
// and answers -1.
const IDatabaseObject* sharedTaskRecord(uint32_t dataId) {
    DataCenter* shared = GameWorld::instance().shareDataCenter();
    return shared && dataId != 0 ? shared->data(dataId) : nullptr;
}

// The same id looked up in the data of the player's race. The shared record describes the task,
// while this one supplies the name and picture of what the task is about.
const IDatabaseObject* raceTaskRecord(uint32_t dataId) {
    GameWorld& world = GameWorld::instance();
    DataCenter* race = world.raceDateCenter(world.race());
    return race && dataId != 0 ? race->data(dataId) : nullptr;
}

// The record must not be null. fillDetails reaches this after taskLevelOf has found a level, which
// it does not do for a null record.
int32_t taskValue(const IDatabaseObject* record, uint32_t column, uint32_t level) {
    return record->value({column, level}).asInt();
}

// The level of the task record that describes this task; -1 for none.
int taskLevelOf(const IDatabaseObject* record, uint32_t taskId) {
    // One data record holds several tasks, one per level, and the level is found by comparing ids:
    // if the task's id stands at level 2, the answer is 2. A level without a valid id is skipped,
    // so its empty value is not compared with the task.
    if (!record) return -1;
    for (uint32_t level = 0; level < DailyTaskState::kTaskLevels; ++level) {
        const kestrel::Variant& id = record->value({DataKeys::TaskID, level});
        if (id.valid() && static_cast<uint32_t>(id.asInt()) == taskId) return static_cast<int>(level);
    }
    return -1;
}

// The translated name of a race record ("NameTID"); empty without the record.
std::string raceRecordName(const IDatabaseObject* raceRecord) {
    return raceRecord ? translatedText(raceRecord->value({DataKeys::NameTID, 0}).asString()) : std::string();
}

const char* taskRaceFolder(int32_t race) {
    switch (race) {
    case 1: return "mankind";
    case 2: return "orc";
    default: return "";
    }
}

// Tells the player about the fight itself, so the two collecting handlers just return when this is
// true.
bool taskDefenceAwaited() {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (!battle || !battle->isWaitDefense()) return false;
    Tips::instance()->addTips(translatedText("TID_FIGHT").c_str(), true);
    return true;
}

// The top centre of a widget in world space.
wren::Vec2 taskTopCentre(const wren::ui::Widget* widget) {
    const wren::Size size = widget->getContentSize();
    return widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height));
}

struct TaskGroupHeader {
    const char* text;
    wren::Color3B colour;
};
// Indexed by the task's type, not by its group. groupOfType puts type 2 into group 1, so the
// second group on screen carries the third header here.
const TaskGroupHeader kTaskGroupHeaders[DailyTaskState::kGroupCount] = {
    {"TID_RECOMMENDED_TASK", wren::Color3B(255, 215, 0)},
    {"TID_RESEARCH_UPGRADE", wren::Color3B(110, 201, 72)},
    {"TID_INFRASTRUCTURE", wren::Color3B(68, 205, 133)},
    {"TID_JOIN_BATTLE", wren::Color3B(186, 250, 31)},
};

}  // namespace

DailyTaskState::DailyTaskState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile), recommendedTask_(owner ? owner->getReconmmedTask() : 0) {}

// closeState clears open_ when it unregisters, so this covers a screen destroyed while still open,
// whose pointer would otherwise stay with both listeners' owners.
DailyTaskState::~DailyTaskState() {
    if (open_) {
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->removeListener(this);
    }
}

wren::ui::Widget* DailyTaskState::find(const char* widgetName) const {
    return root() ? wren::ui::findWidgetByName(root(), widgetName) : nullptr;
}

// Turns a task type into its place from the top: type 2 comes before type 1, the others keep their
// number. The -1 makes onReceiveDailyTask drop the task.
int DailyTaskState::groupOfType(int32_t type) {
    switch (type) {
    case 0: return 0;
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return -1;
    }
}

// The order of the slots in the format decides the order of the arguments, because a translation
// may swap them; numberFirst has no effect. For "%d wins in %s" with "Arena" and 3, the number
// stands at 0 and the text at 11, so the number is passed first and the result is "3 wins in
// Arena".
std::string DailyTaskState::formatTaskText(const std::string& text, const std::string& format, int32_t number,
                                           [[maybe_unused]] bool numberFirst) {
    const size_t textAt = format.find("%s");
    const size_t numberAt = format.find("%d");
    // A format with neither slot is returned as it is, and with one slot just the matching
    // argument is passed.
    if (textAt == std::string::npos && numberAt == std::string::npos) return format;
    if (numberAt == std::string::npos) return formatChecked(format, {text});
    if (textAt == std::string::npos) return formatChecked(format, {number});
    return numberAt < textAt ? formatChecked(format, {number, text}) : formatChecked(format, {text, number});
}

bool DailyTaskState::openState(State_Action action) {
    // After a failed opening nothing is registered and open_ stays false, so closeState and the
    // destructor have nothing to take back.
    if (!BaseAppState::openState(action)) return false;
    // A handler may close the screen: it is held for the call.
    auto onEnd = [this](wren::ui::Widget* widget, void (DailyTaskState::*handler)(wren::ui::Widget*)) {
        if (!widget) return;
        widget->addTouchEventListener([this, handler](wren::Ref* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            (this->*handler)(static_cast<wren::ui::Widget*>(sender));
            release();
        });
    };
    onEnd(find("exit"), &DailyTaskState::closeByButton);
    onEnd(find("main_cover"), &DailyTaskState::closeByButton);
    if (wren::ui::Widget* back = find("return")) {
        back->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            backToList();
            release();
        });
    }

    // The two cells are templates: they stay hidden, and buildList clones them and measures their
    // size and distance from each other.
    groupTemplate_ = find("cell");
    rowTemplate_ = find("cell2");
    showDailyTaskWidget(groupTemplate_, false);
    showDailyTaskWidget(rowTemplate_, false);
    list_ = dynamic_cast<wren::ui::ListView*>(find("list"));
    // The guide starts with a disabled list; pointAtReward enables it again.
    if (list_ && FirstGuide::instance()->isRunning()) list_->setEnabled(false);

    setLabelOrTitle(find("title"), translatedText("TID_MISSION"));
    showDailyTaskWidget(find("return"), false);

    kestrel::Kestrel::addUserEventListener(this);
    KeyBackController::instance()->addListener(this);
    // Set together with the registrations and before reload, since the scripts may close the
    // screen during the reload and closeState unregisters only when this is true.
    open_ = true;

    // Both pages stay hidden while the tasks are fetched; reload shows the list page if the screen
    // is still open.
    showDailyTaskWidget(find("window"), false);
    showDailyTaskWidget(find("window_content"), false);
    reload();
    return true;
}

// These pointers hold no reference and would dangle once the layout goes. With list_ null, the
// list code turns back at its own checks.
void DailyTaskState::forgetWidgets() {
    list_ = nullptr;
    groupTemplate_ = rowTemplate_ = detailRow_ = nullptr;
}

void DailyTaskState::closeState(State_Action) {
    if (open_) {
        // Cleared first, so that a second close, for example from within the guide's step below,
        // does not unregister or advance the guide again.
        open_ = false;
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->removeListener(this);
        FirstGuide* guide = FirstGuide::instance();
        // During the guide, closing the screen completes a step: the exit stops taking touches,
        // the arrow goes and the guide moves on.
        if (guide->isRunning()) {
            if (wren::ui::Widget* exit = find("exit")) exit->setTouchEnabled(false);
            guide->hideArrow();
            guide->nextStep();
        }
    }
    forgetWidgets();
    // The action passed in is not used; the screen slides out whichever way it is closed.
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void DailyTaskState::requestClose() {
    if (AppGame* app = owner()) app->closeState(this);
}

void DailyTaskState::closeByButton(wren::ui::Widget* button) {
    if (!open_) return;
    // While the guide runs, the exit button is the one accepted way out; a touch on "main_cover",
    // which shares this handler, is ignored.
    if (FirstGuide::instance()->isRunning() && (!button || button->getName() != "exit")) return;
    closeState(STATE_ACTION_SLIDE_OUT);
    // showPicture puts its previews into widgets through the controller, so they are cleared
    // through it as well.
    GameController::instance().clearWidgetNodes();
}

void DailyTaskState::onReceiveDailyTask(uint32_t id, int32_t type, int32_t value3, int32_t state, int32_t value5,
                                        int32_t value6, int32_t value7) {
    const int group = groupOfType(type);
    // Only the four groups exist: a kind the screen does not know has no place.
    if (group < 0) return;
    groups_[group].push_back({id, type, value3, state, value5, value6, value7});
    // Type 0 is the recommended task. A new id is stored in the application too, where the
    // constructor of the next screen picks it up.
    if (type != 0) return;
    AppGame* app = owner();
    if (static_cast<int32_t>(id) != recommendedTask_) {
        recommendedTask_ = static_cast<int32_t>(id);
        if (app) app->setReconmmedTask(recommendedTask_);
    } else if (app) {
        recommendedTask_ = app->getReconmmedTask();
    }
}

void DailyTaskState::reload() {
    if (list_) list_->removeAllItems();
    // The row shown in the details has just been removed from the list, so the pointer to it must
    // go before the scripts run.
    detailRow_ = nullptr;
    for (auto& group : groups_) group.clear();
    // The visit refills groups_ through onReceiveDailyTask, and the reference keeps the screen
    // alive while the scripts run.
    retain();
    DailyTaskVisitor::visit(this);
    release();
    // The scripts may have closed the screen.
    if (!open_ || !root()) return;
    showDailyTaskWidget(find("window"), true);
    buildList();
}

void DailyTaskState::buildList() {
    if (!list_ || !groupTemplate_ || !rowTemplate_) return;
    const float rowHeight = rowTemplate_->getContentSize().height;
    // The distance between the templates in the layout. Added to a row's position, it places the
    // row in a cloned group just as "cell2" lies to "cell".
    const wren::Vec2 rowOffset = rowTemplate_->getPosition() - groupTemplate_->getPosition();
    for (const std::vector<cellDate>& tasks : groups_) {
        if (tasks.empty()) continue;
        wren::ui::Widget* group = groupTemplate_->clone();
        if (!group) continue;
        setGroupHeader(group, tasks.front().type);
        showDailyTaskWidget(group, true);
        const int count = static_cast<int>(tasks.size());
        // The rows beyond the first, for which the template already has room: one task gives 0,
        // two give 1, and kRowsPerGroup or more give kRowsPerGroup - 1.
        int extra = count < kRowsPerGroup + 1 ? count - 1 : kRowsPerGroup - 1;
        if (wren::ui::Widget* title = group->getChildWidgetByName("bg_title")) {
            // With two tasks and rows 80 high, the title moves up by 80 and the group becomes 80
            // taller, which makes room for the second row below the title.
            const float grow = static_cast<float>(extra) * rowHeight;
            title->setPosition(title->getPosition() + wren::Vec2(0, grow));
            const wren::Size size = group->getContentSize();
            group->setContentSize(wren::Size(size.width, size.height + grow));
        }
        for (int i = 0; i < count && i < kRowsPerGroup; ++i) {
            wren::ui::Widget* row = rowTemplate_->clone();
            if (!row) continue;
            // Rows are laid from the top down: with three of them extra runs 2, 1, 0, so the first
            // lies two row heights above the template's place and the last exactly on it.
            row->setPosition(wren::Vec2(rowOffset.x, static_cast<float>(extra) * rowHeight + rowOffset.y));
            showDailyTaskWidget(row, true);
            row->setTouchEnabled(true);
            group->addChild(row);
            row->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
                if (type != TouchType::ENDED) return;
                retain();
                openDetails(static_cast<wren::ui::Widget*>(sender));
                release();
            });
            fillRow(row, tasks[static_cast<size_t>(i)]);
            --extra;
        }
        list_->pushBackItem(group);
    }
    FirstGuide* guide = FirstGuide::instance();
    if (!guide->isRunning()) return;
    const bool clickPending = guide->clickTaskPending();
    if (clickPending) {
        guide->nextStep();
        guide->hideArrow();
    }
    // The step after touching the task button asks for a collect: the way out stays
    // closed until then.
    setGuideLock(!clickPending);
    // Cleared after use, so a later rebuild during the guide does not advance it a second time and
    // leaves the exit touchable.
    guide->setClickTaskPending(false);
}

void DailyTaskState::setGroupHeader(wren::ui::Widget* group, int32_t type) {
    // The group's tag is its task type, taken by buildList from the first task, which is enough
    // because types do not mix within a group.
    group->setTag(type);
    wren::ui::Widget* title = group->getChildWidgetByName("bg_title");
    if (!title) return;
    wren::ui::Widget* label = title->getChildWidgetByName("Label_tasktype");
    wren::ui::Widget* dot = title->getChildWidgetByName("dot");
    // The range check protects the header table, and without a label or a dot the header keeps its
    // template look.
    if (!label || !dot || type < 0 || type >= kGroupCount) return;
    const TaskGroupHeader& header = kTaskGroupHeaders[type];
    setLabelOrTitle(label, translatedText(header.text));
    label->setColor(header.colour);
    dot->setColor(header.colour);
    // The recommended group has two badges, and the language decides between them: the short one
    // for language 1, the long one otherwise. The other groups hide both.
    const bool languageOne = owner() && owner()->getLanguage(true) == 1;
    if (wren::ui::Widget* tag = title->getChildWidgetByName("bg_Recommend")) tag->setVisible(type == 0 && languageOne);
    if (wren::ui::Widget* tag = title->getChildWidgetByName("bg_Recommend_long")) {
        tag->setVisible(type == 0 && !languageOne);
    }
}

void DailyTaskState::fillRow(wren::ui::Widget* row, const cellDate& task) {
    // openDetails reads the task's id back from this tag.
    row->setTag(static_cast<int32_t>(task.id));
    if (wren::ui::Widget* button = row->getChildWidgetByName("Button_receive")) {
        // A reward button carries ten times the id, and the collecting handlers divide by 10: task
        // 42 is tagged 420 and read back as 42. The product has to fit a signed 32-bit tag, so ids
        // may not exceed 214748364.
        button->setTag(static_cast<int32_t>(task.id * 10));
        button->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            collect(static_cast<wren::ui::Widget*>(sender));
            release();
        });
        setLabelOrTitle(button, translatedText("TID_ACHIEVEMENT_ACCEPT"));
        // State 1 is the collectable one, the same value that fillDetails asks the scripts for.
        showDailyTaskWidget(button, task.state == 1);
    }
    wren::ui::Widget* name = row->getChildWidgetByName("Label_taskname");
    if (!name) return;
    const uint32_t dataId = dailyTaskDataId(task.id);
    const IDatabaseObject* record = sharedTaskRecord(dataId);
    const int level = taskLevelOf(record, task.id);
    // Without a matching level the row keeps the template's text as its name, while its button
    // already works.
    if (level < 0) return;
    const std::string format =
        translatedText(record->value({DataKeys::TaskName, static_cast<uint32_t>(level)}).asString());
    setLabelOrTitle(name, formatTaskText(raceRecordName(raceTaskRecord(dataId)), format, 0, false));
}

// Collects straight from the list. The scripts grant or refuse the reward, and the row stays where
// it is until the next reload.
void DailyTaskState::collect(wren::ui::Widget* button) {
    if (taskDefenceAwaited() || !button) return;
    // The script call may rebuild the list or close the screen, so the button is held until its
    // last use here.
    button->retain();
    const bool collected = dailyTaskBoolCall("DailyTask.getReward", button->getTag() / 10);
    // Disabled after a refusal too, so the button cannot ask again until the list is rebuilt.
    button->setEnabled(false);
    // A collected reward's button goes, as the list shows it when opened again.
    if (collected) showDailyTaskWidget(button, false);
    button->release();
    // With the reward step done, the guide points at the way out, provided the script call has not
    // closed the screen.
    if (FirstGuide::instance()->isRunning() && open_) FirstGuide::instance()->showArrow(exitArrowPosition(), 0);
    GameClient::instance().postUserEvent(kTaskCountEvent, 0, 0, 0);
}

void DailyTaskState::openDetails(wren::ui::Widget* row) {
    if (!row || !root()) return;
    showDailyTaskWidget(root()->getChildWidgetByName("window"), false);
    showDailyTaskWidget(find("return"), true);
    wren::ui::Widget* content = root()->getChildWidgetByName("window_content");
    showDailyTaskWidget(content, true);
    // Remembered so that collectInDetails can switch off the same task's button in the list.
    detailRow_ = row;
    // The id is read before the script call, after which the row is not used here any more and may
    // already be gone.
    const auto taskId = static_cast<uint32_t>(row->getTag());
    row->retain();
    const uint32_t dataId = dailyTaskDataId(taskId);
    row->release();
    // With an unknown id the details page stays open unfilled, and the return button still leads
    // back to the list.
    if (dataId == 0 || !content || !open_) return;
    fillDetails(content, taskId, dataId);
}

// Works down the page in order: captions, button, name, description, rewards, picture. A task
// without a matching level stops after the button, because the later parts are read from that
// level of the record.
void DailyTaskState::fillDetails(wren::ui::Widget* content, uint32_t taskId, uint32_t dataId) {
    const IDatabaseObject* record = sharedTaskRecord(dataId);
    setLabelOrTitle(content->getChildWidgetByName("Label_content_title"), translatedText("TID_TASK_DESCRIPTION"));
    setLabelOrTitle(content->getChildWidgetByName("Label_award"), translatedText("TID_TASK_REWARD"));
    if (wren::ui::Widget* button = content->getChildWidgetByName("Button_receive")) {
        // The page is reused from task to task, so the button is hidden first and comes back only
        // if the scripts report this task as collectable.
        showDailyTaskWidget(button, false);
        button->setTag(static_cast<int32_t>(taskId * 10));
        button->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            collectInDetails(static_cast<wren::ui::Widget*>(sender));
            release();
        });
        setLabelOrTitle(button, translatedText("TID_ACHIEVEMENT_ACCEPT"));
        button->retain();
        const bool collectable =
            dailyTaskIntCall("DailyTask.getStatebyID", static_cast<int32_t>(taskId), 0) == 1;
        if (collectable && open_) showDailyTaskWidget(button, true);
        button->release();
        // The state query ran a script that may have closed the screen, in which case content must
        // not be touched again.
        if (!open_) return;
    }
    const int found = taskLevelOf(record, taskId);
    if (found < 0) return;
    const auto level = static_cast<uint32_t>(found);
    const int32_t race = GameWorld::instance().race();
    const IDatabaseObject* raceRecord = raceTaskRecord(dataId);

    if (wren::ui::Widget* name = content->getChildWidgetByName("Label_name")) {
        const std::string format = translatedText(record->value({DataKeys::TaskName, level}).asString());
        // Without a record for the race there is no name to insert, so the translated format is
        // shown as it stands.
        setLabelOrTitle(name, raceRecord ? formatTaskText(raceRecordName(raceRecord), format, 0, false) : format);
    }

    wren::ui::Widget* soldierPicture = content->getChildWidgetByName("texture_soldier");
    wren::ui::Widget* buildPicture = content->getChildWidgetByName("texture_build");
    // Battle tasks have no object to preview: the soldier's picture shows a battle image of the
    // race instead, and the building's picture makes way for it.
    auto showBattlePicture = [&]() {
        if (auto* image = dynamic_cast<wren::ui::ImageView*>(soldierPicture)) {
            SceneIconMan::instance()->setSoldierPicture(image, taskRaceFolder(race), "Battle");
        }
        if (soldierPicture) soldierPicture->setVisible(true);
        if (buildPicture) buildPicture->setVisible(false);
    };
    if (wren::ui::Widget* label = content->getChildWidgetByName("Label_content")) {
        std::string key = record->value({DataKeys::TaskContent, level}).asString();
        // For a task of type 1 the number in the description is the level to reach, for the others
        // the count to achieve.
        const int32_t need = taskValue(record, DataKeys::TaskTpye, level) == 1
                                 ? taskValue(record, DataKeys::NeedLv, level)
                                 : taskValue(record, DataKeys::NeedNum, level);
        // The race's record comes first. The special ids below are tried only when the race has
        // none for the task, so their texts need a name from elsewhere.
        if (raceRecord) {
            setLabelOrTitle(label, formatTaskText(raceRecordName(raceRecord), translatedText(key), need, false));
        } else if (dataId == DataKeys::Reinforce || dataId == DataKeys::JojnGuild) {
            setLabelOrTitle(label, formatTaskText("GuildCastle", translatedText(key), 0, false));
        } else if (dataId == DataKeys::OnlineBattle) {
            // Each of the two races gets the key that names the other one, in place of the key
            // from the record. Any other race value keeps the record's key.
            if (race == 2) key = "TID_JOIN_ONLINE_INFO_MANKIND";
            if (race == 1) key = "TID_JOIN_ONLINE_INFO_ORC";
            setLabelOrTitle(label, formatTaskText(taskRaceFolder(race), translatedText(key), need, false));
            showBattlePicture();
        } else if (dataId == DataKeys::SingleBattle) {
            // The needed number is part of the key: 305 gives "TID_305_NAME", or
            // "TID_305_NAME_ORC" for race 2, and 305 / 100 = 3 is the number put into the text.
            // The longest result, with a negative ten-digit number, has 24 characters and fits.
            char nameKey[32];
            std::snprintf(nameKey, sizeof nameKey, race == 2 ? "TID_%d_NAME_ORC" : "TID_%d_NAME", need);
            setLabelOrTitle(label,
                                   formatTaskText(translatedText(nameKey), translatedText(key), need / 100, true));
            showBattlePicture();
        }
    }

    struct Reward {
        uint32_t column;
        const char* label;
        const char* icon;
    };
    const Reward rewards[] = {
        {DataKeys::TaskCrystal, "Label_crystal", "icon_crystal"},
        {DataKeys::TaskMagicspring, "Label_magicspring", "icon_magicspring"},
        {DataKeys::Taskgem, "Label_gems", "icon_gems"},
    };
    for (const Reward& reward : rewards) {
        // The label decides: when it is missing, the icon is left as it was. An amount of 0 hides
        // both, and they come back for the next task that pays this reward.
        wren::ui::Widget* label = content->getChildWidgetByName(reward.label);
        if (!label) continue;
        const int32_t amount = taskValue(record, reward.column, level);
        wren::ui::Widget* icon = content->getChildWidgetByName(reward.icon);
        label->setVisible(amount != 0);
        if (icon) icon->setVisible(amount != 0);
        if (amount != 0) setLabelOrTitle(label, std::to_string(amount));
    }
    showPicture(content, dataId);
}

void DailyTaskState::showPicture(wren::ui::Widget* content, uint32_t dataId) {
    // The two guild tasks borrow the picture of the guild castle in place of a record of their
    // own.
    const uint32_t pictureId =
        dataId == DataKeys::JojnGuild || dataId == DataKeys::Reinforce ? DataKeys::GuildCastle : dataId;
    const IDatabaseObject* record = raceTaskRecord(pictureId);
    // The battle tasks come here without a race record, so this return keeps the picture that
    // fillDetails has just set.
    if (!record) return;
    wren::ui::Widget* soldierPicture = content->getChildWidgetByName("texture_soldier");
    wren::ui::Widget* buildPicture = content->getChildWidgetByName("texture_build");
    const std::string& kind = record->value({DataKeys::Class, 0}).asString();
    GameController& controller = GameController::instance();
    // A spell gets a flat icon and a soldier a live preview, both in the soldier's place. Any
    // other class falls through to the building's place, and the picture not in use is hidden.
    if (kind == "Spell" || kind == "Soldier") {
        if (kind == "Spell") {
            if (auto* image = dynamic_cast<wren::ui::ImageView*>(soldierPicture)) {
                SceneIconMan::instance()->setWidgetIcon(image, record->id(), 0);
            }
        } else if (soldierPicture) {
            const int32_t race = GameWorld::instance().race();
            controller.showObjectInWidget(soldierPicture, GameObject::proxyFor(race, 0, 8, record), kPreviewScale);
        }
        if (soldierPicture) soldierPicture->setVisible(true);
        if (buildPicture) buildPicture->setVisible(false);
        return;
    }
    if (buildPicture) {
        controller.addNodeToWidget(buildPicture, controller.objectPreviewNode(record), true, kPreviewScale);
        buildPicture->setVisible(true);
    }
    if (soldierPicture) soldierPicture->setVisible(false);
}

// Collects from the details page and goes back to the list whether the scripts granted the reward
// or not. A refusal by taskDefenceAwaited leaves the page open.
void DailyTaskState::collectInDetails(wren::ui::Widget* button) {
    if (taskDefenceAwaited() || !button) return;
    button->retain();
    const bool collected = dailyTaskBoolCall("DailyTask.getReward", button->getTag() / 10);
    button->setEnabled(false);
    button->release();
    // The script call may have closed the screen, and then neither the pages nor detailRow_ may be
    // touched.
    if (!open_ || !root()) return;
    showDailyTaskWidget(root()->getChildWidgetByName("window_content"), false);
    showDailyTaskWidget(root()->getChildWidgetByName("window"), true);
    showDailyTaskWidget(find("return"), false);
    if (detailRow_) {
        // The list is not rebuilt here, so the row's own button is switched off to keep the same
        // reward from being asked for again.
        if (wren::ui::Widget* rowButton = detailRow_->getChildWidgetByName("Button_receive")) rowButton->setEnabled(false);
        detailRow_ = nullptr;
    }
    if (collected) GameController::instance().clearWidgetNodes();
    GameClient::instance().postUserEvent(kTaskCountEvent, 0, 0, 0);
}

// Swaps the pages without a reload. detailRow_ keeps its value, which the next openDetails or
// reload replaces.
void DailyTaskState::backToList() {
    if (!root()) return;
    showDailyTaskWidget(root()->getChildWidgetByName("window_content"), false);
    showDailyTaskWidget(root()->getChildWidgetByName("window"), true);
    showDailyTaskWidget(find("return"), false);
    GameController::instance().clearWidgetNodes();
}

// In world space, as the guide's arrow expects for the reward buttons too; the origin when there
// is no exit button.
wren::Vec2 DailyTaskState::exitArrowPosition() {
    wren::ui::Widget* exit = find("exit");
    return exit ? taskTopCentre(exit) : wren::Vec2();
}

// The argument governs just the exit and return buttons; the list is frozen and the back key cut
// off in either case.
void DailyTaskState::setGuideLock(bool exitTouchable) {
    if (wren::ui::Widget* exit = find("exit")) exit->setTouchEnabled(exitTouchable);
    if (wren::ui::Widget* back = find("return")) back->setTouchEnabled(exitTouchable);
    if (list_) {
        for (wren::ui::Widget* item : list_->getItems()) {
            for (wren::Node* child : item->getChildren()) {
                // Reaches the direct children of the groups, the rows among them, so a touch no
                // longer opens the details. The reward buttons lie one level deeper and are left
                // alone.
                if (auto* widget = dynamic_cast<wren::ui::Widget*>(child)) widget->setTouchEnabled(false);
            }
        }
        list_->setDirection(wren::ui::ScrollView::Direction::NONE);
        list_->setTouchEnabled(false);
    }
    // Otherwise the back key could leave the screen in the middle of a guide step.
    KeyBackController::instance()->removeListener(this);
}

void DailyTaskState::pointAtReward() {
    if (!isActive() || !list_) return;
    list_->setEnabled(true);
    // The guide's lock leaves the list without a direction, so its content is neither
    // sized nor scrolled: for the pointing it is a vertical list again, laid out now,
    // and a row below the frame comes in as a drag up by the missing distance would.
    const auto direction = list_->getDirection();
    list_->setDirection(wren::ui::ScrollView::Direction::VERTICAL);
    list_->refreshView();
    list_->getInnerContainer()->doLayout();
    for (wren::ui::Widget* item : list_->getItems()) {
        for (wren::Node* child : item->getChildren()) {
            auto* row = dynamic_cast<wren::ui::Widget*>(child);
            wren::ui::Widget* button = row ? row->getChildWidgetByName("Button_receive") : nullptr;
            if (!button || !button->isVisible()) continue;
            // The row's origin in the list's coordinates, where a negative y lies below the frame:
            // at -60 the content is scrolled by 60 and the row's origin comes to the lower edge.
            const wren::Vec2 inList = list_->convertToNodeSpace(row->convertToWorldSpace(wren::Vec2()));
            if (inList.y < 0) list_->scrollBy(0, -inList.y);
            // Measured after the scroll, so the arrow gets the button's new place. The search goes
            // on, so with several collectable rows the last one is pointed at last.
            FirstGuide::instance()->showArrow(taskTopCentre(button), 0);
        }
    }
    // Puts the guide's lock on scrolling back, if it was in force.
    list_->setDirection(direction);
}

// The screen is held because the question runs a script that may close it; without that script
// function the answer is false.
bool DailyTaskState::isFirstGuideTask(int32_t task) {
    retain();
    const bool answer = dailyTaskBoolCall("DailyTask.FirstGuideTask", task);
    release();
    return answer;
}

// Three kinds of event are acted on, but just the reload reports true; the cover and the network
// error answer false although they have done their work.
bool DailyTaskState::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    switch (user.m_u0) {
    case kLoadedEvent:
        retain();
        reload();
        release();
        return true;
    case kRewardReadyEvent:
        if (wren::ui::Widget* cover = root() ? root()->getChildWidgetByName("main_cover_0") : nullptr) {
            // Any nonzero value lifts the cover to the front and lets it take the touches meant
            // for the widgets below; 0 hides it and puts it back at depth 1.
            const bool shown = user.m_u1 != 0;
            cover->setTouchEnabled(shown);
            cover->setVisible(shown);
            cover->setLocalZOrder(shown ? kCoverFrontZ : 1);
        }
        return false;
    case kNetworkErrorEvent:
        // Closing may drop the last other reference to the screen, so it is held until closeState
        // has returned.
        retain();
        closeState(STATE_ACTION_SLIDE_OUT);
        release();
        return false;
    default: return false;
    }
}
