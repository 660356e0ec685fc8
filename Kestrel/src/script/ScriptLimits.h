#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace kestrel {

struct ScriptLimits;

// The bounds the downloaded scripts run under. The state's memory is counted by its
// own allocator, and every call from native code into the scripts (a ScriptCallScope)
// has a budget of work: the virtual machine's instructions, counted by a count hook,
// the bytes the call allocates, and what the state's C functions charge for loops
// that execute no instruction (a pattern match, a table shift, a bound function's
// texts, a string comparison: LuaSandbox.h, BoundObjects.h). Past the budget the
// call is stopped with a Lua error, and stays stopped however the script catches it;
// past the memory cap an allocation fails as Lua's "not enough memory". The sample
// game stays far below both (the README gives the figures).
//
// Every call also has a deadline in the thread's CPU time, the last bound: work that no
// count sees (a bound function's native cost, a push refused, a file written, a walk of
// native lists) cannot hold a frame past it. Past it the call ends as past its budget.
// The clock is read where the count hook runs, as a bound call ends, and as work is
// charged, at most once a millisecond of wall time (kClockCheckEvery), so that reading
// it costs nothing beside the calls.
//
// Nested calls (native code called by a script calling the scripts again) share the
// budget and the deadline of the outermost call. Allocations made while native code pushes values (a
// NativeAllocationScope) are never refused for the cap: a Lua error raised there
// would unwind through native frames.

// The sample game's state holds at most about 2 MiB (its whole play-through). The cap also bounds what a
// script can make of Lua 5.1's string interning, whose cost grows with the square of
// the long texts held that hash alike.
constexpr size_t kScriptMemoryCap = size_t{32} << 20;
// Instructions (and charged units of work) one call into the scripts may use: the
// sample game's largest call, its boot, uses about 120 thousand. A call past it ends
// within a fraction of a second.
constexpr uint64_t kScriptInstructionBudget = 100'000'000;
// Work the calls of one frame share (see beginScriptFrame): past it, the callbacks the
// scripts set up (timers, request completions, animator listeners) wait for the next
// frame. A callback that starts under it may use its whole call budget, so a frame
// holds at most about two call budgets of callbacks' work.
constexpr uint64_t kScriptFrameBudget = kScriptInstructionBudget;

// The CPU time one call into the scripts may use, and the time the calls of one frame
// share (as their work shares kScriptFrameBudget): the sample game's largest call takes
// a few milliseconds (the README gives the figures). What the budget counts meets the
// budget first (a fraction of a second); the deadline stops what the budget does not
// see. A build with a sanitizer runs the native side of the scripts' work (the bindings,
// the charged loops, large allocations) three to five times slower while the budget
// counts it alike: there the deadlines are four times as long, so that counted work still
// meets its budget first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kScriptDeadlineScale = 4;
#else
constexpr uint64_t kScriptDeadlineScale = 1;
#endif
constexpr uint64_t kScriptCallDeadlineNanos = 1'000'000'000 * kScriptDeadlineScale;
constexpr uint64_t kScriptFrameDeadlineNanos = 1'000'000'000 * kScriptDeadlineScale;
// What a call by name gets once the frame's time is spent (see ScriptCallScope).
constexpr uint64_t kScriptCallDeadlinePastTheFrameNanos = 10'000'000;
// How often, at most, the running call's clock (and the program's memory) is read.
constexpr uint64_t kClockCheckEvery = 1'000'000;

// A new Lua state whose allocations count against the cap and whose calls count
// against the budget; null when it cannot be made. Close it with closeBoundedState.
lua_State* newBoundedState(size_t memoryCap = kScriptMemoryCap, uint64_t instructionBudget = kScriptInstructionBudget);
// Closes the state and frees its bookkeeping. Nothing for null.
void closeBoundedState(lua_State* L);
// Whether `L` (or the state its thread belongs to) was made by newBoundedState.
bool isBoundedState(lua_State* L);

