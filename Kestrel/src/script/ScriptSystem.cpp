#include "Kestrel/src/script/ScriptSystem.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/net/Network.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/scene/Animator.h"
#include "Kestrel/src/script/KestrelBindings.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/LuaSandbox.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "Kestrel/src/script/bindings/SceneAdapters.h"

namespace kestrel {
namespace {

constexpr const char* kScriptTag = "luaScriptSystem";
constexpr const char* kCallTag = "script";

// Truncated toward zero and kept inside [low, high]; NaN gives 0.
double clampTruncated(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    return value < low ? low : value > high ? high : value;
}

uint32_t toUInt32(double value) { return static_cast<uint32_t>(clampTruncated(value, 0.0, 4294967295.0)); }
// The integer's low byte, as a cast of the integer to a byte keeps it.
uint8_t toLowByte(double value) {
    return static_cast<uint8_t>(static_cast<int64_t>(clampTruncated(value, -9.0e18, 9.0e18)) & 0xFF);
}

// The file a module is read from: "ui.main" -> "ui/main.lua"; a name that already
// names a .lua file keeps it ("a.b.lua" -> "a/b.lua").
std::string modulePath(const char* name) {
    std::string path(name);
    if (path.size() >= 4) {
        const size_t cut = path.rfind(".lua");
        if (cut != std::string::npos) path.erase(cut);
    }
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path + ".lua";
}

// The registry's key of the system that owns the state (the module searcher reads
// files as it says).
char kSystemKey;

ScriptSystem* systemOf(lua_State* L) {
    lua_pushlightuserdata(L, &kSystemKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* system = static_cast<ScriptSystem*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return system;
}

// Reads the module into a compiled chunk or an error message on the stack. Every
// native resource is gone when this returns, so the caller may raise.
int compileModule(lua_State* L, const char* name,
                  const std::function<ScriptFileStatus(const std::string&, std::string&)>& read) {
    const std::string path = modulePath(name);
    std::string bytes;
    const ScriptFileStatus found = read(path, bytes);
    if (found != ScriptFileStatus::Found) {
        if (found == ScriptFileStatus::Missing) {
            Logger::instance()->error(kCallTag, "kestrel_lua_loader load script fail: %s", path.c_str());
        }
        // require adds this to its message, which lists every place looked in.
        const std::string places = scriptFilePlaces(path);
        NativeAllocationScope native(L);
        lua_pushlstring(L, places.data(), places.size());
        return 1;
    }
    if (loadSourceBuffer(L, bytes.data(), bytes.size(), path.c_str()) == 0) return 1;
    // Not refused at the cap (a file that failed to compile there, for one): raising here
    // would leave the file's bytes behind.
    NativeAllocationScope native(L);
    lua_pushfstring(L, "error loading module %s from file %s :\n\t%s", name, path.c_str(), lua_tostring(L, -1));
    return -1;
}

void logSetAside(const std::string& path) {
    Logger::instance()->error(kScriptTag, "the downloaded %s is set aside: the bundled copy runs instead", path.c_str());
}

// The panic handler: a Lua error outside every protected call. Every call into the
// scripts is protected, so this is a fault of ours; nothing of the state may be used
// on the way out (the exit handlers forget native objects in the open states).
int onPanic(lua_State* L) {
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(not a text)";
    Logger::instance()->error(kScriptTag, "the scripts' state failed outside a protected call: %s; the program stops",
                              message);
    removeOpenScriptState(L);
    std::fflush(nullptr);
    // Lua ends the process when this returns.
    return 0;
}

}  // namespace

// Animators' named listeners go through the call interface; installed for as long
// as the caller lives. A listener's call that finds the frame's budget spent waits
// for the next frame, with its animator held for it.
class ScriptSystem::AnimatorCaller : public IAnimatorScriptCaller {
public:
    // Listener calls waiting for a frame; past this many more are dropped (logged).
    static constexpr size_t kMaxWaiting = 256;

    explicit AnimatorCaller(ScriptSystem* system) : system_(system) { Animator::setScriptCaller(this); }
    virtual ~AnimatorCaller() {
        if (Animator::scriptCaller() == this) Animator::setScriptCaller(nullptr);
    }

