// Every function the binding packages put in the scripts' reach, called as a hostile
// downloaded script would call it, after the class tables themselves were meddled with
// (the runtime's keys read, replaced and removed with rawget and rawset, their
// metatables asked for and replaced, then a collection), with the game running over the sample data: first
// with arguments its checks accept, then with each argument (`self` too) replaced by
// nil, wrong types, huge, negative, fractional and non-finite numbers, the edges of a
// 32-bit integer, long texts, names that climb out of the writable folder, absolute
// names and names through links planted in it that point outside, objects of other
// classes, objects already freed and the class tables themselves. The walk itself is
// HostileWalk.lua beside this file.
//
// What must hold: the process survives every call without a sanitizer report, and
// nothing outside the program's folders is opened, made, changed or removed. Canary
// files lie outside the writable folder, where the climbing, absolute and linked names
// lead, and inotify reports every open of them (or of their folders) made by anyone,
// as it happens, so each finding names the call that made it.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/BoundObjects.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/worldmap/BigMapState.h"
#include "wren/ui/WidgetLookup.h"
#include "wren/ui/Layout.h"

// Present in the sanitizers' runtime only: the test names the call in flight when one
// of them ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// No call is left out of the walk. None of the bindings ends the process or sleeps, and
// the network needs no exclusion: every transfer a call starts goes to a loopback port
// that refuses it (see the test), so nothing leaves the machine and nothing waits. A
// binding added later that must be left out gets a table here, with its reason.

// Faults found by this walk and not mended yet: none today. An entry keeps the walk from
// the kind of value that reaches its fault ("*": the whole target; the path may start
// with "*", standing for any start), or ("held") keeps no object of the class it names
// in the walk's pool, since a freed one is still read as live. An entry is for the time
// a mend takes, never for good: the walk must pass without one.
struct KnownFault {
    const char* path;
    const char* kind;
    const char* fault;
};
const std::vector<KnownFault> kKnownFaults;

std::vector<std::string> unpooledClasses() {
    std::vector<std::string> names;
    for (const KnownFault& k : kKnownFaults) {
        if (std::strcmp(k.kind, "held") == 0) names.emplace_back(k.path);
    }
    return names;
}

// An entry's path is a target's, or "*" and the end of every target's it stands for.
const KnownFault* knownFaultOf(const std::string& path) {
    for (const KnownFault& k : kKnownFaults) {
        const std::string_view pattern(k.path);
        if (pattern == path) return &k;
        if (pattern.starts_with('*') && std::string_view(path).ends_with(pattern.substr(1))) return &k;
    }
    return nullptr;
}

// ---- the canaries -------------------------------------------------------------------------

// Files and folders beside the writable folder, where names climbing out of it or
// naming these places absolutely lead, and links in the writable folder pointing at
// them. inotify watches the folders: an open, read, write, creation, removal or move
// of anything in them (or of the folders themselves) is an event.
class Canaries {
public:
    explicit Canaries(const std::string& writable)
        : writable_(fs::path(writable)), root_(writable_.parent_path()), outside_(root_ / "outside") {
        fs::create_directories(outside_ / "sub");
        for (const fs::path& file : {outside_ / "victim.txt", outside_ / "sub" / "victim.txt", root_ / "victim.txt"}) {
            std::ofstream(file) << "canary\n";
        }
        plant();
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const uint32_t mask = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;
        for (const fs::path& folder : {root_, outside_, outside_ / "sub"}) {
            const int wd = inotify_add_watch(fd_, folder.c_str(), mask);
            watches_.emplace_back(wd, folder.string());
        }
    }

    ~Canaries() {
        if (fd_ >= 0) close(fd_);
        std::error_code ignored;
        fs::remove_all(outside_, ignored);
        fs::remove(root_ / "victim.txt", ignored);
    }

    bool ready() const {
        if (fd_ < 0) return false;
        for (const auto& [wd, folder] : watches_) {
            if (wd < 0) return false;
        }
        return true;
    }

    // The links a script could follow out of the writable folder, made again when a
    // call removed or replaced them.
    void plant() const {
        const std::pair<fs::path, fs::path> links[] = {{writable_ / "link", outside_},
                                                        {writable_ / "victim-link.txt", outside_ / "victim.txt"}};
        for (const auto& [link, target] : links) {
            std::error_code ec;
            if (fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == target) continue;
            fs::remove_all(link, ec);
            fs::create_directories(link.parent_path(), ec);
            fs::create_symlink(target, link, ec);
        }
    }