// Whether a call into the state's scripts is under way (the state is on the native
// stack, and must not close).
bool scriptCallRunning(lua_State* L);
// The bounds set on a state and the work its frame has done so far: a state that
// replaces another is set to stand where that one stood. Zeros for a state not made by
// newBoundedState, which setting ignores.
struct ScriptBounds {
    size_t memoryCap = 0;
    uint64_t instructionBudget = 0;
    uint64_t frameBudget = 0;
    uint64_t frameSpent = 0;
};
ScriptBounds scriptBoundsOf(lua_State* L);
void setScriptBounds(lua_State* L, const ScriptBounds& bounds);

// Bytes the state holds now, and the most it has held.
size_t scriptMemoryInUse(lua_State* L);
size_t scriptMemoryPeak(lua_State* L);

// Native memory made for the scripts: the objects their constructors and factory
// functions make (BoundObjects.h) live outside the state, where its allocator does not
// see them, and a script keeping a million small boxes could hold gigabytes of them.
// Each such object is charged to the state when made, counted with what the state
// holds against the memory cap, and given back when the object goes.
//
// Whether what native code makes now is made for the scripts and charged: while a
// call into the scripts runs, but not while native code works for itself inside it (a
// NativeAllocationScope). Native code making objects for itself is never charged.
bool chargesNativeForScripts(lua_State* L);
// Reserves `bytes` for an object the running call is about to have made: false, and
// nothing reserved, when it would leave less than a sixteenth of the cap free (after a
// collection, as makeScriptRoom): room the object's own values are pushed into, or
// while the program's memory is past its ceiling. True, with nothing reserved, when
// nothing is charged now.
bool reserveNativeForScripts(lua_State* L, size_t bytes);
// Files `bytes` reserved as held by `object` until it goes; a null object (nothing made
// after all) gives them back now. An object filed again holds only its new charge. An
// object that `announcesItsEnd` (forgetScriptOwnership in its destructor, LuaSupport.h)
// gives its charge back only then: counted by references, it may outlive the scripts'
// hold on it (a node they made and put in the scene).
void holdNativeCharge(lua_State* L, const void* object, size_t bytes, bool announcesItsEnd);
// Gives back what `object` holds (nothing when it holds nothing): called as it goes.
void releaseNativeCharge(lua_State* L, const void* object);
// The same when the scripts' collector or `delete` has just freed their hold on it:
// nothing for an object that announces its end itself.
void releaseCollectedCharge(lua_State* L, const void* object);
// The native bytes charged now, and the most charged at once.
size_t scriptNativeCharged(lua_State* L);
size_t scriptNativePeak(lua_State* L);
// The most instructions (and charged work) one outermost call has used so far.
uint64_t scriptLargestCall(lua_State* L);
void setScriptMemoryCap(lua_State* L, size_t bytes);
void setScriptInstructionBudget(lua_State* L, uint64_t instructions);
void setScriptFrameBudget(lua_State* L, uint64_t instructions);
void setScriptCallDeadline(lua_State* L, uint64_t nanos);
void setScriptFrameDeadline(lua_State* L, uint64_t nanos);
// The most CPU time one outermost call has taken so far, the time the running frame's
// calls took, and the most a whole frame's calls took. (A call of less than a
// millisecond is timed by the wall clock, which is never behind the thread's.)
uint64_t scriptLargestCallNanos(lua_State* L);
uint64_t scriptFrameNanos(lua_State* L);
uint64_t scriptLargestFrameNanos(lua_State* L);

