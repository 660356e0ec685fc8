#include "Kestrel/src/script/ScriptLimits.h"

#include <lua.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Kestrel/src/common/Logger.h"

namespace kestrel {

struct ScriptLimits {
    size_t memoryCap = 0;
    size_t memoryInUse = 0;
    size_t memoryPeak = 0;
    // Native memory charged to the scripts (reserveNativeForScripts), the part of it
    // reserved and not yet filed under an object, and the charge each object holds.
    size_t nativeCharged = 0;
    size_t nativePeak = 0;
    size_t nativeUnfiled = 0;
    struct NativeCharge {
        size_t bytes = 0;
        bool announcesItsEnd = false;
    };
    std::unordered_map<const void*, NativeCharge> nativeCharges;
    // What the state and its native objects held after the last full collection.
    size_t collectedAt = 0;
    uint64_t instructionBudget = 0;
    // The budget of the running outermost call: the whole one, or what the frame has
    // left (ScriptCallScope::Kind::Call).
    uint64_t callBudget = 0;
    // Work of the running outermost call, and the most any call has used.
    uint64_t spent = 0;
    uint64_t largestCall = 0;
    int callDepth = 0;
    int nativeDepth = 0;
    bool budgetExhausted = false;
    // The thread (coroutine) running now in the call, whose hook stops it once work
    // charged outside an instruction spends the budget.
    lua_State* running = nullptr;
    char callName[kMaxCallbackNameBytes + 1] = {};
    // The frame's shared budget, the work of the frame's outermost calls so far, and
    // the most a frame has used.
    uint64_t frameBudget = 0;
    uint64_t frameSpent = 0;
    uint64_t largestFrame = 0;
    // The callbacks dropped for running past their budget, oldest first.
    std::deque<std::string> dropped;
    // Deadlines (see ScriptLimits.h), in nanoseconds.
    uint64_t callDeadline = kScriptCallDeadlineNanos;
    uint64_t frameDeadline = kScriptFrameDeadlineNanos;
    // The running outermost call: its time allowed, when it began by the wall clock, and
    // the first reading of the thread's clock in it (none for a call that ends within a
    // millisecond of wall time: its time is the wall clock's).
    uint64_t callTimeLimit = 0;
    uint64_t callBeganWall = 0;
    uint64_t cpuMark = 0;
    uint64_t cpuMarkWall = 0;
    bool cpuMarked = false;
    // When the clock is next read in the running call (scriptTicks).
    uint64_t nextClockCheck = 0;
    // Whether the call stopped for its deadline rather than its budget.
    bool deadlinePassed = false;
    // The frames' time is counted from the first frame on (a program without frames, a
    // tool or a test, has only the calls' deadlines).
    bool framesBegun = false;
    uint64_t frameTime = 0;
    uint64_t largestCallTime = 0;
    uint64_t largestFrameTime = 0;
};

namespace {

// The hook runs every this many instructions: cheap beside them, and a call past its
// budget is stopped within as many.
constexpr int kHookEvery = 1000;
// An allocated byte costs this fraction of an instruction: a loop of instructions
// that each copy a long string is stopped by what it copies.
constexpr uint64_t kBytesPerUnit = 16;

ScriptLimits* limitsOf(lua_State* L);

// The limits of the call running on this thread: Lua 5.1 compares strings through the
// C library's strcoll, which is charged here (below) without a state to ask.
thread_local ScriptLimits* tRunningLimits = nullptr;

void countHook(lua_State* L, lua_Debug*);

// Ticks of scriptTicks between two readings of the clocks: about a millisecond.
#if defined(__x86_64__) || defined(__i386__)
constexpr uint64_t kTicksBetweenClockChecks = 3'000'000;
#else
constexpr uint64_t kTicksBetweenClockChecks = kClockCheckEvery;
#endif

uint64_t wallNanos() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The thread's CPU time: a system call (a microsecond or two), hence read at most once
// a millisecond of wall time in a call.
uint64_t threadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// Stops the running call: the running thread's hook comes at its next instruction, and
// the error is raised there, from the virtual machine, where no native frame lies between
// it and the protected call; the next bound call's end and charge raise it too.
void stopCall(ScriptLimits* limits, bool deadline) {
    if (!limits->budgetExhausted) {
        limits->deadlinePassed = deadline;
        if (limits->running) lua_sethook(limits->running, countHook, LUA_MASKCOUNT, 1);
    }
    limits->budgetExhausted = true;
    askAtNextBoundCallEnd();
}

// The CPU time of the running outermost call, `wall` being the wall clock now: until
// the thread's clock was first read in the call, its wall time (never less than its CPU
// time); after, the wall time to that reading and the thread's time since.
uint64_t callTime(const ScriptLimits* limits, uint64_t wall) {
    if (!limits->cpuMarked) return wall - limits->callBeganWall;
    return (limits->cpuMarkWall - limits->callBeganWall) + (threadCpuNanos() - limits->cpuMark);
}

// Reads the running call's clock when it is due (and the program's memory with it):
// false, and the call stopped, once it is past its deadline.
bool clockHolds(ScriptLimits* limits) {
    if (limits->callDepth == 0) return true;
    if (limits->budgetExhausted) return false;
    // The counter goes back only if the thread moved to a processor whose counter is
    // behind: then the clock is read at once.
    const uint64_t ticks = scriptTicks();
    if (ticks < limits->nextClockCheck && limits->nextClockCheck - ticks <= kTicksBetweenClockChecks) return true;
    limits->nextClockCheck = ticks + kTicksBetweenClockChecks;
    const uint64_t wall = wallNanos();
    programMemoryOverCeiling(true);
    uint64_t spent = 0;
    if (!limits->cpuMarked) {
        limits->cpuMarked = true;
        limits->cpuMark = threadCpuNanos();
        limits->cpuMarkWall = wall;
        spent = wall - limits->callBeganWall;
    } else {
        spent = callTime(limits, wall);
    }
    if (spent <= limits->callTimeLimit) return true;
    stopCall(limits, true);
    return false;
}

// Adds work to the running call; past the budget (or the deadline) it is stopped.
bool addWork(ScriptLimits* limits, uint64_t units) {
    limits->spent += units;
    if (limits->spent <= limits->callBudget && !limits->budgetExhausted) return clockHolds(limits);
    stopCall(limits, false);
    return false;
}

bool refusesForScripts(const ScriptLimits* limits) { return limits->callDepth > 0 && limits->nativeDepth == 0; }

// What counts against the cap: the state's memory and the native memory made for it.
size_t heldAgainstCap(const ScriptLimits* limits) { return limits->memoryInUse + limits->nativeCharged; }

void giveBackNative(ScriptLimits* limits, size_t bytes) {
    limits->nativeCharged -= std::min(bytes, limits->nativeCharged);
}

void* boundedAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto* limits = static_cast<ScriptLimits*>(ud);
    if (newSize == 0) {
        std::free(block);
        limits->memoryInUse -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && refusesForScripts(limits)) {
        const size_t grow = newSize - oldSize;
        limits->spent += grow / kBytesPerUnit;
        if (limits->spent > limits->callBudget) {
            limits->budgetExhausted = true;
            askAtNextBoundCallEnd();
        }
        // Lua turns a refused allocation into its "not enough memory" error.
        if (limits->budgetExhausted || heldAgainstCap(limits) + grow > limits->memoryCap) return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (!moved) return nullptr;
    limits->memoryInUse = limits->memoryInUse - oldSize + newSize;
    if (limits->memoryInUse > limits->memoryPeak) limits->memoryPeak = limits->memoryInUse;
    return moved;
}

ScriptLimits* limitsOf(lua_State* L) {
    if (!L) return nullptr;
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == boundedAlloc ? static_cast<ScriptLimits*>(ud) : nullptr;
}

// A figure kept for the state; zero for a state not made by newBoundedState.
template <typename T>
T figureOf(lua_State* L, T ScriptLimits::*field) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? limits->*field : T{};
}

void countHook(lua_State* L, lua_Debug*) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits) return;
    // A thread whose hook was brought forward (addWork) goes back to the usual period.
    const int period = lua_gethookcount(L);
    if (period != kHookEvery) lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
    if (limits->callDepth == 0) return;
    limits->spent += static_cast<uint64_t>(period);
    if (limits->budgetExhausted || limits->spent > limits->callBudget || !clockHolds(limits)) raiseBudgetError(L);
    // Lua 5.1 collects nothing when an allocation fails: a script that makes garbage
    // quickly would meet the cap with little of it alive. Close to the cap, a full
    // collection runs here, at most once for each eighth of the cap allocated since.
    // Garbage holding native objects frees their charges too.
    const size_t nearCap = limits->memoryCap / 4 * 3;
    const size_t held = heldAgainstCap(limits);
    if (held > nearCap && held > limits->collectedAt + limits->memoryCap / 8) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        limits->collectedAt = heldAgainstCap(limits);
    }
}

}  // namespace

