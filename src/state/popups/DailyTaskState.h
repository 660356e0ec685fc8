#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/DailyTaskVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The daily tasks popup ("DailyTaskState.ejson"): today's tasks in up to four groups
// (recommended, infrastructure, research and upgrade, battle), each task a row with
// its name and, when its reward is ready, a collect button; touching a row shows its
// details (name, description, rewards, a picture of what it is about). The tasks come
// from "DailyTask.visit"; names and details from the task table of the shared data
// and the records of the player's race. The tutorial steers the screen through
// FirstGuide::DailyTaskStateListener.
class DailyTaskState : public BaseAppState,
                       public DailyTaskVisitor,
                       public kestrel::UserEventListener,
                       public KeyBackListener,
                       public FirstGuide::DailyTaskStateListener {
public:
    static constexpr int kGroupCount = 4;
    // A group shows at most this many rows.
    static constexpr int kRowsPerGroup = 4;
    // Levels of a task record searched for the task's id.
    static constexpr uint32_t kTaskLevels = 32;
    static constexpr int32_t kLoadedEvent = 46;
    static constexpr int32_t kTaskCountEvent = 47;
    static constexpr int32_t kNetworkErrorEvent = 53;
    static constexpr int32_t kRewardReadyEvent = 61;
    static constexpr int kCoverFrontZ = 10000;
    static constexpr float kPreviewScale = 0.9f;

    struct cellDate {
        uint32_t id = 0;
        int32_t type = 0;
        int32_t value3 = 0;
        int32_t state = 0;
        int32_t value5 = 0;
        int32_t value6 = 0;
        int32_t value7 = 0;
    };

    DailyTaskState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~DailyTaskState() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;

    // ---- the tutorial's ----
    wren::Vec2 exitArrowPosition() override;
    void setGuideLock(bool exitTouchable) override;
    void pointAtReward() override;
    bool isFirstGuideTask(int32_t task) override;

    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override { requestClose(); }
    // Asks the application to close the screen.
    void requestClose();

    void onReceiveDailyTask(uint32_t id, int32_t type, int32_t value3, int32_t state, int32_t value5, int32_t value6,
                            int32_t value7) override;

    // A task's name or content: `format` filled with `text` for its "%s" and `number`
    // for its "%d", in the order the format has them (task texts are downloadable,
    // so the format's own order is the only safe one: `numberFirst`, the order the
    // callers expect, agrees with it for every well-formed text). A format with
    // neither is returned as it is; one that does not take these arguments too.
    static std::string formatTaskText(const std::string& text, const std::string& format, int32_t number,
                                      bool numberFirst);

    // The group of a task kind; -1 for a kind outside the four groups.
    static int groupOfType(int32_t type);

    const std::array<std::vector<cellDate>, kGroupCount>& groups() const { return groups_; }
    int32_t recommendedTask() const { return recommendedTask_; }
    wren::ui::ListView* list() const { return list_; }
    wren::ui::Widget* detailRow() const { return detailRow_; }

private:
    wren::ui::Widget* find(const char* widgetName) const;
    void reload();
    void buildList();
    void setGroupHeader(wren::ui::Widget* group, int32_t type);
    void fillRow(wren::ui::Widget* row, const cellDate& task);
    // The row's collect button, and the one of the details.
    void collect(wren::ui::Widget* button);
    void collectInDetails(wren::ui::Widget* button);
    void openDetails(wren::ui::Widget* row);
    void fillDetails(wren::ui::Widget* content, uint32_t taskId, uint32_t dataId);
    void showPicture(wren::ui::Widget* content, uint32_t dataId);
    void backToList();
    void closeByButton(wren::ui::Widget* button);
    void forgetWidgets();

    wren::ui::ListView* list_ = nullptr;
    wren::ui::Widget* groupTemplate_ = nullptr;
    wren::ui::Widget* rowTemplate_ = nullptr;
    wren::ui::Widget* detailRow_ = nullptr;
    std::array<std::vector<cellDate>, kGroupCount> groups_;
    int32_t recommendedTask_ = 0;
    // Between the open and the close: listening and on the back-key stack.
    bool open_ = false;
};
