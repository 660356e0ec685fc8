#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Variant.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "Kestrel/src/script/ScriptLimits.h"

struct lua_State;

namespace kestrel {

// Named function handles that native code keeps for later calls.
struct ScriptEventGroup {
    std::map<HashString, LuaFunctor> functions;
    bool enabled = false;
};

// The program's one Lua state, made with the bounds of ScriptLimits.h: every call
// into it (a file run, a global evaluated, a function called, a lookup that runs a
// script's metamethod) has a budget of work, and the state a memory cap. It opens the
// sandboxed libraries, finds modules
// through the layer's folders, preloads "cjson", registers the `kestrel` module
// and publishes the logger ("xlog") and the network facade ("network"). Native
// code runs script files, evaluates globals and strings, publishes its objects and
// calls script functions by dotted name through the call interface below. Every
// call into the scripts is protected: a script error is logged with its traceback
// and the program goes on. Main thread only.
class ScriptSystem {
public:
    static ScriptSystem& instance();

    ScriptSystem();
    virtual ~ScriptSystem();
    ScriptSystem(const ScriptSystem&) = delete;
    ScriptSystem& operator=(const ScriptSystem&) = delete;

    // Creates and prepares the state; false when the state cannot be made. Once.
    virtual bool init();
    // Drops the groups' handles, clears the global "pemlor" and closes the state.
    // Nothing without a state.
    virtual void shutdown();
    // What native code publishes in the state beyond the system's own (its bindings,
    // its objects as globals) is published again by `setUp` on each fresh state a
    // failed start opens (see runStart), until the shutdown.
    void setFreshStateSetUp(std::function<void()> setUp) { freshStateSetUp_ = std::move(setUp); }
    // The states opened so far: a value kept from an earlier one says its state is gone.
    uint64_t stateGeneration() const { return stateGeneration_; }
    // Appends dir/?.lua to package.path.
    virtual void addSearchPath(const char* dir);
    // Loads and runs a script file, found in the writable folder, then the bundle.
    // A missing file does nothing; a refused name (absolute, "..") or a precompiled
    // chunk is logged and not run.
    virtual void executeFile(const std::string& name);
    // Runs a module's file ("a.b": a/b.lua, as `require` finds it) as a start (see
    // runStart) and records it as loaded, so that a later `require` of it runs nothing.
    // A copy downloaded into the writable folder that fails (an error, its budget, the
    // memory cap) is logged and set aside for this run: the bundle's copy runs instead,
    // on a fresh state, so a broken download of a script the start needs cannot keep the
    // game from starting (and from the update that replaces it). False when no copy ran
    // to its end (or the bundle's waits for the next frame).
    virtual bool requireWithFallback(const std::string& module);
    // Runs `start`: native code that runs the scripts the game starts with (a file, and
    // every call into the scripts made while it runs, nested ones included) as one
    // piece. When a call of it fails (an error, its budget, the memory cap, a file that
    // does not compile) and a downloaded script was read for it, the downloaded scripts
    // are set aside for the rest of this run (each logged by name), the state is closed
    // with everything the failed run left with native code (its timers, animator
    // listeners, request callbacks, handles), a fresh one is opened (with the fresh
    // state's set-up, setFreshStateSetUp), and `start` runs again on it on the bundle's
    // scripts, its calls with budgets of their own: nothing the failed run changed
    // reaches the bundle's run. So a broken download cannot keep the game from starting,
    // nor from the update that replaces it; nothing on disk changes, and the next start
    // reads the download again. A start inside another is part of the outer one; a
    // failure on the bundle's scripts is only logged. A start made inside a call into
    // the scripts (a script's call that started it), whose state cannot close under it,
    // runs again on the fresh state at the beginning of the next frame instead. False
    // when the last run failed (or waits for the next frame).
    bool runStart(const std::function<void()>& start);
    // Whether the downloaded scripts are set aside: every script is read from the bundle.
    bool downloadsSetAside() const { return bundleOnly_; }
    // The global function's number result truncated toward zero; -1 when it is not
    // a function, fails or gives no number (logged).
    virtual int evaluateGlobal(const std::string& name);
    // Compiles and runs the text, its own chunk name.
    virtual void evaluateString(const std::string& source);
    // The object as a bound user type under the global name; null gives nil.
    virtual void registerGlobalObject(const char* typeName, const char* globalName, void* object);
    // Keeps a handle under `key` in the group (empty: "default"), made disabled when
    // new. A key already present keeps its first handle.
    virtual void registerLuaFunction(const std::string& key, const std::string& functionName,
                                     const std::string& group);
    // Unknown groups are ignored.
    virtual void setGroupEnabled(const std::string& group, bool enabled);
    virtual void setScriptRoot(const std::string& root);

    // ---- the call interface -------------------------------------------------------
    // A sequence: getFunction(name); on true push the arguments, call(arguments,
    // results), pop every result (the last first), endCall(). A complete sequence
    // leaves the stack as it found it.