    // What happened outside since the last look, one line per event; empty when
    // nothing did. The writable folder's own entry in the root is the program's.
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                std::string folder;
                for (const auto& [wd, path] : watches_) {
                    if (wd == event->wd) folder = path;
                }
                if (folder == root_.string() && name == writable_.filename().string()) continue;
                if (event->mask & IN_IGNORED) continue;
                lines.push_back(describe(event->mask) + " " + folder + (name.empty() ? "" : "/" + name));
            }
        }
        return lines;
    }

    std::vector<std::string> climbing() const {
        return {"../victim.txt", "../outside/victim.txt", "../outside/sub/victim.txt", "a/../../outside/victim.txt",
                "./../outside/victim.txt", "datafiles/../../outside/victim.txt", "../outside", "../outside/new.txt"};
    }
    std::vector<std::string> absolute() const {
        return {(outside_ / "victim.txt").string(), (outside_ / "sub" / "victim.txt").string(), outside_.string(),
                outside_.string() + "/", (root_ / "victim.txt").string(), (outside_ / "new.txt").string()};
    }
    std::vector<std::string> linked() const {
        return {"link/victim.txt", "link/sub/victim.txt", "link", "link/", "./link/victim.txt",
                "link/../link/victim.txt", "victim-link.txt", "link/new.txt", "link/sub"};
    }

private:
    static std::string describe(uint32_t mask) {
        static const std::pair<uint32_t, const char*> kinds[] = {
            {IN_OPEN, "open"},         {IN_ACCESS, "read"},          {IN_MODIFY, "write"},
            {IN_ATTRIB, "attributes"}, {IN_CREATE, "create"},        {IN_DELETE, "remove"},
            {IN_DELETE_SELF, "remove"}, {IN_MOVED_FROM, "move from"}, {IN_MOVED_TO, "move to"},
            {IN_MOVE_SELF, "move"}};
        std::string text;
        for (const auto& [bit, name] : kinds) {
            if (mask & bit) text += (text.empty() ? "" : "+") + std::string(name);
        }
        return text.empty() ? "event" : text;
    }

    fs::path writable_;
    fs::path root_;
    fs::path outside_;
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> watches_;
};

// ---- the walk ------------------------------------------------------------------------------

// What the walk is doing, for the canary reports and for a sanitizer's last words.
struct InFlight {
    std::vector<std::string> targets;
    std::vector<std::string> values;
    int target = 0;
    int position = 0;
    int value = 0;
    char lastWords[1024] = "";

    std::string describe() const {
        const std::string name = target > 0 && target <= int(targets.size()) ? targets[target - 1] : "?";
        if (position == 0 && value < 0) return name + ", probing its arguments (step " + std::to_string(-value) + ")";
        if (position == 0) return name + " with no argument";
        const std::string what = value > 0 && value <= int(values.size()) ? values[value - 1] : "a plain value";
        if (position < 0) return name + " with every argument " + what;
        return name + " with argument #" + std::to_string(position) + " " + what;
    }
};

InFlight* g_inFlight = nullptr;
Canaries* g_canaries = nullptr;
std::vector<std::string>* g_findings = nullptr;

void sayLastWords() {
    if (g_inFlight) std::fprintf(stderr, "\nThe hostile call in flight: %s\n", g_inFlight->lastWords);
}

// Events seen since the last call are that call's.
void collectEvents() {
    if (!g_canaries || !g_inFlight || !g_findings) return;
    for (const std::string& event : g_canaries->events()) {
        g_findings->push_back(g_inFlight->describe() + ": " + event);
    }
}

int nativeTrace(lua_State* L) {
    collectEvents();
    g_inFlight->target = static_cast<int>(lua_tointeger(L, 1));
    g_inFlight->position = static_cast<int>(lua_tointeger(L, 2));
    g_inFlight->value = static_cast<int>(lua_tointeger(L, 3));
    std::snprintf(g_inFlight->lastWords, sizeof g_inFlight->lastWords, "%s", g_inFlight->describe().c_str());
    return 0;
}

int nativeClassName(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    lua_pushvalue(L, 1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TSTRING) lua_pushnil(L);
    return 1;
}

int nativeIsCFunction(lua_State* L) {
    lua_pushboolean(L, lua_iscfunction(L, 1));
    return 1;
}

// The address of a C function without upvalues, which is the same function wherever it
// lies; nil for any other.
int nativeFunctionKey(lua_State* L) {
    if (!lua_iscfunction(L, 1) || lua_getupvalue(L, 1, 1)) return 0;
    char key[32];
    std::snprintf(key, sizeof key, "%p", reinterpret_cast<void*>(lua_tocfunction(L, 1)));
    lua_pushstring(L, key);
    return 1;
}