lua_State* newBoundedState(size_t memoryCap, uint64_t instructionBudget) {
    auto* limits = new ScriptLimits();
    limits->memoryCap = memoryCap;
    limits->instructionBudget = instructionBudget;
    limits->frameBudget = std::min(instructionBudget, kScriptFrameBudget);
    lua_State* L = lua_newstate(boundedAlloc, limits);
    if (!L) {
        delete limits;
        return nullptr;
    }
    // Threads made later take the hook of the thread that makes them.
    lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
    return L;
}

void closeBoundedState(lua_State* L) {
    ScriptLimits* limits = limitsOf(L);
    if (!L) return;
    lua_close(L);
    delete limits;
}

bool isBoundedState(lua_State* L) { return limitsOf(L) != nullptr; }

bool scriptCallRunning(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits && limits->callDepth > 0;
}

ScriptBounds scriptBoundsOf(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    if (!limits) return {};
    return {limits->memoryCap, limits->instructionBudget, limits->frameBudget, limits->frameSpent};
}

void setScriptBounds(lua_State* L, const ScriptBounds& bounds) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits) return;
    limits->memoryCap = bounds.memoryCap;
    limits->instructionBudget = bounds.instructionBudget;
    limits->frameBudget = bounds.frameBudget;
    limits->frameSpent = bounds.frameSpent;
}