// ---- the program's memory --------------------------------------------------------------
// What native code keeps for the scripts (texts given to setters, names, objects and
// what they own, bodies) lies outside the state, in a thousand places: rather than
// charge each, the program itself is bounded. Its memory in use (the allocator's figure
// under a sanitizer, else the resident bytes) is read with the clock; while it is past
// the ceiling, every bound constructor and factory and every bound function given texts
// refuses with Lua's "not enough memory" error (a pcall catches it), and a call into the
// scripts is not made (logged), until it falls back under the ceiling. The ceiling is
// set when the scripts' state opens (ScriptSystem): what the program then holds, what
// the ordinary game grows by after, and kScriptNativeMemoryBound besides.
constexpr size_t kScriptNativeMemoryBound = size_t{512} << 20;
// What the sample game grows by after its scripts' state opens (its screens, textures and
// battles: about 50 MiB), with a little room: the README gives the figures. A script then
// raises the program's peak by about kScriptNativeMemoryBound at the most.
constexpr size_t kOrdinaryMemoryGrowth = size_t{64} << 20;
size_t programMemoryInUse();
size_t programMemoryCeiling();
void setProgramMemoryCeiling(size_t bytes);
// Whether the program's memory was past its ceiling when last read; `now` reads it again
// (at most once a millisecond unless `force`).
bool programMemoryOverCeiling(bool now = false, bool force = false);

// The figures above as a debug line of the log (for whoever measures the game).
void logScriptFigures(lua_State* L);

// A new frame: the work of the calls made from now on counts toward its budget, and their
// time toward its deadline (from the first frame on).
void beginScriptFrame(lua_State* L);
// The work of the outermost calls since the frame began (instructions and charged
// units), and the most a whole frame has used so far.
uint64_t scriptFrameWork(lua_State* L);
uint64_t scriptLargestFrame(lua_State* L);

// The longest name of a function native code keeps to call back later (a timer's, a
// request's completion's, an animator listener's): a dotted name of the sample game's
// is under 64 bytes. Longer ones are refused where they are given.
constexpr size_t kMaxCallbackNameBytes = 128;

// Whether a callback the scripts set up (a function named to native code, which calls
// it back later: a timer, a request's completion, an animator's listener) may be
// called now. A callback whose call once ran past its budget is dropped for good: it
// stays broken, and each further call would only spend another budget. Calls nested
// in another call do not wait (they share its budget).
enum class CallbackAdmission { Run, Wait, Dropped };
CallbackAdmission admitScriptCallback(lua_State* L, const char* name);
// Callbacks dropped so far (at most kMaxDroppedCallbacks are remembered: past that the
// oldest is forgotten, and dropped again when it overruns again).
size_t droppedScriptCallbacks(lua_State* L);
constexpr size_t kMaxDroppedCallbacks = 256;

// What one call native code makes by a function's name (a screen asking the scripts,
// a lookup through a metamethod) may spend once the frame's budget is spent: such a
// call must answer now, so it cannot wait as a callback does; ten times the sample
// game's largest call.
constexpr uint64_t kScriptCallBudgetPastTheFrame = 1'000'000;

// One call from native code into the scripts, from its construction to its
// destruction: `name` names the function for the error of a call past its budget.
// Nothing on a state not made by newBoundedState. Holds no Lua value: a Lua error
// raised while it lives must be caught by a protected call inside it.
class ScriptCallScope {
public:
    // Run: a file or text run, with a whole budget and deadline. Call: native code
    // calling a function by its name, which must answer now: its budget is what the
    // frame has left (at least kScriptCallBudgetPastTheFrame, at most a whole budget),
    // and its deadline likewise (at least kScriptCallDeadlinePastTheFrameNanos), so the
    // calls of one frame hold it for about one budget and deadline and a little for each
    // call. Callback: a function named to native code earlier (see
    // admitScriptCallback), with a whole budget and deadline; one that ends past either
    // drops its function (see admitScriptCallback) and logs it: each further call would
    // spend a whole budget again.
    enum class Kind { Run, Call, Callback };
    ScriptCallScope(lua_State* L, const char* name, Kind kind = Kind::Run);
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

    // Whether the call ran past its budget or its deadline (the outermost call's, when
    // nested), and which.
    bool budgetSpent() const;
    bool deadlinePassed() const;

