/*
 * Checks what a Lua script can reach through the engine: the trimmed standard libraries, the
 * clock, the ways of loading code, and the file system object published as a global. Tests that
 * touch files lay them in the writable and bundle folders and, for what must stay out of reach, in
 * a third folder beside them. They then drive the state through run and eval, or call the script
 * system directly. Results are compared together with the captured log, because a refusal and a
 * missing file can give a script the same empty answer and differ only in what is logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace kestrel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Scripts arrive by download: what they can reach is tested case by case.
class ScriptSandboxTest : public test::ScriptTest {
protected:
    // The base fixture goes first, so that the global is added to a script system already set up.
    // The script snippets below reach the object by the name fileSystem.
    void SetUp() override {
        test::ScriptTest::SetUp();
        scripts_.registerGlobalObject("kestrel::FileSystem", "fileSystem", FileSystem::instance());
    }
    // The bytes of a precompiled chunk that would set the global "pwned".
    std::string precompiled() {
        // string.dump turns the function into bytecode without calling it, so pwned stays nil
        // unless some loader accepts the bytes and runs them. The dump also stays in the global
        // dumped for later snippets.
        run("dumped = string.dump(function() pwned = true end)");
        lua_getglobal(L, "dumped");
        size_t length = 0;
        // The length is asked for because bytecode holds zero bytes: a string built from the
        // pointer alone would stop at the first. The copy is made before the pop, since Lua owns
        // these bytes.
        const char* bytes = lua_tolstring(L, -1, &length);
        std::string chunk(bytes, length);
        lua_pop(L, 1);
        return chunk;
    }
    static bool exists(const std::string& path) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present. With an error code a missing path gives false instead of throwing.
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }

    // Neither of the two script folders: a file here must not be read, run, changed or removed by
    // a script.
    wren::test::TempDir outside_;
};

TEST_F(ScriptSandboxTest, LibrariesHoldNothingThatReachesTheSystem) {
    // Expected values are the text that eval gives, so a removed function reads "nil". Stock Lua
    // 5.1 has four entries in package.loaders, two of them for native libraries; here 2 remain.
    // The "!" in the date format asks for UTC, which keeps 1970 true in any time zone.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"io", "nil"},
        {"debug", "nil"},
        {"dofile", "nil"},
        {"loadfile", "nil"},
        {"os.execute", "nil"},
        {"os.getenv", "nil"},
        {"os.exit", "nil"},
        {"os.remove", "nil"},
        {"os.rename", "nil"},
        {"os.tmpname", "nil"},
        {"os.setlocale", "nil"},
        {"require('os').execute", "nil"},  // the loaded table is the trimmed one
        {"package.loadlib", "nil"},
        {"package.cpath", ""},
        {"#package.loaders", "2"},
        {"type(os.time())", "number"},
        {"type(os.clock())", "number"},
        {"os.date('!%Y', 0)", "1970"},
        {"os.difftime(5, 2)", "3"},
        {"type(string.format)", "function"},
        {"type(table.concat)", "function"},
        {"math.floor(2.5)", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// The scripts' wall clock is the program's: a test's clock moves it, a date given is the
// library's own.
TEST_F(ScriptSandboxTest, TheScriptsReadTheProgramsClock) {
    wren::test::FakeClock clock;
    // One day plus half a second after the epoch, in microseconds. os.time() must drop the half
    // and give 86400, and the date must be 2 January, which tells it from the 1 January of an
    // explicit 0.
    clock.setMicros(86400LL * 1000 * 1000 + 500'000);
    // An explicit nil has to act like a left-out argument. The row with a table is only compared
    // with 86400, because Lua reads such a table as local time and the exact number depends on the
    // time zone.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"os.time()", "86400"},
        {"os.time(nil)", "86400"},
        {"os.date('!%Y-%m-%d')", "1970-01-02"},
        {"os.date('!%Y-%m-%d', nil)", "1970-01-02"},
        {"os.date('!%Y-%m-%d', 0)", "1970-01-01"},
        {"os.time({year = 2000, month = 1, day = 1, hour = 12}) > 86400", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    // The clock stands at 86400.5 seconds, so 90 more make 86490.5, read as 86490.
    clock.advanceSeconds(90);
    EXPECT_EQ(eval("os.time()"), "86490");
}

TEST_F(ScriptSandboxTest, NativeModulesAreNeverLoaded) {
    // The system's own cjson library holds the module cjson.safe; even pointed at its
    // folder, no searcher loads native code.
    run("package.cpath = '/usr/lib/x86_64-linux-gnu/lua/5.1/?.so;/usr/local/lib/lua/5.1/?.so'");
    // The first result of pcall is its success flag: "false" means that require raised an error.
    std::string log = logOf([&] { EXPECT_EQ(eval("select(1, pcall(require, 'cjson.safe'))"), "false"); });
    // The dot became a slash and ".lua" was added, so the name was looked for as a script and not
    // as a shared library.
    EXPECT_THAT(log, HasSubstr("kestrel_lua_loader load script fail: cjson/safe.lua"));
}

TEST_F(ScriptSandboxTest, PrecompiledChunksAreRefusedEverywhere) {
    const std::string chunk = precompiled();
    // Escape is the first byte of Lua's bytecode signature. Without it the chunk would be plain
    // text, and the refusals below would prove nothing.
    ASSERT_EQ(chunk[0], '\x1b');
    EXPECT_EQ(eval("select(1, loadstring(dumped))"), "nil");
    EXPECT_THAT(eval("select(2, loadstring(dumped))"), HasSubstr("precompiled chunks are not loaded"));
    // The reader hands over the whole chunk once, then nil, which ends the input. It clears dumped
    // on the way, so the checks that use that global must come before this line.
    EXPECT_EQ(eval("select(1, load(function() local c = dumped; dumped = nil; return c end))"), "nil");
    // Source still loads, also piece by piece.
    run("parts = {'return ', '4', '2'}");
    // The reader returns "return ", "4" and "2", then nil from the empty table, so the pieces join
    // to "return 42".
    EXPECT_EQ(eval("load(function() return table.remove(parts, 1) end)()"), "42");
    EXPECT_EQ(eval("loadstring('return 6 * 7')()"), "42");

    // The C++ copy is written out, as the Lua global is gone by now. The same bytes then go
    // through executeFile, require and evaluateString.
    ASSERT_TRUE(folders_.writeBundle("compiled.lua", chunk));
    EXPECT_EQ(logOf([&] { scripts_.executeFile("compiled.lua"); }),
              "luaScriptSystem    error  fail to load lua file: compiled.lua, ERR_MSG: compiled.lua: precompiled "
              "chunks are not loaded\n");
    EXPECT_THAT(eval("select(2, pcall(require, 'compiled'))"),
                StartsWith("error loading module compiled from file compiled.lua :"));
    EXPECT_THAT(logOf([&] { scripts_.evaluateString(chunk); }), HasSubstr("precompiled chunks are not loaded"));
    // Had one of the routes run the chunk, this global would be true.
    EXPECT_EQ(eval("pwned"), "nil");
}

TEST_F(ScriptSandboxTest, ScriptFilesComeOnlyFromTheTwoFolders) {
    // The same name exists in the writable folder and outside, each setting its own global, so a
    // file run by mistake shows which one it was.
    ASSERT_TRUE(folders_.writeWritable("x.lua", "ranX = true"));
    ASSERT_TRUE(outside_.write("x.lua", "ranOutside = true"));
    struct Case {
        std::string name;
    } cases[] = {
        {"../x.lua"},
        {"/tmp/x.lua"},
        {"sub/../x.lua"},  // would stay inside, but ".." is refused whatever it names
        {outside_.file("x.lua")},
        {folders_.writable() + "/x.lua"},  // absolute, even inside
    };
    for (const Case& c : cases) {
        // The whole log is compared: one refusal that repeats the name as it was given, and no
        // load error after it.
        EXPECT_EQ(logOf([&] { scripts_.executeFile(c.name); }),
                  "luaScriptSystem    error  refused script path: " + c.name + "\n");
    }
    // A module name cannot climb out either: its dots become slashes.
    EXPECT_THAT(logOf([&] { run("pcall(require, '.x')"); }), HasSubstr("refused script path: /x.lua"));
    // Checked after the last attempt, so these two lines cover the rows above and the module name
    // as well.
    EXPECT_EQ(eval("ranX"), "nil");
    EXPECT_EQ(eval("ranOutside"), "nil");
}

TEST_F(ScriptSandboxTest, ReadsStayInsideTheTwoFolders) {
    // a.txt lies in both folders with different text, which shows that the writable copy is
    // preferred; b.txt shows the fall back to the bundle.
    ASSERT_TRUE(folders_.writeBundle("data/a.txt", "bundle"));
    ASSERT_TRUE(folders_.writeBundle("data/b.txt", "bundle only"));
    ASSERT_TRUE(folders_.writeWritable("data/a.txt", "writable"));
    ASSERT_TRUE(outside_.write("secret.txt", "secret"));
    // The flag separates two empty answers: a file missing inside the folders gives "" silently,
    // while a name that leads out gives "" and a log line. A ".." is refused even where the path
    // would end in an allowed folder.
    struct Case {
        std::string name;
        const char* contents;
        bool refused;
    } cases[] = {
        {"data/a.txt", "writable", false},
        {"data/b.txt", "bundle only", false},
        {folders_.writable() + "/data/a.txt", "writable", false},
        {folders_.bundle() + "/data/b.txt", "bundle only", false},
        {"data/none.txt", "", false},
        {"/etc/passwd", "", true},
        {outside_.file("secret.txt"), "", true},
        {"../bundle/data/a.txt", "", true},
        {"data/../data/a.txt", "", true},
    };
    lua_getglobal(L, "fileSystem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string call = "fileSystem:readString('" + c.name + "')";
        std::string contents;
        const std::string log = logOf([&] { contents = eval(call); });
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(log, c.refused ? "luaScriptSystem    error  refused read outside the game's folders: " + c.name + "\n"
                                 : "");
        // An empty expected text doubles as "does not exist", which works because the readable
        // files in this table hold some text.
        logOf([&] { EXPECT_EQ(eval("fileSystem:exists('" + c.name + "')"), *c.contents ? "true" : "false"); });
    }
    lua_pop(L, 1);
    logOf([&] { EXPECT_EQ(eval("fileSystem:getFileMd5Value('/etc/passwd')"), ""); });
    // The digest follows the same lookup as a read: a relative name found only in the bundle is
    // hashed from there.
    EXPECT_EQ(eval("fileSystem:getFileMd5Value('data/b.txt')"), MD5("bundle only").toString());
}

// A link in one of the two folders that leads out of them reads as nothing: the file
// the read would open is checked, not only its name. Script files come only from the
// two folders the same way. A link that stays inside reads as its target.
TEST_F(ScriptSandboxTest, ReadsFollowNoLinkOutOfTheTwoFolders) {
    ASSERT_TRUE(outside_.write("victim.txt", "secret"));
    ASSERT_TRUE(outside_.write("dir/victim.txt", "secret too"));
    ASSERT_TRUE(outside_.write("evil.lua", "pwned = true"));
    ASSERT_TRUE(folders_.writeWritable("real.txt", "real"));
    ASSERT_TRUE(folders_.writeWritable("realdir/x.txt", "x"));
    ASSERT_TRUE(folders_.writeWritable("good.lua", "ranGood = true"));
    // Its only use is to create the data folder in the bundle, since symlink does not make the
    // folders above a link.
    ASSERT_TRUE(folders_.writeBundle("data/.keep", ""));
    const std::string w = folders_.writable();
    // Pairs are in symlink's own order, target first. The target "realdir" is relative, so it
    // resolves from the folder that holds the link. none.txt is never written, which leaves that
    // link dangling.
    const std::pair<std::string, std::string> links[] = {
        {outside_.file("victim.txt"), w + "/outfile"},
        {outside_.file("dir"), w + "/link"},
        {outside_.file("none.txt"), w + "/dangling"},
        {w + "/real.txt", w + "/inlink"},
        {"realdir", w + "/indir"},
        {outside_.file("victim.txt"), folders_.bundle() + "/data/out.txt"},
        {outside_.file("evil.lua"), w + "/evil.lua"},
        {w + "/good.lua", w + "/alias.lua"},
    };
    for (const auto& [target, link] : links) ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;

    struct Row {
        std::string name;
        const char* contents;
        bool refused;
    } rows[] = {
        {"real.txt", "real", false},
        {"../victim.txt", "", true},
        {outside_.file("victim.txt"), "", true},
        {"outfile", "", true},
        {"link/victim.txt", "", true},
        {w + "/link/victim.txt", "", true},
        {"data/out.txt", "", true},
        {"inlink", "real", false},
        {"indir/x.txt", "x", false},
        {"dangling", "", false},  // nothing to read: no file opens
    };
    // Each name goes through reading, hashing and the existence check, so that the three agree on
    // what lies inside. The first two must also log the refusal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string refusal = "luaScriptSystem    error  refused read outside the game's folders: " + row.name + "\n";
        std::string contents;
        EXPECT_EQ(logOf([&] { contents = eval("fileSystem:readString('" + row.name + "')"); }),
                  row.refused ? refusal : "");
        EXPECT_EQ(contents, row.contents);
        std::string digest;
        EXPECT_EQ(logOf([&] { digest = eval("fileSystem:getFileMd5Value('" + row.name + "')"); }),
                  row.refused ? refusal : "");
        EXPECT_EQ(digest, *row.contents ? MD5(std::string(row.contents)).toString() : "");
        std::string exists;
        logOf([&] { exists = eval("fileSystem:exists('" + row.name + "')"); });
        EXPECT_EQ(exists, *row.contents ? "true" : "false");
    }
    // Scripts: a link out is refused, one inside runs its target.
    EXPECT_EQ(logOf([&] { scripts_.executeFile("evil.lua"); }),
              "luaScriptSystem    error  refused script path: evil.lua\n");
    EXPECT_THAT(logOf([&] { run("pcall(require, 'evil')"); }), HasSubstr("refused script path: evil.lua"));
    EXPECT_EQ(eval("pwned"), "nil");
    scripts_.executeFile("alias.lua");
    EXPECT_EQ(eval("ranGood"), "true");
}

TEST_F(ScriptSandboxTest, WritesStayInsideTheWritableFolderAndFollowNoLink) {
    ASSERT_TRUE(outside_.write("target.txt", "untouched"));
    std::error_code ec;
    // The two links test different steps: linkdir leads out in the middle of a path, linkfile as
    // its last part.
    std::filesystem::create_directory_symlink(outside_.path(), folders_.writable() + "/linkdir", ec);
    ASSERT_FALSE(ec);
    std::filesystem::create_symlink(outside_.file("target.txt"), folders_.writable() + "/linkfile", ec);
    ASSERT_FALSE(ec);

    // Returns the data, as the binding's text arguments do.
    EXPECT_EQ(eval("fileSystem:writeString('out.txt', 'data')"), "data");
    EXPECT_EQ(folders_.readWritable("out.txt"), "data");
    // An absolute path is accepted for writing when it lies in the writable folder, unlike the
    // name of a script file.
    run("fileSystem:writeString('" + folders_.writable() + "/abs.txt', 'absolute')");
    EXPECT_EQ(folders_.readWritable("abs.txt"), "absolute");

    const std::string refused[] = {"../escaped.txt", outside_.file("new.txt"), "linkdir/new.txt", "linkfile"};
    for (const std::string& name : refused) {
        EXPECT_EQ(logOf([&] { run("fileSystem:writeString('" + name + "', 'x')"); }),
                  "luaScriptSystem    error  refused write outside the game's folders: " + name + "\n");
    }
    EXPECT_FALSE(exists(folders_.writable() + "/../escaped.txt"));
    // Both the absolute name and "linkdir/new.txt" would have made this file, so one check covers
    // the two.
    EXPECT_FALSE(exists(outside_.file("new.txt")));
    EXPECT_EQ(outside_.read("target.txt"), "untouched");
}

TEST_F(ScriptSandboxTest, RemovalsStayInsideTheWritableFolder) {
    ASSERT_TRUE(folders_.writeWritable("cache/a/b.txt", "b"));
    ASSERT_TRUE(folders_.writeWritable("keep.txt", "k"));
    ASSERT_TRUE(outside_.write("folder/inner.txt", "inner"));
    std::error_code ec;
    std::filesystem::create_directory_symlink(outside_.file("folder"), folders_.writable() + "/link", ec);
    ASSERT_FALSE(ec);

    // Covers the parent by name, an absolute path outside, a link given relative and absolute, and
    // a path that climbs out through a real folder.
    const std::string refused[] = {"..", outside_.file("folder"), "link", folders_.writable() + "/link",
                                   "cache/../.."};
    for (const std::string& name : refused) {
        std::string result;
        EXPECT_EQ(logOf([&] { result = eval("fileSystem:removeDirectory('" + name + "')"); }),
                  "luaScriptSystem    error  refused removal outside the game's folders: " + name + "\n");
        EXPECT_EQ(result, "false") << name;
    }
    EXPECT_EQ(outside_.read("folder/inner.txt"), "inner");
    EXPECT_EQ(folders_.readWritable("keep.txt"), "k");
    // Goes from the bundle to its sibling, so it also shows that the refused ".." left both
    // folders in place.
    EXPECT_EQ(folders_.readBundle("../writable/keep.txt"), "k");

    // Inside, the folder is emptied and kept.
    EXPECT_EQ(eval("fileSystem:removeDirectory('cache')"), "true");
    // The named folder itself survives while its nested content goes, and the file beside it is
    // not touched.
    EXPECT_TRUE(exists(folders_.writable() + "/cache"));
    EXPECT_FALSE(exists(folders_.writable() + "/cache/a"));
    EXPECT_EQ(folders_.readWritable("keep.txt"), "k");
}

}  // namespace
}  // namespace kestrel