size_t scriptMemoryInUse(lua_State* L) { return figureOf(L, &ScriptLimits::memoryInUse); }

size_t scriptMemoryPeak(lua_State* L) { return figureOf(L, &ScriptLimits::memoryPeak); }

uint64_t scriptLargestCall(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? limits->largestCall : 0;
}

void setScriptMemoryCap(lua_State* L, size_t bytes) {
    if (ScriptLimits* limits = limitsOf(L)) limits->memoryCap = bytes;
}

void setScriptInstructionBudget(lua_State* L, uint64_t instructions) {
    if (ScriptLimits* limits = limitsOf(L)) limits->instructionBudget = instructions;
}

void setScriptFrameBudget(lua_State* L, uint64_t instructions) {
    if (ScriptLimits* limits = limitsOf(L)) limits->frameBudget = instructions;
}

void setScriptCallDeadline(lua_State* L, uint64_t nanos) {
    if (ScriptLimits* limits = limitsOf(L)) limits->callDeadline = nanos;
}

void setScriptFrameDeadline(lua_State* L, uint64_t nanos) {
    if (ScriptLimits* limits = limitsOf(L)) limits->frameDeadline = nanos;
}

uint64_t scriptLargestCallNanos(lua_State* L) { return figureOf(L, &ScriptLimits::largestCallTime); }

uint64_t scriptFrameNanos(lua_State* L) { return figureOf(L, &ScriptLimits::frameTime); }

uint64_t scriptLargestFrameNanos(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? std::max(limits->largestFrameTime, limits->frameTime) : 0;
}

void beginScriptFrame(lua_State* L) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits) return;
    limits->largestFrame = std::max(limits->largestFrame, limits->frameSpent);
    limits->frameSpent = 0;
    limits->largestFrameTime = std::max(limits->largestFrameTime, limits->frameTime);
    limits->frameTime = 0;
    limits->framesBegun = true;
}

uint64_t scriptFrameWork(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? limits->frameSpent : 0;
}