    // lua_pcall of the function below `arguments` values, with the message handler at
    // `handler`. A call nested in one already past its budget is not made: it fails at
    // once (the function and arguments dropped, the budget's error pushed), so that the
    // script that called native code meets the budget's error itself, instead of a
    // loop of nested calls each stopped in turn.
    int protectedCall(int arguments, int results, int handler);
    // Whether the call was not made for that reason (its failure is the outer call's,
    // logged there). A call not made because the program's memory is past its ceiling
    // fails at once too, with that error, which its caller logs.
    bool refused() const { return refused_; }

private:
    lua_State* state_;
    ScriptLimits* limits_;
    int savedNativeDepth_ = 0;
    bool refused_ = false;
    bool refusedForMemory_ = false;
    lua_State* savedRunning_ = nullptr;
    ScriptLimits* savedRunningLimits_ = nullptr;
    Kind kind_ = Kind::Run;
};

// Native code pushing values or cleaning up in the state: nothing it allocates is
// refused for the cap.
class NativeAllocationScope {
public:
    explicit NativeAllocationScope(lua_State* L);
    ~NativeAllocationScope();
    NativeAllocationScope(const NativeAllocationScope&) = delete;
    NativeAllocationScope& operator=(const NativeAllocationScope&) = delete;

    // The same by hand, for a C function a Lua error may unwind through: the count
    // of a scope left open ends with the call's scope (ScriptCallScope).
    static void enter(lua_State* L);
    static void leave(lua_State* L);

private:
    ScriptLimits* limits_;
};

// Charges `units` of work a C function does for the running call (a unit is about an
// instruction's worth); raises the budget's error when the budget is spent. Nothing
// outside a call or on a state not made by newBoundedState.
void chargeScriptWork(lua_State* L, size_t units);

// The same without raising, for native code that may not unwind (a Lua error would
// skip its destructors): returns whether the budget holds. Once it is spent, the
// running thread meets the budget's error at its next instruction.
bool addScriptWork(lua_State* L, size_t units);

// Whether an allocation of `bytes` by the running call would stay under the memory
// cap (always, outside a call, in a NativeAllocationScope, or on another state).
bool scriptMemoryFits(lua_State* L, size_t bytes);

// The same, after a full collection when it would not fit otherwise and enough was
// allocated since the last one (Lua 5.1 collects nothing when an allocation fails:
// what the state holds may be mostly garbage). The collection is charged to the
// running call for what it walks.
bool makeScriptRoom(lua_State* L, size_t bytes);

// The thread (coroutine) the running call executes on, which the work charged from
// outside an instruction stops (addScriptWork); returns the one before. The sandbox's
// coroutine.resume sets it for the time the coroutine runs. Nothing outside a call.
lua_State* exchangeScriptThread(lua_State* L, lua_State* running);

// Whether the running call's budget is spent: a protected call inside it that caught
// the budget's error raises it again (see LuaSandbox.cpp).
bool scriptBudgetSpent(lua_State* L);
// Bound calls on this thread that may end without asking (endBoundCall, BoundObjects.h)
// before one asks again: then the running call's clock is read when it is due. Zero as
// soon as something is to be raised (a call's budget or deadline spent, a bound
// function's result refused), so that the next bound call ends asking. A few calls
// between two asks keep the common case at one decrement; a bound call whose native work
// takes long meets the deadline at most this many calls late.
constexpr int kBoundCallsBetweenChecks = 8;
inline thread_local int tBoundCallsUntilCheck = 0;
inline void askAtNextBoundCallEnd() { tBoundCallsUntilCheck = 0; }
// Raises the budget's error (the call is past its budget, or its deadline). Does not
// return.
int raiseBudgetError(lua_State* L);
// A cheap count of passing time, to tell when a dearer clock is due: the processor's
// time stamp counter where there is one (it runs at a fixed rate, about 3 GHz), else
// nanoseconds.
uint64_t scriptTicks();
// At the end of a bound call: reads the clock when it is due, and stops the running call
// past its deadline. Whether the call holds (false too once its budget is spent).
bool boundCallEndHolds(lua_State* L);

}  // namespace kestrel