    void callAnimatorListener(const std::string& function, Animator* animator) override {
        switch (admitScriptCallback(system_->state(), function.c_str())) {
        case CallbackAdmission::Dropped: return;
        case CallbackAdmission::Wait:
            // An animator nobody holds by reference cannot be kept for later; nor is a
            // name longer than any callback's kept.
            if (waiting_.size() < kMaxWaiting && animator->getRefCount() > 0 &&
                function.size() <= kMaxCallbackNameBytes) {
                waiting_.push_back({function, ref_ptr<Animator>(animator)});
            } else {
                Logger::instance()->error(kCallTag, "not called: the animator listener %.*s (it cannot wait)",
                                          static_cast<int>(std::min(function.size(), kMaxCallbackNameBytes)),
                                          function.c_str());
            }
            return;
        case CallbackAdmission::Run: break;
        }
        call(function, animator);
    }

    // The calls waiting for a state that closes go with it.
    void dropWaiting() { waiting_.clear(); }

    // At the start of a frame: the calls that waited, while the frame's budget lasts.
    void callWaiting() {
        while (!waiting_.empty()) {
            const CallbackAdmission admission = admitScriptCallback(system_->state(), waiting_.front().first.c_str());
            if (admission == CallbackAdmission::Wait) return;
            const std::pair<std::string, ref_ptr<Animator>> next = std::move(waiting_.front());
            waiting_.pop_front();
            if (admission == CallbackAdmission::Run) call(next.first, next.second.get());
        }
    }

private:
    void call(const std::string& function, Animator* animator) {
        if (!system_->getFunction(function)) return;
        system_->pushUserType("kestrel::Animator", animator);
        system_->callBack(1, 0);
        system_->endCall();
    }

    ScriptSystem* system_;
    std::deque<std::pair<std::string, ref_ptr<Animator>>> waiting_;
};

// Script timers of the time system go through the call interface, each call a
// callback under the frame's budget (see admitScriptCallback).
class ScriptSystem::TimerCaller : public ITimerScriptCaller {
public:
    explicit TimerCaller(ScriptSystem* system) : system_(system) {}
    virtual ~TimerCaller() = default;

    ScriptTimerCall callTimer(const std::string& name, uint64_t milliseconds) override {
        lua_State* L = system_->state();
        switch (admitScriptCallback(L, name.c_str())) {
        case CallbackAdmission::Wait: return ScriptTimerCall::Waiting;
        case CallbackAdmission::Dropped: return ScriptTimerCall::Dropped;
        case CallbackAdmission::Run: break;
        }
        if (!system_->getFunction(name)) return ScriptTimerCall::Missing;
        system_->pushDouble(static_cast<double>(milliseconds));
        system_->callBack(1, 1);
        const bool done = system_->popBool();
        system_->endCall();
        // The call that ran past its budget dropped the function.
        if (admitScriptCallback(L, name.c_str()) == CallbackAdmission::Dropped) return ScriptTimerCall::Dropped;
        return done ? ScriptTimerCall::Ended : ScriptTimerCall::Kept;
    }