uint64_t scriptLargestFrame(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? std::max(limits->largestFrame, limits->frameSpent) : 0;
}

CallbackAdmission admitScriptCallback(lua_State* L, const char* name) {
    const ScriptLimits* limits = limitsOf(L);
    if (!limits) return CallbackAdmission::Run;
    // Kept as the call's name was: cut to its length.
    const std::string_view text = std::string_view(name ? name : "").substr(0, kMaxCallbackNameBytes);
    for (const std::string& dropped : limits->dropped) {
        if (dropped == text) return CallbackAdmission::Dropped;
    }
    // A nested call is part of its outer call's work, counted when that ends.
    if (limits->callDepth > 0) return CallbackAdmission::Run;
    const bool frameSpent = limits->frameSpent >= limits->frameBudget ||
                            (limits->framesBegun && limits->frameTime >= limits->frameDeadline);
    return frameSpent ? CallbackAdmission::Wait : CallbackAdmission::Run;
}

size_t droppedScriptCallbacks(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits ? limits->dropped.size() : 0;
}

ScriptCallScope::ScriptCallScope(lua_State* L, const char* name, Kind kind)
    : state_(L), limits_(limitsOf(L)), kind_(kind) {
    if (!limits_) return;
    savedRunning_ = limits_->running;
    savedRunningLimits_ = tRunningLimits;
    limits_->running = L;
    tRunningLimits = limits_;
    refused_ = limits_->callDepth > 0 && limits_->budgetExhausted;
    // While the program's memory is past its ceiling no call is made: what the scripts
    // would do could only add to it. (Read at most once a millisecond, but at once while
    // it was past: it may have fallen back since.)
    refusedForMemory_ = !refused_ && programMemoryOverCeiling(true, programMemoryOverCeiling());
    if (limits_->callDepth == 0) {
        limits_->spent = 0;
        limits_->budgetExhausted = false;
        limits_->deadlinePassed = false;
        limits_->callBudget = limits_->instructionBudget;
        limits_->callTimeLimit = limits_->callDeadline;
        limits_->callBeganWall = wallNanos();
        limits_->cpuMarked = false;
        limits_->nextClockCheck = scriptTicks() + kTicksBetweenClockChecks;
        if (kind == Kind::Call) {
            const uint64_t left =
                limits_->frameBudget > limits_->frameSpent ? limits_->frameBudget - limits_->frameSpent : 0;
            limits_->callBudget =
                std::min(limits_->instructionBudget, std::max(left, kScriptCallBudgetPastTheFrame));
            const uint64_t timeLeft =
                limits_->frameDeadline > limits_->frameTime ? limits_->frameDeadline - limits_->frameTime : 0;
            if (limits_->framesBegun) {
                limits_->callTimeLimit =
                    std::min(limits_->callDeadline, std::max(timeLeft, kScriptCallDeadlinePastTheFrameNanos));
            }
        }
        const char* text = name ? name : "?";
        const size_t kept = std::min(std::strlen(text), sizeof limits_->callName - 1);
        std::memcpy(limits_->callName, text, kept);
        limits_->callName[kept] = '\0';
    }
    ++limits_->callDepth;
    // The script's own allocations are capped, whatever its native caller was doing.
    savedNativeDepth_ = limits_->nativeDepth;
    limits_->nativeDepth = 0;
}

