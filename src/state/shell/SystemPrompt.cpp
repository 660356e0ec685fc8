/*
 * Keeps a dialog's two callback names and its four numbers, and turns a button press into a script
 * call. openDialog and setData fill them independently, so either can change without the other;
 * callSure and callClose share callScript, whose result tells the caller whether the dialog should
 * close.
 */
#include "src/state/shell/SystemPrompt.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/state/home/HomeState.h"

// Done in this class because the address to forget is that of this face, not of the derived
// screen.
SystemPrompt::~SystemPrompt() { kestrel::forgetScriptOwnership(this); }

void SystemPrompt::openDialog(const std::string& sureCallback, const std::string& closeCallback, bool) {
    sureCallback_ = sureCallback;
    closeCallback_ = closeCallback;
}

void SystemPrompt::setData(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    data_[0] = a;
    data_[1] = b;
    data_[2] = c;
    data_[3] = d;
}

bool SystemPrompt::callSure() { return callScript(sureCallback_); }

bool SystemPrompt::callClose() { return callScript(closeCallback_); }

bool SystemPrompt::callScript(const std::string& name) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // A copy of the name: the function may open another dialog, which replaces it.
    const std::string function = name;
    if (function.empty() || !scripts.getFunction(function)) return true;
    const uint32_t data[4] = {data_[0], data_[1], data_[2], data_[3]};
    for (uint32_t value : data) scripts.pushUInt(value);
    scripts.call(4, 1);
    const int32_t result = scripts.popInt();
    scripts.endCall();
    return result == 0;
}

void SystemPrompt::goWorkHouse() {
    if (HomeState* home = HomeState::find()) home->openWorkerShop();
}
