#pragma once

#include <cstdint>

// How the scripts hand today's tasks to the daily tasks screen: the screen passes
// itself to "DailyTask.visit", typed "DailyTaskVisitor", and the script calls
// onReceiveDailyTask once per task before it returns.
//
// A visitor that goes away is forgotten by the scripts, so that a late call on it is
// a script error rather than a call into freed memory.
class DailyTaskVisitor {
public:
    // One task: its id, kind (0 recommended, 1 research and upgrade, 2
    // infrastructure, 3 battle), three values of the scripts', its state (1: the
    // reward can be collected) and three more of the scripts'.
    virtual void onReceiveDailyTask(uint32_t /*id*/, int32_t /*type*/, int32_t /*value3*/, int32_t /*state*/,
                                    int32_t /*value5*/, int32_t /*value6*/, int32_t /*value7*/) {}
    virtual void onUpdateDailyTask(uint32_t /*id*/, int32_t /*type*/, int32_t /*value3*/, int32_t /*state*/,
                                   int32_t /*value5*/, int32_t /*value6*/, int32_t /*value7*/) {}

    // "DailyTask.visit" with the visitor; nothing when the scripts lack it.
    static void visit(DailyTaskVisitor* visitor);

protected:
    DailyTaskVisitor() = default;
    DailyTaskVisitor(const DailyTaskVisitor&) = default;
    DailyTaskVisitor& operator=(const DailyTaskVisitor&) = default;
    ~DailyTaskVisitor();
};