    void beginFrame() override {
        beginScriptFrame(system_->state());
        system_->runPendingStart();
        if (system_->animatorCaller_) system_->animatorCaller_->callWaiting();
    }

private:
    ScriptSystem* system_;
};

int loadModule(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    ScriptSystem* system = systemOf(L);
    const auto read = [system](const std::string& path, std::string& bytes) {
        return system ? system->readScript(path, bytes) : readScriptFile(path, bytes);
    };
    if (compileModule(L, name, read) < 0) return lua_error(L);
    return 1;
}

ScriptSystem& ScriptSystem::instance() {
    static ScriptSystem system;
    return system;
}

ScriptSystem::ScriptSystem() = default;

ScriptSystem::~ScriptSystem() { uninstallTimerCaller(); }

void ScriptSystem::uninstallTimerCaller() {
    if (!timerCaller_) return;
    TimeSystem::setScriptCaller(nullptr);
    timerCaller_.reset();
}

bool ScriptSystem::init() {
    if (state_) return true;
    if (!openState()) return false;
    timerCaller_ = std::make_unique<TimerCaller>(this);
    TimeSystem::setScriptCaller(timerCaller_.get());
    animatorCaller_ = std::make_unique<AnimatorCaller>(this);
    return true;
}

bool ScriptSystem::openState() {
    state_ = newBoundedState();
    if (!state_) {
        Logger::instance()->error(kScriptTag, "cannot create the Lua state");
        return false;
    }
    ++stateGeneration_;
    lua_State* L = state_;
    // The program's ceiling is taken once, as the first state opens (a state opened
    // again later would take in what the scripts hoarded).
    if (programMemoryCeiling() == SIZE_MAX) {
        const size_t held = programMemoryInUse();
        setProgramMemoryCeiling(held + kOrdinaryMemoryGrowth + kScriptNativeMemoryBound);
        Logger::instance()->debug(kScriptTag, "the program holds %zu MiB as the scripts' state opens: its ceiling %zu MiB",
                                  held >> 20, programMemoryCeiling() >> 20);
    }
    lua_atpanic(L, onPanic);
    openSandboxedLibraries(L, loadModule);
    lua_pushlightuserdata(L, &kSystemKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, openBoundedJson);
    lua_setfield(L, -2, "cjson");
    lua_pop(L, 2);

    const int top = lua_gettop(L);
    tolua_kestrel_open(L);
    registerOpaqueCollectors(L);
    lua_settop(L, top);
    traceback_ = luaTracebackRef(L);
    addOpenScriptState(L);
    installSceneCollectors(L);

    registerGlobalObject("kestrel::Logger", "xlog", Logger::instance());
    registerGlobalObject("kestrel::Network", "network", Network::instance());
    return true;
}

void ScriptSystem::closeState() {
    if (animatorCaller_) animatorCaller_->dropWaiting();
    // The handles' references go back to the state before it closes; handles held
    // elsewhere (a request's callback, a functor of the game's) forget it.
    groups_.clear();
    WRHTTPRequest::forgetScriptCallbacks(state_);
    LuaFunctor::forgetState(state_);
    // Names of functions the scripts gave native code (timers, animator listeners) are
    // not called again.
    endScriptEra();
    {
        NativeAllocationScope native(state_);
        lua_pushliteral(state_, "pemlor");
        lua_pushnil(state_);
        lua_rawset(state_, LUA_GLOBALSINDEX);
    }
    logScriptFigures(state_);
    // Objects the scripts own are collected while the state closes: none of them
    // may reach back into it by then.
    removeOpenScriptState(state_);
    closeBoundedState(state_);
    state_ = nullptr;
    traceback_ = 0;
    handler_ = 0;
}

void ScriptSystem::shutdown() {
    if (!state_) return;
    animatorCaller_.reset();
    uninstallTimerCaller();
    closeState();
    // The next state is the next start: it reads the downloads again, and whoever
    // publishes in it says so again.
    bundleOnly_ = false;
    pendingStart_ = nullptr;
    freshStateSetUp_ = nullptr;
}

void ScriptSystem::addSearchPath(const char* dir) {
    if (!state_ || !dir) return;
    NativeAllocationScope native(state_);
    const int top = lua_gettop(state_);
    // Raw reads and writes: the scripts may have given these tables metamethods.
    lua_pushliteral(state_, LUA_LOADLIBNAME);
    lua_rawget(state_, LUA_GLOBALSINDEX);
    if (lua_istable(state_, -1)) {
        lua_pushliteral(state_, "path");
        lua_rawget(state_, -2);
        const char* old = lua_type(state_, -1) == LUA_TSTRING ? lua_tostring(state_, -1) : "";
        lua_pushliteral(state_, "path");
        lua_pushfstring(state_, "%s;%s/?.lua", old, dir);
        lua_rawset(state_, -4);
    }
    lua_settop(state_, top);
}

int ScriptSystem::insertHandler(int function) {
    lua_rawgeti(state_, LUA_REGISTRYINDEX, traceback_);
    lua_insert(state_, function);
    return function;
}

void ScriptSystem::executeFile(const std::string& name) {
    if (!state_) return;
    lua_State* L = state_;
    const int top = lua_gettop(L);
    const std::string path = scriptRoot_.empty() ? name : scriptRoot_ + "/" + name;
    std::string bytes;
    if (readScript(path, bytes) != ScriptFileStatus::Found) return;
    // Compiling counts against the bounds as running does.
    ScriptCallScope scope(L, name.c_str());
    const int status = loadSourceBuffer(L, bytes.data(), bytes.size(), name.c_str());
    bytes.clear();
    bytes.shrink_to_fit();
    if (status != 0) {
        Logger::instance()->error(kScriptTag, "fail to load lua file: %s, ERR_MSG: %s", name.c_str(),
                                  scriptFailureText(L, scope).c_str());
        lua_settop(L, top);
        noteFailure();
        return;
    }
    const int handler = insertHandler(lua_gettop(L));
    if (scope.protectedCall(0, 0, handler) != 0) {
        Logger::instance()->error(kScriptTag, "fail to execute lua file: %s, ERR_MSG: %s", name.c_str(),
                                  scriptFailureText(L, scope).c_str());
        noteFailure();
    }
    lua_settop(L, top);
}

bool ScriptSystem::requireWithFallback(const std::string& module) {
    if (!state_) return false;
    // Copies: a start made inside a script's call that fails runs again at the next
    // frame.
    const auto ran = std::make_shared<bool>(false);
    runStart([this, module, ran] {
        const std::string path = modulePath(module.c_str());
        std::string bytes;
        bool downloaded = false;
        if (readScript(path, bytes, &downloaded) != ScriptFileStatus::Found) return;
        *ran = runModule(module, path, bytes, downloaded ? "the downloaded" : "the bundled");
    });
    return *ran;
}

ScriptFileStatus ScriptSystem::readScript(const std::string& path, std::string& bytes, bool* fromDownload) {
    bool downloaded = false;
    const ScriptFileStatus status =
        readScriptFile(path, bytes, bundleOnly_ ? ScriptFileOrigin::Bundle : ScriptFileOrigin::Either, &downloaded);
    if (fromDownload) *fromDownload = downloaded;
    if (downloaded && startDepth_ > 0 &&
        std::find(startDownloads_.begin(), startDownloads_.end(), path) == startDownloads_.end()) {
        // A module required under many names is one file; past the named ones, counted.
        if (startDownloads_.size() < kMaxStartDownloads) {
            startDownloads_.push_back(path);
        } else {
            ++startDownloadCount_;
        }
    }
    return status;
}

bool ScriptSystem::runStart(const std::function<void()>& start) {
    if (!state_ || startDepth_ > 0) {
        // Part of the start already running, which sees its failures.
        ++startDepth_;
        start();
        --startDepth_;
        return !startFailed_;
    }
    startFailed_ = false;
    startDownloads_.clear();
    startDownloadCount_ = 0;
    startDepth_ = 1;
    start();
    startDepth_ = 0;
    const bool failed = startFailed_;
    if (!failed || startDownloads_.empty()) return !failed;
    for (const std::string& path : startDownloads_) logSetAside(path);
    if (startDownloadCount_ > 0) {
        Logger::instance()->error(kScriptTag, "%zu more downloaded scripts are set aside", startDownloadCount_);
    }
    bundleOnly_ = true;
    if (scriptCallRunning(state_)) {
        // Started by a script's call (the boot an update's end asks for): the state is
        // on the stack below. The next frame closes it and runs the start afresh.
        pendingStart_ = start;
        return false;
    }
    return rerunOnFreshState(start);
}

bool ScriptSystem::rerunOnFreshState(const std::function<void()>& start) {
    // What the failed run changed (library tables, require, metatables, the registry,
    // up to the memory cap) goes with its state.
    const ScriptBounds bounds = scriptBoundsOf(state_);
    closeState();
    if (!openState()) return false;
    setScriptBounds(state_, bounds);
    if (freshStateSetUp_) freshStateSetUp_();
    startFailed_ = false;
    startDownloads_.clear();
    startDepth_ = 1;
    start();
    startDepth_ = 0;
    return !startFailed_;
}

void ScriptSystem::runPendingStart() {
    if (!pendingStart_ || !state_) return;
    const std::function<void()> start = std::move(pendingStart_);
    pendingStart_ = nullptr;
    rerunOnFreshState(start);
}

bool ScriptSystem::runModule(const std::string& module, const std::string& path, const std::string& bytes,
                             const char* origin) {
    lua_State* L = state_;
    const int top = lua_gettop(L);
    bool ran = false;
    {
        // Its own call, with a budget of its own: a copy that spent its budget leaves
        // the next one a whole budget.
        ScriptCallScope scope(L, path.c_str());
        int status = loadSourceBuffer(L, bytes.data(), bytes.size(), path.c_str());
        if (status == 0) {
            const int handler = insertHandler(lua_gettop(L));
            NativeAllocationScope::enter(L);
            lua_pushlstring(L, module.data(), module.size());
            NativeAllocationScope::leave(L);
            status = scope.protectedCall(1, 1, handler);
        }
        if (status != 0) {
            Logger::instance()->error(kScriptTag, "fail to load %s %s: %s", origin, path.c_str(),
                                      scriptFailureText(L, scope).c_str());
            noteFailure();
        }
        ran = status == 0;
    }
    if (ran) {
        // As require records it: its result, or true. Raw: the scripts may have given the
        // table metamethods.
        NativeAllocationScope native(L);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushboolean(L, 1);
        }
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        if (lua_istable(L, -1)) {
            lua_pushlstring(L, module.data(), module.size());
            lua_pushvalue(L, -3);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
    return ran;
}

int ScriptSystem::evaluateGlobal(const std::string& name) {
    if (!state_) return -1;
    lua_State* L = state_;
    const int top = lua_gettop(L);
    if (!pushGlobalFunction(name.data(), name.size(), true)) {
        lua_settop(L, top);
        Logger::instance()->error(kScriptTag, "fail to get Lua global: %s", name.c_str());
        return -1;
    }
    ScriptCallScope scope(L, name.c_str(), ScriptCallScope::Kind::Call);
    const int handler = insertHandler(lua_gettop(L));
    if (scope.protectedCall(0, 1, handler) != 0) {
        const std::string message = scriptFailureText(L, scope);
        lua_settop(L, top);
        Logger::instance()->error(kScriptTag, "fail to evaluate Lua global: %s, ERR_MSG: %s", name.c_str(),
                                  message.c_str());
        noteFailure();
        return -1;
    }
    if (lua_isnumber(L, -1)) {
        const double value = lua_tonumber(L, -1);
        lua_settop(L, top);
        return saturatedInt32(value);
    }
    lua_settop(L, top);
    Logger::instance()->error(kScriptTag, "fail to evaluate Lua global: %s, return value as it's not a number",
                              name.c_str());
    return -1;
}

void ScriptSystem::evaluateString(const std::string& source) {
    if (!state_) return;
    lua_State* L = state_;
    const int top = lua_gettop(L);
    ScriptCallScope scope(L, "(a source text)");
    int status = loadSourceBuffer(L, source.data(), source.size(), source.c_str());
    if (status == 0) {
        const int handler = insertHandler(lua_gettop(L));
        status = scope.protectedCall(0, 0, handler);
    }
    if (status != 0) {
        const std::string message = scriptFailureText(L, scope);
        lua_settop(L, top);
        Logger::instance()->error(kScriptTag, "fail to evaluate Lua string: %s, ERR_MSG: %s", source.c_str(),
                                  message.c_str());
        noteFailure();
    }
    lua_settop(L, top);
}

void ScriptSystem::registerGlobalObject(const char* typeName, const char* globalName, void* object) {
    if (!state_ || !globalName) return;
    NativeAllocationScope native(state_);
    // Raw: the scripts that ran before (the update's) may have given the globals a
    // __newindex.
    lua_pushstring(state_, globalName);
    pushUserType(typeName, object);
    lua_rawset(state_, LUA_GLOBALSINDEX);
}

void ScriptSystem::registerLuaFunction(const std::string& key, const std::string& functionName,
                                       const std::string& group) {
    const std::string name = group.empty() ? "default" : group;
    std::unique_ptr<ScriptEventGroup>& entry = groups_[name];
    if (!entry) entry = std::make_unique<ScriptEventGroup>();
    entry->functions.try_emplace(HashString(key), state_, functionName);
}

void ScriptSystem::setGroupEnabled(const std::string& group, bool enabled) {
    const auto it = groups_.find(group);
    if (it != groups_.end()) it->second->enabled = enabled;
}

void ScriptSystem::setScriptRoot(const std::string& root) { scriptRoot_ = root; }

const ScriptEventGroup* ScriptSystem::group(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.get();
}

// ---- the call interface ---------------------------------------------------------------

bool ScriptSystem::getFunction(const std::string& name) { return getFunction(name.data(), name.size()); }

bool ScriptSystem::getFunction(const char* name) { return name && getFunction(name, std::strlen(name)); }

// Every name is pushed with its length: the lookup runs for nearly every game
// decision, and measuring the texts again would cost as much as the table reads.
// The message handler of the coming call goes in below the function right away,
// cheaper than moving it under the arguments later.
bool ScriptSystem::getFunction(const char* name, size_t length) {
    if (!state_) return false;
    lua_State* L = state_;
    NativeAllocationScope native(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, traceback_);
    if (!pushGlobalFunction(name, length, false)) {
        lua_pop(L, 1);
        return false;
    }
    handler_ = lua_gettop(L) - 1;
    // Kept for the error message of the call; a long name is cut.
    const size_t kept = length < sizeof calling_ ? length : sizeof calling_ - 1;
    std::memcpy(calling_, name, kept);
    calling_[kept] = '\0';
    return true;
}

bool ScriptSystem::pushGlobalFunction(const char* name, size_t length, bool wholeName) {
    const NameSplit split = wholeName ? NameSplit::Whole : NameSplit::FirstDot;
    return pushScriptFunction(state_, name, length, split) == FunctionLookup::Found;
}

void ScriptSystem::pushInt(int32_t value) { lua_pushinteger(state_, value); }
void ScriptSystem::pushFloat(float value) { lua_pushnumber(state_, static_cast<double>(value)); }
void ScriptSystem::pushUInt(uint32_t value) { lua_pushnumber(state_, static_cast<double>(value)); }
void ScriptSystem::pushBool(bool value) { lua_pushboolean(state_, value ? 1 : 0); }
void ScriptSystem::pushDouble(double value) { lua_pushnumber(state_, value); }
void ScriptSystem::pushLong(int64_t value) { lua_pushnumber(state_, static_cast<double>(value)); }

void ScriptSystem::pushString(const char* value) {
    NativeAllocationScope native(state_);
    if (value) {
        lua_pushstring(state_, value);
    } else {
        lua_pushnil(state_);
    }
}

void ScriptSystem::pushLString(const char* bytes, int32_t length) {
    NativeAllocationScope native(state_);
    lua_pushlstring(state_, bytes, length > 0 ? static_cast<size_t>(length) : 0);
}

// pushBoundObject allocates in a native scope of its own.
void ScriptSystem::pushUserType(const char* typeName, void* object) { pushBoundObject(state_, typeName, object); }

bool ScriptSystem::call(int arguments, int results) { return callAs(arguments, results, false); }

bool ScriptSystem::callBack(int arguments, int results) { return callAs(arguments, results, true); }

bool ScriptSystem::callAs(int arguments, int results, bool callback) {
    if (!state_) return false;
    lua_State* L = state_;
    const int function = lua_gettop(L) - arguments;
    if (function < 1) return false;
    // The handler getFunction left below the function (nested sequences each have
    // their own: the latest one is remembered, the others are recognised), or a new one.
    const bool prepared =
        function > 1 && (handler_ == function - 1 || lua_tocfunction(L, function - 1) == luaTraceback);
    const int handler = prepared ? function - 1 : insertHandler(function);
    handler_ = 0;
    {
        // A nested sequence started by the call replaces calling_: its own name is kept.
        char name[sizeof calling_];
        std::memcpy(name, calling_, sizeof name);
        ScriptCallScope scope(L, name, callback ? ScriptCallScope::Kind::Callback : ScriptCallScope::Kind::Call);
        if (scope.protectedCall(arguments, results, handler) == 0) {
            lua_remove(L, handler);
            return true;
        }
        if (!scope.refused()) {
            Logger::instance()->error(kCallTag, "fail to call lua function: %s, error(%s)", name,
                                      scriptFailureText(L, scope).c_str());
        }
    }
    noteFailure();
    lua_settop(L, handler - 1);
    NativeAllocationScope native(L);
    if (results > 0 && lua_checkstack(L, results)) {
        for (int i = 0; i < results; ++i) lua_pushnil(L);
    }
    return false;
}

double ScriptSystem::popDouble() {
    if (!state_ || lua_gettop(state_) < 1) return 0;
    const double value = lua_tonumber(state_, -1);
    lua_pop(state_, 1);
    return value;
}

int32_t ScriptSystem::popInt() {
    if (!state_ || lua_gettop(state_) < 1) return 0;
    // lua_tonumber reads anything but a number or numeric text as 0.
    const double number = lua_tonumber(state_, -1);
    lua_pop(state_, 1);
    return saturatedInt32(number);
}

uint32_t ScriptSystem::popUInt() {
    if (!state_ || lua_gettop(state_) < 1) return 0;
    const double number = lua_tonumber(state_, -1);
    lua_pop(state_, 1);
    return toUInt32(number);
}

bool ScriptSystem::popBool() {
    if (!state_ || lua_gettop(state_) < 1) return false;
    const bool value = lua_isboolean(state_, -1) && lua_toboolean(state_, -1);
    lua_pop(state_, 1);
    return value;
}

std::string ScriptSystem::popString() {
    if (!state_ || lua_gettop(state_) < 1) return std::string();
    // A number's text is made in the state.
    NativeAllocationScope native(state_);
    std::string value;
    if (lua_isstring(state_, -1)) value = lua_tostring(state_, -1);
    lua_pop(state_, 1);
    return value;
}

bool ScriptSystem::popTable(std::map<std::string, Variant>& values) {
    if (!state_ || lua_gettop(state_) < 1) return false;
    lua_State* L = state_;
    NativeAllocationScope native(L);
    const int table = lua_gettop(L);
    if (!lua_istable(L, table)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
            lua_settop(L, table - 1);
            return false;
        }
        // A copy: converting the key itself would break the traversal.
        lua_pushvalue(L, -2);
        const auto it = values.find(lua_tostring(L, -1));
        lua_pop(L, 1);
        if (it != values.end()) {
            Variant& entry = it->second;
            const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
            const double number = isNumber ? lua_tonumber(L, -1) : 0;
            switch (entry.type()) {
            case Variant::TYPE_INT:
                if (isNumber) entry.setInt(saturatedInt32(number));
                break;
            case Variant::TYPE_UINT8:
                if (isNumber) entry.setUChar(toLowByte(number));
                break;
            case Variant::TYPE_FLOAT:
                if (isNumber) entry.setFloat(static_cast<float>(number));
                break;
            case Variant::TYPE_F64:
                if (isNumber) entry.setDouble(number);
                break;
            case Variant::TYPE_U32:
                if (isNumber) entry.setUnsignedInt(toUInt32(number));
                break;
            case Variant::TYPE_BOOLEAN:
                if (lua_isboolean(L, -1)) entry.setBool(lua_toboolean(L, -1) != 0);
                break;
            case Variant::TYPE_STRING:
                if (isNumber || lua_type(L, -1) == LUA_TSTRING) {
                    // The value is a copy too: a number must not turn into a string
                    // inside the table.
                    lua_pushvalue(L, -1);
                    entry.setString(lua_tostring(L, -1));
                    lua_pop(L, 1);
                }
                break;
            default:
                break;
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return true;
}

void ScriptSystem::clearStack() {
    if (state_) lua_settop(state_, 0);
}

void ScriptSystem::dropFunction() {
    if (!state_) return;
    const int top = lua_gettop(state_);
    if (top < 2 || !lua_isfunction(state_, top) || lua_tocfunction(state_, top - 1) != luaTraceback) return;
    lua_settop(state_, top - 2);
}

}  // namespace kestrel