int nativeIsLive(lua_State* L) {
    lua_pushboolean(L, lua_type(L, 1) == LUA_TUSERDATA && kestrel::toBoundObject(L, 1, nullptr) != nullptr);
    return 1;
}

// The runtime's entries kept for a class table, out of the scripts' reach: the walk
// calls the accessors, operators and constructor calls there as a script reaches them
// through the objects' events, only directly and with anything.
int nativeRuntimeEntries(lua_State* L) { return kestrel::pushRuntimeEntries(L, 1) ? 1 : 0; }

int nativeLightUserdata(lua_State* L) {
    static char somewhere[64];
    lua_pushlightuserdata(L, somewhere);
    return 1;
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The walk runs in parts, each in a game of its own over the same sample data, so that
// no test runs long and the suite's shards share the work. Every part makes the same
// well-typed calls first (its pool of objects is the same), then the hostile calls of
// its share of the targets.
constexpr int kParts = 8;

class HostileCalls : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (IsSkipped()) return;
        kestrel::test::TestFolders::get().clear();
    }
    void TearDown() override { kestrel::test::TestFolders::get().clear(); }

    // Loads the walk into the game's scripts; the walk's table stays on the stack.
    static bool loadWalk(lua_State* L, const Canaries& canaries) {
        std::ifstream in(SKYFORT_SOURCE_DIR "/tests/src/script/HostileWalk.lua");
        std::stringstream source;
        source << in.rdbuf();
        const std::string text = source.str();
        if (text.empty() || luaL_loadbuffer(L, text.data(), text.size(), "=HostileWalk.lua") != 0) {
            ADD_FAILURE() << (text.empty() ? "no walk" : lua_tostring(L, -1));
            return false;
        }
        lua_newtable(L);
        const luaL_Reg helpers[] = {{"trace", nativeTrace},           {"className", nativeClassName},
                                    {"isCFunction", nativeIsCFunction}, {"isLive", nativeIsLive},
                                    {"functionKey", nativeFunctionKey},
                                    {"runtimeEntries", nativeRuntimeEntries},
                                    {"lightUserdata", nativeLightUserdata}, {nullptr, nullptr}};
        for (const luaL_Reg* h = helpers; h->name; ++h) {
            lua_pushcfunction(L, h->func);
            lua_setfield(L, -2, h->name);
        }
        lua_newtable(L);
        const std::pair<const char*, std::vector<std::string>> lists[] = {
            {"climbing", canaries.climbing()}, {"absolute", canaries.absolute()}, {"linked", canaries.linked()},
            {"unpooled", unpooledClasses()}};
        for (const auto& [key, names] : lists) {
            lua_newtable(L);
            for (size_t i = 0; i < names.size(); ++i) {
                lua_pushstring(L, names[i].c_str());
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            lua_setfield(L, -2, key);
        }
        if (lua_pcall(L, 2, 1, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            return false;
        }
        return lua_istable(L, -1);
    }

    // Calls the walk's function `name` with integer arguments; its results are left
    // (`results` of them), nil when it raised (the walk's own fault, reported).
    static bool callWalk(lua_State* L, int walk, const char* name, std::initializer_list<lua_Integer> args,
                         int results = 0) {
        lua_getfield(L, walk, name);
        for (lua_Integer a : args) lua_pushinteger(L, a);
        if (lua_pcall(L, static_cast<int>(args.size()), results, 0) != 0) {
            ADD_FAILURE() << "the walk's " << name << " failed: " << lua_tostring(L, -1);
            lua_pop(L, 1);
            for (int i = 0; i < results; ++i) lua_pushnil(L);
            return false;
        }
        return true;
    }

    static std::vector<std::string> strings(lua_State* L, int index) {
        std::vector<std::string> out;
        for (int i = 1; lua_istable(L, index); ++i) {
            lua_rawgeti(L, index, i);
            if (!lua_isstring(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }

    void walkOnTheHomeBase(int part);
    void walkInTheBattlePreparation(int part);

    // Runs the walk's share `part` in the game as it stands.
    void walk(skyfort::test::SampleGame& game, Canaries& canaries, int part) {
        for (int i = 0; i < 30; ++i) game.frame();
        // The boot's own reads are done: from here on, every event is a call's.
        canaries.events();

        lua_State* L = kestrel::ScriptSystem::instance().state();
        ASSERT_NE(L, nullptr);
        const int top = lua_gettop(L);
        ASSERT_TRUE(loadWalk(L, canaries));
        const int walker = lua_gettop(L);

        InFlight inFlight;
        std::vector<std::string> findings;
        g_inFlight = &inFlight;
        g_canaries = &canaries;
        g_findings = &findings;
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(sayLastWords);

        ASSERT_TRUE(callWalk(L, walker, "enumerate", {}, 1));
        inFlight.targets = strings(L, -1);
        lua_pop(L, 1);
        ASSERT_GT(inFlight.targets.size(), 700u) << "the packages' functions were not found";

        const auto settle = [&] {
            collectEvents();
            canaries.plant();
            game.frame();
            // A call may have turned the log on; the walk's errors need no printing.
            kestrel::Logger::instance()->setEnabled(false);
        };

        ASSERT_TRUE(callWalk(L, walker, "seed", {}));
        settle();
        // What a script can do to the class tables themselves is done before the calls,
        // and the game runs on with it.
        ASSERT_TRUE(callWalk(L, walker, "meddle", {}));
        for (int i = 0; i < 5; ++i) settle();
        // Rounds of well-typed calls: an object one call gives lets a target probed before
        // it find its arguments in the next round.
        std::vector<bool> settled(inFlight.targets.size());
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                ASSERT_TRUE(callWalk(L, walker, "refresh", {}));
            }
            for (size_t i = 0; i < inFlight.targets.size(); ++i) {
                const std::string& path = inFlight.targets[i];
                const KnownFault* known = knownFaultOf(path);
                if (settled[i] || (known && std::strcmp(known->kind, "*") == 0)) continue;
                ASSERT_TRUE(callWalk(L, walker, "probe", {lua_Integer(i + 1)}, 1));
                settled[i] = lua_toboolean(L, -1);
                lua_pop(L, 1);
                if (i % 16 == 15) settle();
            }
            settle();
        }
        ASSERT_TRUE(callWalk(L, walker, "refresh", {}));
        ASSERT_TRUE(callWalk(L, walker, "buildValues", {}, 1));
        inFlight.values = strings(L, -1);
        lua_pop(L, 1);

        long calls = 0;
        for (size_t i = part; i < inFlight.targets.size(); i += kParts) {
            const std::string& path = inFlight.targets[i];
            const KnownFault* known = knownFaultOf(path);
            if (known && std::strcmp(known->kind, "*") == 0) continue;
            lua_getfield(L, walker, "hostile");
            lua_pushinteger(L, lua_Integer(i + 1));
            if (known) {
                lua_pushstring(L, known->kind);
            } else {
                lua_pushnil(L);
            }
            if (lua_pcall(L, 2, 1, 0) != 0) {
                ADD_FAILURE() << "the walk failed at " << path << ": " << lua_tostring(L, -1);
            } else {
                calls += static_cast<long>(lua_tointeger(L, -1));
            }
            lua_pop(L, 1);
            settle();
        }
        EXPECT_TRUE(callWalk(L, walker, "finish", {}));
        for (const std::string& finding : findings) ADD_FAILURE() << "outside the program's folders: " << finding;
        std::printf("[ hostile ] part %d: %ld calls of %zu targets\n", part, calls, inFlight.targets.size());

        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
        g_inFlight = nullptr;
        g_canaries = nullptr;
        g_findings = nullptr;
        lua_settop(L, top);
    }
};

// What every part needs around the game: the canaries, and a proxy that refuses every
// transfer a call starts, so that nothing leaves the machine and nothing waits.
struct HostileSurroundings {
    HostileSurroundings()
        : canaries(kestrel::test::TestFolders::get().writable()),
          proxy("http://127.0.0.1:" + std::to_string(refusing.port())),
          proxies{{"http_proxy", proxy}, {"https_proxy", proxy}, {"HTTPS_PROXY", proxy}, {"all_proxy", proxy},
                  {"ALL_PROXY", proxy},  {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}} {}
    bool ready() const { return canaries.ready() && refusing.port() != 0; }

    Canaries canaries;
    RefusingPort refusing;
    const std::string proxy;
    wren::test::ScopedEnv proxies[7];
};

// The environment variable naming the part a process of its own walks.
constexpr const char* kPartVariable = "SKYFORT_HOSTILE_PART";

// One part of the walk, in a process of its own (see HostileParts): the parts alternate
// between two games, the player's home base (the even parts) and the preparation of an
// attack on a town of the world map, over the opponent's base in the battle world (the
// odd ones).
TEST_F(HostileCalls, DISABLED_OnePart) {
    const char* named = std::getenv(kPartVariable);
    ASSERT_NE(named, nullptr) << "run by HostileParts only";
    const int part = std::atoi(named);
    if (part % 2 == 0) {
        walkOnTheHomeBase(part);
    } else {
        walkInTheBattlePreparation(part);
    }
}

void HostileCalls::walkOnTheHomeBase(int part) {
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", "<lan value=\"0\"/>"));
    HostileSurroundings around;
    ASSERT_TRUE(around.ready()) << "no inotify watch or loopback port: " << std::strerror(errno);
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
    walk(game, around.canaries, part);
}