    // "f" is a global function; "T.f" the field "f" of the global table T, with any
    // further dots part of the field's name. Leaves the function on top (with the
    // call's message handler below it) and returns true; false (the stack unchanged)
    // when there is none or no state. A sequence that ends without calling drops the
    // function with dropFunction.
    bool getFunction(const std::string& name);
    bool getFunction(const char* name);
    bool getFunction(const char* name, size_t length);
    void pushInt(int32_t value);
    void pushFloat(float value);
    void pushUInt(uint32_t value);
    void pushBool(bool value);
    // Nil for null.
    void pushString(const char* value);
    void pushLString(const char* bytes, int32_t length);
    // Nil for a null object.
    void pushUserType(const char* typeName, void* object);
    void pushDouble(double value);
    void pushLong(int64_t value);
    // Calls the function below the arguments, protected. Exactly `results` values are
    // left. On an error it logs the message with its traceback, leaves `results` nils
    // (so the pops read their fallbacks) and returns false.
    bool call(int arguments, int results);
    // The same for a callback the scripts set up, called back later by native code
    // (see admitScriptCallback): one that runs past its budget is dropped.
    bool callBack(int arguments, int results);
    // Each removes the top value. A number or numeric string reads as a number,
    // truncated toward zero and saturated for the integer forms; anything else 0.
    double popDouble();
    int32_t popInt();
    uint32_t popUInt();
    // True only for the boolean true.
    bool popBool();
    // A string or number's text up to its first zero byte; else empty.
    std::string popString();
    // Fills the entries already in `values` whose types the table's values fit (see
    // the definition); false when the top value is not a table or a key is neither
    // string nor number.
    bool popTable(std::map<std::string, Variant>& values);
    void endCall() {}
    // Undoes a successful getFunction that is not followed by a call.
    void dropFunction();
    // Drops everything on the stack (a bound function clearing its arguments).
    void clearStack();

    lua_State* state() const { return state_; }
    const std::string& scriptRoot() const { return scriptRoot_; }
    // Null for an unknown group.
    const ScriptEventGroup* group(const std::string& name) const;

private:
    class AnimatorCaller;
    class TimerCaller;
    friend int loadModule(lua_State* L);

    // Reads a script file as the state's scripts are read now (see downloadsSetAside);
    // a start in progress remembers a downloaded one. `fromDownload`, when given, says
    // whether it was.
    ScriptFileStatus readScript(const std::string& path, std::string& bytes, bool* fromDownload = nullptr);
    // A call into the scripts failed: a start in progress has failed.
    void noteFailure() {
        if (startDepth_ > 0) startFailed_ = true;
    }
    // Makes and prepares a state (init's part); false when it cannot be made.
    bool openState();
    // Drops what native code keeps for the state's scripts and closes it.
    void closeState();
    // Runs the start, set aside for the bundle's scripts, on a fresh state.
    bool rerunOnFreshState(const std::function<void()>& start);
    // The start that waits for the frame (see runStart).
    void runPendingStart();

    // The message handler goes below the function; returns its index.
    int insertHandler(int function);
    // Pushes the function of a call interface name (or, with `wholeName`, of the global
    // of that whole name) and returns true; false with nothing pushed when there is
    // none, or the lookup failed (logged).
    bool pushGlobalFunction(const char* name, size_t length, bool wholeName);
    void uninstallTimerCaller();
    bool callAs(int arguments, int results, bool callback);
    // Compiles and runs the module's bytes in a call of its own; on success records
    // its result in the loaded modules. False (logged with `origin`) on a failure.
    bool runModule(const std::string& module, const std::string& path, const std::string& bytes, const char* origin);

    lua_State* state_ = nullptr;
    std::string scriptRoot_;
    std::map<std::string, std::unique_ptr<ScriptEventGroup>> groups_;
    int traceback_ = 0;
    // Where the latest getFunction left its handler.
    int handler_ = 0;
    // The function of the running sequence, for its error message.
    char calling_[kMaxCallbackNameBytes + 1] = {};
    std::unique_ptr<TimerCaller> timerCaller_;
    std::unique_ptr<AnimatorCaller> animatorCaller_;
    // The start (runStart): how deep, whether a call of it failed, and the downloaded
    // scripts it read (at most kMaxStartDownloads named).
    static constexpr size_t kMaxStartDownloads = 32;
    int startDepth_ = 0;
    bool startFailed_ = false;
    std::vector<std::string> startDownloads_;
    size_t startDownloadCount_ = 0;
    bool bundleOnly_ = false;
    std::function<void()> pendingStart_;
    std::function<void()> freshStateSetUp_;
    uint64_t stateGeneration_ = 0;
};

// The module searcher installed in package.loaders: module a.b reads a/b.lua
// through the layer's folders (see ScriptSystem::executeFile).
int loadModule(lua_State* L);

}  // namespace kestrel
