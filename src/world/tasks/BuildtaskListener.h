#pragma once

#include <cstdint>

// What the build-task scripts tell the building window that listens (training,
// research, the defence factory). The scripts call the operations by these names.
class BuildtaskListener {
public:
    virtual void startUpdateTargetInfo() = 0;
    virtual void taskSingleTarget(uint32_t target, int32_t count, int32_t level) = 0;
    // The result of a task the window asked for with a number.
    virtual void notifyNewTaskResult(int32_t result) = 0;
    virtual void notifyNewTaskOk(int32_t kind, uint32_t target) = 0;
    virtual void notifyTargetStored(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void notifyTasktime(uint32_t left, uint32_t total, float fraction) = 0;
    virtual void notifyTaskEnd() = 0;
    virtual void notifyTaskstatus(int32_t status) = 0;

protected:
    BuildtaskListener() = default;
    BuildtaskListener(const BuildtaskListener&) = default;
    BuildtaskListener& operator=(const BuildtaskListener&) = default;
    // A window that goes away is forgotten by the scripts, which may hold it as the
    // task centre's listener: a late call is a script error, not a call into freed
    // memory.
    ~BuildtaskListener();
};