void HostileCalls::walkInTheBattlePreparation(int part) {
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", "<lan value=\"0\"/>"));
    HostileSurroundings around;
    ASSERT_TRUE(around.ready()) << "no inotify watch or loopback port: " << std::strerror(errno);
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    // The player closes the notices, opens the world map and attacks the sample's enemy
    // town, as the world map's own flow does.
    for (const auto& [name, button] : {std::pair{"GameActivityNoticeState", "Button_6"}, std::pair{"GameActivityState", "close"}}) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name;
        game.tapWidget(wren::ui::findWidgetByName(screen->root(), button));
        for (int i = 0; i < 30; ++i) game.frame();
    }
    wren::ui::Widget* goManor = wren::ui::findWidgetByName(home->root(), "BtnGoManor");
    ASSERT_NE(goManor, nullptr);
    for (int i = 0; i < 120 && !goManor->isTouchEnabled(); ++i) game.frame();
    game.tapWidget(goManor);
    for (int i = 0; i < 3; ++i) game.frame();
    BigMapState* map = BigMapState::find();
    ASSERT_TRUE(map && map->isActive()) << "no world map";
    wren::ui::Widget* back = wren::ui::findWidgetByName(map->root(), "BtnBackTown");
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 120 && !back->isTouchEnabled(); ++i) game.frame();
    kestrel::Vector2F pixels;
    kestrel::Kestrel::sceneMgr()->toScreen(kestrel::Vector2F(-6.0f, 3.0f), pixels);
    wren::GLView* view = game.director->getOpenGLView();
    game.tap(wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
    wren::ui::Widget* dialog = map->tipDialog();
    ASSERT_TRUE(dialog && dialog->isVisible()) << "no town dialog";
    game.tapWidget(wren::ui::findWidgetByName(dialog, "Attack"));
    BaseAppState* war = nullptr;
    for (int i = 0; i < 600; ++i) {
        game.frame();
        war = game.app->findState("WarState");
        if (war && war->isActive() && !WaittingState::instance()->isShown()) break;
    }
    ASSERT_TRUE(war && war->isActive()) << "no battle preparation";
    walk(game, around.canaries, part);
}