ScriptCallScope::~ScriptCallScope() {
    if (!limits_) return;
    // A native scope that a Lua error unwound through never ended: none opened inside
    // the call is open once it is over.
    limits_->nativeDepth = savedNativeDepth_;
    limits_->running = savedRunning_;
    tRunningLimits = savedRunningLimits_;
    if (--limits_->callDepth > 0) return;
    // A reservation no object was filed under (its adapter raised before making it)
    // made nothing.
    giveBackNative(limits_, limits_->nativeUnfiled);
    limits_->nativeUnfiled = 0;
    limits_->largestCall = std::max(limits_->largestCall, limits_->spent);
    limits_->frameSpent += limits_->spent;
    const uint64_t took = callTime(limits_, wallNanos());
    limits_->largestCallTime = std::max(limits_->largestCallTime, took);
    if (limits_->framesBegun) limits_->frameTime += took;
    if (kind_ != Kind::Callback || !limits_->budgetExhausted) return;
    // The callback would spend a whole budget at each call again.
    if (limits_->dropped.size() >= kMaxDroppedCallbacks) limits_->dropped.pop_front();
    limits_->dropped.emplace_back(limits_->callName);
    if (limits_->deadlinePassed) {
        Logger::instance()->error("script", "dropped: %s ran past its deadline of %llu ms and is not called again",
                                  limits_->callName, static_cast<unsigned long long>(limits_->callTimeLimit / 1'000'000));
        return;
    }
    Logger::instance()->error("script", "dropped: %s ran past its budget of %llu instructions and is not called again",
                              limits_->callName, static_cast<unsigned long long>(limits_->callBudget));
}

bool ScriptCallScope::budgetSpent() const { return limits_ && limits_->budgetExhausted; }

bool ScriptCallScope::deadlinePassed() const { return limits_ && limits_->budgetExhausted && limits_->deadlinePassed; }

int ScriptCallScope::protectedCall(int arguments, int results, int handler) {
    if (!refused_ && !refusedForMemory_) return lua_pcall(state_, arguments, results, handler);
    lua_settop(state_, lua_gettop(state_) - arguments - 1);
    char message[kMaxCallbackNameBytes + 128];
    if (refusedForMemory_) {
        std::snprintf(message, sizeof message,
                      "not called: not enough memory: the program's memory is past its ceiling of %llu MiB",
                      static_cast<unsigned long long>(programMemoryCeiling() >> 20));
    } else if (limits_->deadlinePassed) {
        std::snprintf(message, sizeof message, "not called: %s ran past its deadline of %llu ms", limits_->callName,
                      static_cast<unsigned long long>(limits_->callTimeLimit / 1'000'000));
    } else {
        std::snprintf(message, sizeof message, "not called: %s ran past its budget of %llu instructions",
                      limits_->callName, static_cast<unsigned long long>(limits_->callBudget));
    }
    NativeAllocationScope::enter(state_);
    lua_pushstring(state_, message);
    NativeAllocationScope::leave(state_);
    return LUA_ERRRUN;
}

NativeAllocationScope::NativeAllocationScope(lua_State* L) : limits_(limitsOf(L)) {
    if (limits_) ++limits_->nativeDepth;
}

NativeAllocationScope::~NativeAllocationScope() {
    if (limits_ && limits_->nativeDepth > 0) --limits_->nativeDepth;
}

void NativeAllocationScope::enter(lua_State* L) {
    if (ScriptLimits* limits = limitsOf(L)) ++limits->nativeDepth;
}

void NativeAllocationScope::leave(lua_State* L) {
    ScriptLimits* limits = limitsOf(L);
    if (limits && limits->nativeDepth > 0) --limits->nativeDepth;
}

void chargeScriptWork(lua_State* L, size_t units) {
    if (!addScriptWork(L, units)) raiseBudgetError(L);
}

bool addScriptWork(lua_State* L, size_t units) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits || limits->callDepth == 0) return true;
    return addWork(limits, units);
}

bool scriptMemoryFits(lua_State* L, size_t bytes) {
    const ScriptLimits* limits = limitsOf(L);
    if (!limits || !refusesForScripts(limits)) return true;
    const size_t held = heldAgainstCap(limits);
    return !limits->budgetExhausted && held <= limits->memoryCap && bytes <= limits->memoryCap - held;
}

bool makeScriptRoom(lua_State* L, size_t bytes) {
    if (scriptMemoryFits(L, bytes)) return true;
    ScriptLimits* limits = limitsOf(L);
    // A collection frees at most what was allocated since the last one: when that
    // could not make the room, the refusal costs no collection (a loop of refused
    // pushes would otherwise collect the whole state each time).
    const size_t held = heldAgainstCap(limits);
    const size_t room = limits->memoryCap > held ? limits->memoryCap - held : 0;
    const size_t sinceCollected = held > limits->collectedAt ? held - limits->collectedAt : 0;
    if (limits->budgetExhausted || bytes - room > sinceCollected) return false;
    if (!addWork(limits, limits->memoryInUse / kBytesPerUnit)) return false;
    {
        NativeAllocationScope native(L);
        lua_gc(L, LUA_GCCOLLECT, 0);
        limits->collectedAt = heldAgainstCap(limits);
    }
    return scriptMemoryFits(L, bytes);
}

