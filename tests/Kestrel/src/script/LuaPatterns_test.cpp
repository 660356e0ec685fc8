/*
 * Checks that the functions put in place by installLuaPatterns give the results and errors of the
 * Lua library's own, get through very long patterns without overflowing the C stack, and report
 * their work to a charge function that can stop them. The fixture saves the library's functions in
 * stock before it replaces those in string, so both can run on the same input and be compared as
 * text. The charge, the script function budget and the tests share one global record, cleared for
 * each test of that fixture. The last test looks at the state the script fixture supplies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/script/LuaPatterns.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"

namespace kestrel {
namespace {

using testing::HasSubstr;

// What the charge saw; past `limit` steps it raises, as the host's budget will.
struct Charges {
    size_t calls = 0;
    size_t steps = 0;
    // Starts at the top so that the first charge replaces it. With no charge at all it stays there
    // and would pass a lower bound, so a test that checks it also has to check steps or calls.
    size_t smallest = SIZE_MAX;
    // Compared with the running total since the record was last cleared, not with the steps of one
    // call; no total can exceed SIZE_MAX.
    size_t limit = SIZE_MAX;
};

Charges charges;

// Counts first and raises last, as luaL_error does not return: the totals include the charge that
// went over. Reaching the limit exactly is allowed. Once the total is over, each later charge
// raises too, until the limit is raised or the record cleared.
void charge(lua_State* L, size_t steps) {
    ++charges.calls;
    charges.steps += steps;
    if (steps < charges.smallest) charges.smallest = steps;
    if (charges.steps > charges.limit) luaL_error(L, "budget spent");
}

// budget(n): the charge raises after n more steps; budget(nil): never.
int budget(lua_State* L) {
    // The limit is relative to the steps already counted: at 1000 steps, budget(300000) sets it to
    // 301000. The nil has to be written out, since lua_isnil is false for a missing argument and
    // luaL_checkinteger would then raise.
    charges.limit = lua_isnil(L, 1) ? SIZE_MAX : charges.steps + size_t(luaL_checkinteger(L, 1));
    return 0;
}

// Helpers for the cases, made before the functions are replaced, so that they keep
// the library's own; `stock` holds the library's pattern functions.
constexpr const char* kPrelude = R"lua(
stock = {find = string.find, match = string.match, gmatch = string.gmatch, gfind = string.gfind, gsub = string.gsub}
local gsub, format, concat, select, tostring, type = string.gsub, string.format, table.concat, select, tostring, type
local function shown(v)
  if type(v) ~= 'string' then return tostring(v) end
  return "'" .. gsub(v, '[%z\1-\31\127-\255\\]', function(c) return '\\' .. c:byte() end) .. "'"
end
function show(ok, ...)
  if not ok then return 'error: ' .. tostring((...)) end
  local out = {}
  for i = 1, select('#', ...) do out[i] = shown((select(i, ...))) end
  return concat(out, ' ')
end
-- The values of each round of an iterator, rounds apart by ' | '.
function collect(iterator)
  local out = {}
  for round = 1, 20 do
    local values = {n = 0}
    local function keep(...) values.n = select('#', ...) for i = 1, values.n do values[i] = shown((select(i, ...))) end end
    keep(iterator())
    if values.n == 0 or values[1] == 'nil' then break end
    out[#out + 1] = concat(values, ',', 1, values.n)
  end
  return concat(out, ' | ')
end
ALL = {} for i = 0, 255 do ALL[#ALL + 1] = string.char(i) end ALL = concat(ALL)
)lua";

// A bare state with the libraries the sandbox opens, the library's pattern functions
// kept in `stock`, and ours installed in their place.
class LuaPatternsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record outlives the fixture, so a limit or a count left by the test before has to go
        // first.
        charges = Charges{};
        L = luaL_newstate();
        for (lua_CFunction opener : {luaopen_base, luaopen_table, luaopen_string, luaopen_math}) {
            lua_pushcfunction(L, opener);
            lua_call(L, 0, 0);
        }
        // Run after installLuaPatterns, this would put the replacements into stock, and each
        // comparison would hold them against themselves. show() and collect() would then depend on
        // the code under test as well.
        test::runLua(L, kPrelude);
        lua_register(L, "budget", &budget);
        installLuaPatterns(L, &charge);
    }
    void TearDown() override { lua_close(L); }

    // show() of what the expression gives, or of the error it raises.
    std::string shown(const std::string& expression) {
        // The function around the expression lets pcall catch its error and pass on all its
        // results: string.find('abc', '(b)') gives 2 2 'b'. Strings are quoted and unprintable
        // bytes written as numbers, so the text 'nil' and the value nil stay apart.
        return test::evalLua(L, "show(pcall(function() return " + expression + " end))");
    }
    // What a chunk returns, as a string, or its error.
    std::string run(const std::string& chunk) { return test::evalLua(L, "(function() " + chunk + " end)()"); }

    lua_State* L = nullptr;
};

// An error message without the "chunk:line: " where it was raised.
std::string withoutPosition(const std::string& shown) {
    const std::string prefix = "error: ";
    if (shown.compare(0, prefix.size(), prefix) != 0) return shown;
    // Cuts up to the first colon and blank after the prefix: error: test:1: unbalanced pattern
    // becomes error: unbalanced pattern. A message without a position must not contain that pair
    // itself, or its beginning would be lost.
    const size_t colon = shown.find(": ", prefix.size());
    if (colon == std::string::npos) return shown;
    return prefix + shown.substr(colon + 2);
}

struct Case {
    // Lua source, evaluated a second time with each "string." turned into "stock.", so that text
    // may stand only where the library table is meant, not inside a literal.
    const char* expression;
    const char* expected;  // as show() gives it, without the error's position
};

// The expected values are what the library's own functions give (each row is also
// run through them below); they go through each feature of the patterns, the places
// where the library reads a pattern in its own way, and each error message.
const Case kCases[] = {
        {"string.find('abc', 'b', -1)", "nil"},
        {"string.find('abc', 'b', -2)", "2 2"},
        {"string.find('abc', 'b', 0)", "2 2"},
        {"string.find('abc', 'b', -10)", "2 2"},
        {"string.find('abc', '', 10)", "4 3"},
        {"string.find('abc', 'c', 4)", "nil"},
        {"string.find('abc', 'b', 1.9)", "2 2"},
        {"string.find('', '')", "1 0"},
        {"string.find('abc', 'bc')", "2 3"},
        {"string.find('a.c', '.', 1, true)", "2 2"},
        {"string.find('a+b', '+', 1, true)", "2 2"},
        {"string.find('a.c', '.', 2, 1)", "2 2"},
        {"string.find('a\\0b', '\\0b')", "2 3"},
        {"string.find('a\\0x', 'a\\0.')", "nil"},
        {"string.match('a\\0x', 'a\\0.')", "'a'"},
        {"string.find('aab', '^a+')", "1 2"},
        {"string.find('baa', '^a')", "nil"},
        {"string.find('baa', '^a', 2)", "2 2"},
        {"string.match('a^b', 'a^b')", "'a^b'"},
        {"string.match('^a', '^^a')", "'^a'"},
        {"string.find('ab', 'b$')", "2 2"},
        {"string.find('ab$', 'b$')", "nil"},
        {"string.match('a$b', 'a$b')", "'a$b'"},
        {"string.match('x$', '%$$')", "'$'"},
        {"collect(string.gmatch('^a^a', '^a'))", "''^a' | '^a''"},
        {"select(2, string.gsub(ALL, '%a', ''))", "52"},
        {"select(2, string.gsub(ALL, '%c', ''))", "33"},
        {"select(2, string.gsub(ALL, '%d', ''))", "10"},
        {"select(2, string.gsub(ALL, '%l', ''))", "26"},
        {"select(2, string.gsub(ALL, '%p', ''))", "32"},
        {"select(2, string.gsub(ALL, '%s', ''))", "6"},
        {"select(2, string.gsub(ALL, '%u', ''))", "26"},
        {"select(2, string.gsub(ALL, '%w', ''))", "62"},
        {"select(2, string.gsub(ALL, '%x', ''))", "22"},
        {"select(2, string.gsub(ALL, '%z', ''))", "1"},
        {"select(2, string.gsub(ALL, '%A', ''))", "204"},
        {"select(2, string.gsub(ALL, '%W', ''))", "194"},
        {"select(2, string.gsub(ALL, '%Z', ''))", "255"},
        {"select(2, string.gsub(ALL, '.', ''))", "256"},
        {"string.gsub(ALL, '[%P%C]', '')", "'' 256"},
        {"string.find('\\200', '%A')", "1 1"},
        {"string.match('a]b', '[]]')", "']'"},
        {"string.match('a]b', '[^]a]+')", "'b'"},
        {"string.match('x-y', '[a-]+')", "'-'"},
        {"string.match('Q5', '[%d]')", "'5'"},
        {"string.match('%', '[%%]')", "'%'"},
        {"string.match(']', '[x-%%]')", "']'"},
        {"string.match('\\200', '[\\128-\\255]')", "'\\200'"},
        {"string.match('az', '[z-a]')", "nil"},
        {"string.find('x', '[a')", "error: malformed pattern (missing ']')"},
        {"string.find('x', '[^]')", "error: malformed pattern (missing ']')"},
        {"string.find('x', '[]')", "error: malformed pattern (missing ']')"},
        {"string.find('x', '[%')", "error: malformed pattern (missing ']')"},
        {"string.match('a.b', '%.')", "'.'"},
        {"string.match('a.b', '%Q')", "nil"},
        {"string.find('x', 'x%')", "error: malformed pattern (ends with '%')"},
        {"string.match('f(a(b)c)d', '%b()')", "'(a(b)c)'"},
        {"string.match('((x)', '%b()')", "'(x)'"},
        {"string.match('aXa', '%baa')", "'aXa'"},
        {"string.find('(', '%b()')", "nil"},
        {"string.find('x', '%b(')", "error: unbalanced pattern"},
        {"string.match('((', '%b((')", "'(('"},
        {"string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')", "'W (W) W' 3"},
        {"string.find('ab', '%f[%z]')", "3 2"},
        {"string.find('x', '%fa')", "error: missing '[' after '%f' in pattern"},
        {"string.find('x', '%f[a')", "error: malformed pattern (missing ']')"},
        {"string.match('aaa', 'a-')", "''"},
        {"string.match('aaab', 'a-b')", "'aaab'"},
        {"string.match('<a><b>', '<(.-)>')", "'a'"},
        {"string.match('<a><b>', '<(.*)>')", "'a><b'"},
        {"string.match('b', 'a?b')", "'b'"},
        {"string.match('aab', 'a+b')", "'aab'"},
        {"string.match('b', 'a+b')", "nil"},
        {"string.match('*', '*')", "'*'"},
        {"string.match('a+', 'a%+')", "'a+'"},
        {"string.match('a**', 'a**')", "'a*'"},
        {"string.match('hello world', '(h)(e)(l)')", "'h' 'e' 'l'"},
        {"string.find('hello', '()ll()')", "3 4 3 5"},
        {"string.match('abcabc', '(abc)%1')", "'abc'"},
        {"string.match('xx', '()x%1')", "nil"},
        {"string.find('a', '(a')", "error: unfinished capture"},
        {"string.match('a', 'a)')", "error: invalid pattern capture"},
        {"string.match('a', '%1')", "error: invalid capture index"},
        {"string.match('a', '(a)%0')", "error: invalid capture index"},
        {"string.match('a', '(a%1)')", "error: invalid capture index"},
        {"string.find('b', '(a')", "nil"},
        {"select('#', string.find(('a'):rep(40), ('(a)'):rep(32)))", "34"},
        {"string.find('a', ('()'):rep(33))", "error: too many captures"},
        {"string.find('a', ('('):rep(40))", "error: too many captures"},
        {"string.gsub('hello world', '(o)', '[%1%0%%]')", "'hell[oo%] w[oo%]rld' 2"},
        {"string.gsub('abc', '%w', '%2')", "error: invalid capture index"},
        {"string.gsub('abc', '(b)(c', '%1')", "'ab' 1"},
        {"string.gsub('abc', '(b)(c', '%2')", "error: unfinished capture"},
        {"string.gsub('abc', 'b', '%')", "'a\\0c' 1"},
        {"string.gsub('abc', 'b', '%x')", "'axc' 1"},
        {"string.gsub('abc', '%w', {a = 1, b = true})", "error: invalid replacement value (a boolean)"},
        {"string.gsub('abc', '%w', {a = 'A', c = false})", "'Abc' 3"},
        {"string.gsub('abc', '(%w)', {b = 'B'})", "'aBc' 3"},
        {"string.gsub('abc', '%w', function(c) if c == 'b' then return nil end return c:upper() end)", "'AbC' 3"},
        {"string.gsub('abc', '%w', function() return {} end)", "error: invalid replacement value (a table)"},
        {"string.gsub('abc', '(%w)(%w)', function(a, b) return b .. a end)", "'bac' 1"},
        {"string.gsub('abc', '()', '%1')", "'1a2b3c4' 4"},
        {"string.gsub('abc', '', '-')", "'-a-b-c-' 4"},
        {"string.gsub('abc', 'b*', '-')", "'-a--c-' 4"},
        {"string.gsub('abc', '%w', 'x', 2)", "'xxc' 2"},
        {"string.gsub('abc', '%w', 'x', 0)", "'abc' 0"},
        {"string.gsub('abc', '%w', 'x', -1)", "'abc' 0"},
        {"string.gsub('abc', '%w', 'x', 1.9)", "'xbc' 1"},
        {"string.gsub('aaa', '^a', 'x')", "'xaa' 1"},
        {"string.gsub('aaa', '^', 'x')", "'xaaa' 1"},
        {"string.gsub('abc', 'b', 5)", "'a5c' 1"},
        {"string.gsub(123, 2, 5)", "'153' 1"},
        {"string.gsub('abc', 'b')", "error: bad argument #3 to 'gsub' (string/function/table expected)"},
        {"string.gsub('abc', 'b', nil, 'x')", "error: bad argument #4 to 'gsub' (number expected, got string)"},
        {"string.gsub('abc', 'b', true)", "error: bad argument #3 to 'gsub' (string/function/table expected)"},
        {"string.find(nil, 'x')", "error: bad argument #1 to 'find' (string expected, got nil)"},
        {"string.match('x', {})", "error: bad argument #2 to 'match' (string expected, got table)"},
        {"string.find('x', 'x', 'y')", "error: bad argument #3 to 'find' (number expected, got string)"},
        {"string.gmatch('x')", "error: bad argument #2 to 'gmatch' (string expected, got no value)"},
        {"collect(string.gmatch('abc', 'a*'))", "''a' | '' | '' | '''"},
        {"collect(string.gmatch('k=v, x=y', '(%w+)=(%w+)'))", "''k','v' | 'x','y''"},
        {"collect(string.gmatch('one two', '%a+'))", "''one' | 'two''"},
        {"collect(string.gmatch('abc', '()'))", "'1 | 2 | 3 | 4'"},
        {"collect(string.gmatch('abc', '(a'))", "error: unfinished capture"},
        {"string.gfind == string.gmatch", "true"},
};

TEST_F(LuaPatternsTest, EveryCaseGivesTheLibrarysResult) {
    // Some rows hold surprising results. An empty pattern sought from 10 in abc is found at 4 with
    // end 3: the start is cut back to length + 1, and an empty match ends before it begins.
    // string.find takes a\0. as plain text, because the library looks for special characters only
    // up to the zero byte, while string.match lets the dot match x. gsub of b* in abc gives
    // -a--c-: empty before a, then b itself, empty before c and empty at the end, four in all.
    for (const Case& c : kCases) {
        std::string onStock = c.expression;
        // The new text is shorter and does not contain the one looked for, so searching on from
        // the same place misses nothing and comes to an end.
        for (size_t at = onStock.find("string."); at != std::string::npos; at = onStock.find("string.", at)) {
            onStock.replace(at, 7, "stock.");
        }
        const std::string ours = shown(c.expression);
        // Compares the two runs whole, with the position in an error. The next check holds the
        // result against the table, so a wrong row shows up even where both runs agree.
        EXPECT_EQ(ours, shown(onStock)) << c.expression;
        EXPECT_EQ(withoutPosition(ours), c.expected) << c.expression;
    }
}

// Random short patterns made of every kind of item, and of the bytes that end, break
// or confuse one, on short subjects: each function with each kind of argument gives
// what the library's gives, errors included. Every byte is also tried against each
// class, alone and in a set.
constexpr const char* kDifferential = R"lua(
local seed = 20240611
local function rand(n) seed = (seed * 1103515245 + 12345) % 2147483648; return math.floor(seed / 65536) % n end
local tokens = {"a", "b", "a", ".", "%a", "%d", "%A", "%s", "%w", "%z", "[ab]", "[^a]", "[a-c]", "[%a]", "[]]", "[^]a]",
  "[a-]", "(", ")", "()", "%1", "%2", "%0", "%b()", "%bab", "%fa", "%f[ab]", "%f[%z]", "*", "+", "-", "?", "^", "$",
  "%", "[", "]", "\0", "%%", "%.", "x", "(a", "b)", "[x-%%]", "%b", "%f", "%Q", "1"}
local chars = {"a", "a", "b", "(", ")", "\0", " ", "1", "]", "x", "%", "\200"}
local function gen(list, most)
  local t = {}
  for i = 1, rand(most + 1) do t[#t + 1] = list[rand(#list) + 1] end
  return table.concat(t)
end
local function iterate(gmatch, s, p)
  local out = {}
  local it = gmatch(s, p)
  for i = 1, 12 do
    local r = {pcall(it)}
    out[#out + 1] = show(unpack(r, 1, 40))
    if not r[1] or r[2] == nil then break end
  end
  return table.concat(out, ' | ')
end
local function differ(name, s, p, stockResult, ourResult, extra)
  if stockResult ~= ourResult then
    return string.format("%s(%q, %q%s):\n  library %s\n  ours    %s", name, s, p, extra or '', stockResult, ourResult)
  end
end
for _, p in ipairs({"%a", "%c", "%d", "%l", "%p", "%s", "%u", "%w", "%x", "%z", "%A", "%C", "%D", "%L", "%P", "%S", "%U",
                    "%W", "%X", "%Z", "[%a%d]", "[^%s%p]", "[\127-\255]", ".", "%\200", "%f[%w]"}) do
  local found = differ("gsub", "every byte", p, show(pcall(stock.gsub, ALL, p, "<%0>")), show(pcall(string.gsub, ALL, p, "<%0>")))
  if found then return found end
end
local replacements = {"%0-%1", "<%2>", "%%", "x%", "", "%a%", {a = "A", b = false, ["()"] = 1, [1] = "one"},
  function(...) return select('#', ...) .. tostring((...)) end, function(x) if x == "b" then return {} end end, 7}
local inits = {nil, 1, 2, 0, -1, -3, 100}
-- Ours first, under a step budget: past it the library's would run as long with
-- nothing to stop it, and the call is not compared.
local function compare(name, s, p, extra, call)
  budget(300000)
  local ours = call(string)
  budget(nil)
  if ours:find("budget spent", 1, true) then return nil end
  return differ(name, s, p, call(stock), ours, extra)
end
local function rounds(count, patternTokens, longestPattern, subjectChars, longestSubject)
  for round = 1, count do
    local p, s = gen(patternTokens, longestPattern), gen(subjectChars, longestSubject)
    local init = inits[rand(#inits) + 1]
    local r = replacements[rand(#replacements) + 1]
    local most = ({nil, 0, 1, 2, -1, 2.7})[rand(6) + 1]
    local extra = string.format(", init %s, replacement %s, most %s", tostring(init), tostring(r), tostring(most))
    local found = compare("find", s, p, extra, function(F) return show(pcall(F.find, s, p, init)) end)
      or compare("plain find", s, p, extra, function(F) return show(pcall(F.find, s, p, init, true)) end)
      or compare("match", s, p, extra, function(F) return show(pcall(F.match, s, p, init)) end)
      or compare("gmatch", s, p, extra, function(F) return iterate(F.gmatch, s, p) end)
      or compare("gsub", s, p, extra, function(F) return show(pcall(F.gsub, s, p, r, most)) end)
    if found then return found end
  end
end
-- Long patterns of optional items, which match most of the time, on long subjects of
-- mostly 'a': their programs and their pending choices outgrow the frame.
local longTokens = {"a?", "a?", "a?", "a?", "[ab]?", "[^b]?", "(a?)", "()", "a", "%a?", "a*", "a-", "b?"}
local longChars = {"a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "b", "(", ")"}
return rounds(ROUNDS, tokens, 6, chars, 8) or rounds(ROUNDS / 10, longTokens, 100, longChars, 120) or "agree"
)lua";

// The generator starts from a fixed seed, so each run tries the same patterns and a difference can
// be repeated. The script returns the first difference, with pattern, subject and both results, or
// the word agree. A call in which the replacement spends its 300000 steps is left out without a
// message.
TEST_F(LuaPatternsTest, AgreesWithTheLibraryOnGeneratedPatterns) {
    // ROUNDS goes in front as a local of the same chunk: 1000 rounds of short patterns, then 1000
    // / 10 = 100 of long ones, each comparing five calls.
    EXPECT_EQ(run(std::string("local ROUNDS = 1000 ") + kDifferential), "agree");
}

// The library's matcher recurses once per quantified item and overflows the C stack
// on these; here they match, in every function.
TEST_F(LuaPatternsTest, LongPatternsNeitherCrashNorRecurse) {
    run("s, p = string.rep('a', 200000), string.rep('a?', 200000)");
    EXPECT_EQ(shown("string.find(s, p)"), "1 200000");
    EXPECT_EQ(shown("#string.match(s, p)"), "200000");
    // The first round takes the whole subject and ends at 200001, the position after the last
    // byte. The second finds an empty match there, since each optional item may take nothing. The
    // gsub below counts the same two.
    EXPECT_EQ(shown("collect(string.gmatch(s, '()' .. p .. '()'))"), "'1,200001 | 200001,200001'");
    EXPECT_EQ(shown("select(2, string.gsub(s, p, 'x'))"), "2");
    // Long runs of the other items, and a long literal.
    EXPECT_EQ(shown("string.find(s .. 'b', string.rep('a-', 100000) .. 'b')"), "1 200001");
    EXPECT_EQ(shown("string.find(string.rep('(', 100000) .. string.rep(')', 100000), '%b()')"), "1 200000");
    // Compared inside Lua, so a failure prints false and not 200000 bytes. The first item takes
    // the whole subject and the others match nothing.
    EXPECT_EQ(shown("string.match(s, string.rep('[a]*', 50000) .. '$') == s"), "true");
    // The $ makes the long literal a pattern. The try at 1 fails on the x, so the match runs from
    // 2 to 200001.
    EXPECT_EQ(shown("string.find('x' .. s, s .. '$')"), "2 200001");
}

// A pattern that backtracks for ages inside one call is charged as it goes, and the
// charge's error ends it; the state goes on.
TEST_F(LuaPatternsTest, BacktrackingIsChargedUntilTheChargeStopsIt) {
    charges.limit = 2000000;
    // The subject has no b, so the match can only fail, but first the 5000 letters would be shared
    // out among the 40 items in one way after another.
    EXPECT_THAT(shown("string.find(string.rep('a', 5000), string.rep('a*', 40) .. 'b')"), HasSubstr("budget spent"));
    EXPECT_GT(charges.steps, charges.limit);
    // The charge is called in batches of at least kPatternChargeSteps, not once for each step.
    EXPECT_GE(charges.smallest, kPatternChargeSteps);
    // The total is already over the limit, so here and in the gsub below the first charge raises.
    EXPECT_THAT(shown("collect(string.gmatch(string.rep('a', 5000), string.rep('a-', 40) .. 'b'))"),
                HasSubstr("budget spent"));
    EXPECT_THAT(shown("string.gsub(string.rep('a', 5000), string.rep('a?', 40) .. 'b', '')"), HasSubstr("budget spent"));
    // Also lifts the limit, so the next line shows that the state still matches after three raised
    // errors.
    charges = Charges{};
    EXPECT_EQ(shown("string.find('abc', '(b)')"), "2 2 'b'");
}

// The steps of short calls add up from call to call, so that many small calls are
// charged like one long one.
TEST_F(LuaPatternsTest, StepsOfShortCallsAddUp) {
    // Each call takes only a few steps; for a batch to fill up, the steps left over from one call
    // have to be carried into the next.
    run("for i = 1, 5000 do string.find('abc', 'b') string.match('abc', '^a') end");
    EXPECT_GE(charges.steps, size_t(5000 * 2));
    EXPECT_GE(charges.calls, size_t(10));
    EXPECT_GE(charges.smallest, kPatternChargeSteps);
}

// A replacement function that raises, or the charge raising, in the middle of a gsub
// whose program and choices outgrew the C frame: the error reaches the caller, and
// the leak checker finds nothing left behind once the state closes.
TEST_F(LuaPatternsTest, AnErrorInTheMiddleOfAMatchLeavesNothingBehind) {
    // The subject is 20 groups of 64 a's and a b, 1300 bytes in all. A match takes one group: 64
    // of the 200 optional items take an a, the other 136 nothing, and the b is captured. The first
    // check shows the 20 matches without an error.
    run("s, p = string.rep(string.rep('a', 64) .. 'b', 20), string.rep('a?', 200) .. '(b)'");
    EXPECT_EQ(shown("select(2, string.gsub(s, p, '%1'))"), "20");
    // The tenth of the 20 replacements raises. Level 0 keeps the position out of the message, so
    // it can be compared exactly, and calls is a global so that it can be read after the pcall.
    EXPECT_EQ(run("calls = 0\n"
                  "local ok, e = pcall(string.gsub, s, p, function(b) calls = calls + 1 if calls == 10 then "
                  "error('stop here', 0) end return 'B' end)\n"
                  "return tostring(ok) .. ' ' .. e .. ' ' .. calls"),
              "false stop here 10");
    // Here the error comes from the loop body, between two rounds of the iterator, which is
    // dropped unfinished. An error value that is a table has to arrive as a table.
    EXPECT_EQ(run("local ok, e = pcall(function() for b in string.gmatch(s, p) do error({}) end end) return type(e)"),
              "table");
    // The steps of the calls above count towards this limit as well. The empty table holds no
    // replacement and so leaves each match as it is; only the charge can raise here.
    charges.limit = 5000;
    EXPECT_THAT(shown("string.gsub(s, p, {})"), HasSubstr("budget spent"));
}

// The state the game runs downloaded scripts in has them.
class SandboxedPatternsTest : public test::ScriptTest {};

// This test installs nothing itself: the state comes from the script fixture, so it fails if the
// set-up there leaves the functions out.
TEST_F(SandboxedPatternsTest, ScriptsGetTheBoundedFunctions) {
    EXPECT_EQ(eval("select(3, pcall(string.find, string.rep('a', 200000), string.rep('a?', 200000)))"), "200000");
    // A method call on a string finds its function through the string metatable, so this covers
    // that way in as well.
    EXPECT_EQ(eval("select(2, ('key=value'):match('(%w+)=(%w+)'))"), "value");
    EXPECT_EQ(eval("string.gfind == string.gmatch"), "true");
    // require has to hand out the same function as the global table, or a script could get a
    // different gsub by that road.
    EXPECT_EQ(eval("require('string').gsub == string.gsub"), "true");
}

}  // namespace
}  // namespace kestrel