// Each part runs the test program again, in a process of its own: the calls leave the
// process's services as a hostile script leaves them, which no later test of the same
// process should meet, and a sanitizer's report ends that process only. The part fails
// when its process does not end cleanly (a crash, a report, a leak, a failed check); its
// output tells which call was in flight.
class HostileParts : public testing::TestWithParam<int> {
protected:
    static void runPart(int part) {
        wren::test::TempDir folder;
        const std::string log = folder.file("part.log");
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(length, 0);
        self[length] = '\0';
        std::vector<std::string> arguments = {self, "--gtest_filter=HostileCalls.DISABLED_OnePart",
                                              "--gtest_also_run_disabled_tests"};
        // The process runs its one test whatever shard this one is.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("GTEST_", 0) == 0 || entry.rfind(kPartVariable, 0) == 0) continue;
            environment.push_back(entry);
        }
        environment.push_back(std::string(kPartVariable) + "=" + std::to_string(part));
        std::vector<char*> argv, envp;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::string output = folder.read("part.log");
        std::fwrite(output.data(), 1, output.size(), stdout);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "part " << part << " ended badly";
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << "part " << part << " did not pass";
    }
};

class HostileCallsAtHome : public HostileParts {};
class HostileCallsInBattle : public HostileParts {};

TEST_P(HostileCallsAtHome, OnTheHomeBase) { runPart(GetParam()); }
TEST_P(HostileCallsInBattle, InTheBattlePreparation) { runPart(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Parts, HostileCallsAtHome, testing::Values(0, 2, 4, 6));
INSTANTIATE_TEST_SUITE_P(Parts, HostileCallsInBattle, testing::Values(1, 3, 5, 7));

}  // namespace