bool chargesNativeForScripts(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits && refusesForScripts(limits);
}

bool reserveNativeForScripts(lua_State* L, size_t bytes) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits || !refusesForScripts(limits)) return true;
    // What the object will own besides is not known here: none is made while the
    // program's memory is past its ceiling.
    if (programMemoryOverCeiling()) return false;
    // The object's values and their entries in the binding's tables are pushed past the
    // cap (never refused: NativeAllocationScope), and a table's rehash there asks for
    // twice its size at once: an object is refused while that still has room.
    if (!makeScriptRoom(L, bytes + limits->memoryCap / 16)) return false;
    limits->nativeCharged += bytes;
    limits->nativeUnfiled += bytes;
    limits->nativePeak = std::max(limits->nativePeak, limits->nativeCharged);
    return true;
}

void holdNativeCharge(lua_State* L, const void* object, size_t bytes, bool announcesItsEnd) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits || bytes == 0) return;
    limits->nativeUnfiled -= std::min(bytes, limits->nativeUnfiled);
    if (!object) {
        giveBackNative(limits, bytes);
        return;
    }
    // Filed again (a factory handing out one it made before, or a new object at the
    // address of one freed unseen): the object holds one charge.
    const ScriptLimits::NativeCharge charge{bytes, announcesItsEnd};
    auto [held, added] = limits->nativeCharges.try_emplace(object, charge);
    if (added) return;
    giveBackNative(limits, held->second.bytes);
    held->second = charge;
}

namespace {

void releaseCharge(lua_State* L, const void* object, bool collected) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits || limits->nativeCharges.empty()) return;
    const auto held = limits->nativeCharges.find(object);
    if (held == limits->nativeCharges.end() || (collected && held->second.announcesItsEnd)) return;
    giveBackNative(limits, held->second.bytes);
    limits->nativeCharges.erase(held);
}

}  // namespace

void releaseNativeCharge(lua_State* L, const void* object) { releaseCharge(L, object, false); }

void releaseCollectedCharge(lua_State* L, const void* object) { releaseCharge(L, object, true); }

size_t scriptNativeCharged(lua_State* L) { return figureOf(L, &ScriptLimits::nativeCharged); }

size_t scriptNativePeak(lua_State* L) { return figureOf(L, &ScriptLimits::nativePeak); }

lua_State* exchangeScriptThread(lua_State* L, lua_State* running) {
    ScriptLimits* limits = limitsOf(L);
    if (!limits || limits->callDepth == 0) return nullptr;
    lua_State* before = limits->running;
    limits->running = running;
    return before;
}

bool scriptBudgetSpent(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    return limits && limits->callDepth > 0 && limits->budgetExhausted;
}

int raiseBudgetError(lua_State* L) {
    ScriptLimits* limits = limitsOf(L);
    char message[kMaxCallbackNameBytes + 256];
    char where[96] = "";
    lua_Debug ar;
    // Level 0 is the running function: the Lua function the hook interrupted, or the
    // C function that charged its work.
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0) {
            std::snprintf(where, sizeof where, "%s:%d: ", ar.short_src, ar.currentline);
            break;
        }
    }
    if (limits && limits->budgetExhausted && limits->deadlinePassed) {
        askAtNextBoundCallEnd();
        std::snprintf(message, sizeof message, "%s%s ran past its deadline of %llu ms", where, limits->callName,
                      static_cast<unsigned long long>(limits->callTimeLimit / 1'000'000));
    } else if (limits) {
        limits->budgetExhausted = true;
        askAtNextBoundCallEnd();
        std::snprintf(message, sizeof message, "%s%s ran past its budget of %llu instructions", where,
                      limits->callName, static_cast<unsigned long long>(limits->callBudget));
    } else {
        std::snprintf(message, sizeof message, "%sthe script ran past its budget", where);
    }
    // The message is pushed past the cap: a refused push would replace it. No scope
    // object: the error unwinds through here, and the call's scope ends the count.
    NativeAllocationScope::enter(L);
    lua_pushstring(L, message);
    NativeAllocationScope::leave(L);
    return lua_error(L);
}

void logScriptFigures(lua_State* L) {
    const ScriptLimits* limits = limitsOf(L);
    if (!limits) return;
    Logger::instance()->debug(
        "script",
        "figures: the largest call %llu units, %.1f ms; the largest frame %llu units, %.1f ms; the state's peak %zu KiB, "
        "native objects' %zu KiB; the program's memory %zu MiB, its ceiling %zu MiB",
        static_cast<unsigned long long>(limits->largestCall), static_cast<double>(limits->largestCallTime) * 1e-6,
        static_cast<unsigned long long>(std::max(limits->largestFrame, limits->frameSpent)),
        static_cast<double>(std::max(limits->largestFrameTime, limits->frameTime)) * 1e-6, limits->memoryPeak >> 10,
        limits->nativePeak >> 10, programMemoryInUse() >> 20, programMemoryCeiling() >> 20);
}

uint64_t scriptTicks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return wallNanos();
#endif
}

bool boundCallEndHolds(lua_State* L) {
    ScriptLimits* limits = limitsOf(L);
    return !limits || clockHolds(limits);
}

// ---- the program's memory ------------------------------------------------------------------

// The sanitizers' allocators count what is allocated (their quarantine of freed blocks
// apart); the C library's figure (mallinfo2) walks every free block, milliseconds in a
// large heap, so without a sanitizer the resident bytes stand for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

struct ProgramMemory {
    std::atomic<size_t> ceiling{SIZE_MAX};
    std::atomic<bool> over{false};
    std::atomic<uint64_t> nextCheck{0};
    // When the C library was last asked to give back the free pages it keeps.
    std::atomic<uint64_t> nextTrim{0};
};

ProgramMemory& programMemory() {
    static ProgramMemory memory;
    return memory;
}

size_t residentBytes() {
    // Kept open: a read of it is a microsecond or two.
    static const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char text[128];
    const ssize_t read = statm >= 0 ? ::pread(statm, text, sizeof text - 1, 0) : -1;
    if (read <= 0) return 0;
    text[read] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    return static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The time the C library is given between two requests to hand its free pages back.
constexpr uint64_t kTrimEvery = 100'000'000;

}  // namespace

size_t programMemoryInUse() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    return residentBytes();
}

size_t programMemoryCeiling() { return programMemory().ceiling.load(std::memory_order_relaxed); }

void setProgramMemoryCeiling(size_t bytes) {
    ProgramMemory& memory = programMemory();
    memory.ceiling.store(bytes, std::memory_order_relaxed);
    memory.nextCheck.store(0, std::memory_order_relaxed);
    memory.over.store(false, std::memory_order_relaxed);
}

bool programMemoryOverCeiling(bool now, bool force) {
    ProgramMemory& memory = programMemory();
    if (!now) return memory.over.load(std::memory_order_relaxed);
    const size_t ceiling = memory.ceiling.load(std::memory_order_relaxed);
    if (ceiling == SIZE_MAX) return false;
    const uint64_t wall = wallNanos();
    if (!force && wall < memory.nextCheck.load(std::memory_order_relaxed)) {
        return memory.over.load(std::memory_order_relaxed);
    }
    memory.nextCheck.store(wall + kClockCheckEvery, std::memory_order_relaxed);
    size_t inUse = programMemoryInUse();
    // The resident bytes keep what the C library holds free after a hoard was let go.
    if (inUse > ceiling && !__sanitizer_get_current_allocated_bytes &&
        wall >= memory.nextTrim.load(std::memory_order_relaxed)) {
        memory.nextTrim.store(wall + kTrimEvery, std::memory_order_relaxed);
        malloc_trim(0);
        inUse = programMemoryInUse();
    }
    const bool over = inUse > ceiling;
    memory.over.store(over, std::memory_order_relaxed);
    return over;
}

}  // namespace kestrel

// Lua 5.1 orders two strings with strcoll over their whole length (piece by piece
// between zero bytes) within one instruction: `s < s` on a long text would cost the
// count hook one unit. Every strcoll of the program comes here and goes on to the C
// library's; while a call into the scripts runs on this thread, the bytes it may
// compare are charged to that call, at the rate of the bytes it allocates. Results
// are the C library's own, so comparisons order as they always did.
extern "C" int strcoll(const char* left, const char* right) {
    using Collate = int (*)(const char*, const char*);
    static const Collate collate = reinterpret_cast<Collate>(dlsym(RTLD_NEXT, "strcoll"));
    if (kestrel::ScriptLimits* limits = kestrel::tRunningLimits; limits && limits->callDepth > 0) {
        kestrel::addWork(limits, 1 + std::strlen(left) / kestrel::kBytesPerUnit);
    }
    return collate ? collate(left, right) : std::strcmp(left, right);
}

// Lua 5.1 interns every string it makes: a text it builds (a `..`, a `string.sub`, a
// bound function's result) is copied, then compared byte for byte with each held string
// of its length in its bucket, and when one is found nothing is allocated. A loop of
// `x = s .. t` whose result is already held would copy and compare the whole length
// within one instruction, uncharged; so would making many long texts that hash alike
// (Lua 5.1 hashes at most 32 of a text's bytes), each compared with all the others. Every
// memcmp of the program comes here and goes on to the C library's; while a call into the
// scripts runs on this thread, the bytes compared (with the copy before them) are
// charged to it. Comparing runs several times faster than allocating, hence the lower
// rate. Short comparisons, most of the program's, cost nothing more than the check.
namespace {
constexpr size_t kComparedBytesPerUnit = 32;
}

extern "C" int memcmp(const void* left, const void* right, size_t bytes) {
    using Compare = int (*)(const void*, const void*, size_t);
    static const Compare compare = reinterpret_cast<Compare>(dlsym(RTLD_NEXT, "memcmp"));
    if (bytes >= kComparedBytesPerUnit) {
        if (kestrel::ScriptLimits* limits = kestrel::tRunningLimits; limits && limits->callDepth > 0) {
            kestrel::addWork(limits, bytes / kComparedBytesPerUnit);
        }
    }
    if (compare) return compare(left, right, bytes);
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (size_t i = 0; i < bytes; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Lua 5.1 turns a text into a number (arithmetic on a text, tonumber, a number argument
// given a text) with strtod, or strtoul for a base, then skips the spaces after the
// number itself: `s + 0` on a long text reads it whole within one instruction. Every
// strtod and strtoul of the program comes here and goes on to the C library's; while a
// call into the scripts runs on this thread, the bytes read (the spaces before a text
// that is no number and those after one included) are charged to it, a unit a byte.
namespace {

size_t numberTextRead(const char* text, const char* stop) {
    const char* end = stop;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return static_cast<size_t>(end - text);
}

void chargeNumberText(const char* text, const char* stop) {
    kestrel::ScriptLimits* limits = kestrel::tRunningLimits;
    if (!limits || limits->callDepth == 0 || !text) return;
    const size_t read = numberTextRead(text, stop);
    if (read >= kestrel::kBytesPerUnit) kestrel::addWork(limits, read);
}

}  // namespace

extern "C" double strtod(const char* text, char** end) {
    using Convert = double (*)(const char*, char**);
    static const Convert convert = reinterpret_cast<Convert>(dlsym(RTLD_NEXT, "strtod"));
    char* stop = nullptr;
    const double value = convert(text, &stop);
    chargeNumberText(text, stop);
    if (end) *end = stop;
    return value;
}

extern "C" unsigned long strtoul(const char* text, char** end, int base) {
    using Convert = unsigned long (*)(const char*, char**, int);
    static const Convert convert = reinterpret_cast<Convert>(dlsym(RTLD_NEXT, "strtoul"));
    char* stop = nullptr;
    const unsigned long value = convert(text, &stop, base);
    chargeNumberText(text, stop);
    if (end) *end = stop;
    return value;
}
