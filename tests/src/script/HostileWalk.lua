-- Walks every function the binding packages put in the scripts' reach, as a downloaded
-- script could: the class tables (their methods, and the operators, field accessors and
-- constructor calls the runtime keeps out of the scripts' reach, which they reach
-- through the objects' events), the module tables and the global functions of the
-- bindings; and meddles first with the class tables themselves. Found in the running state, so that a class
-- bound later is walked too. Run by HostileCalls_test.cpp, which gives the native
-- helpers and the names that lead out of the program's folders, and checks after each
-- target that nothing crashed and nothing outside was opened.
--
-- A target is first called with arguments of the types its errors ask for (objects of
-- the class named, from a pool of the objects calls have given so far); then each
-- argument in turn, `self` included, is replaced by every hostile value, and every
-- argument at once by each plain one. Everything is in a fixed order: sorted names,
-- pools filled in call order, no table keyed by an object walked.

local native, names = ...

local W = {}

-- Lua's own base functions; every other C function among the globals is a binding's.
local baseFunctions = {}
for name in string.gmatch("assert collectgarbage error gcinfo getfenv getmetatable ipairs load loadstring " ..
                          "next pairs pcall print rawequal rawget rawset select setfenv setmetatable tonumber " ..
                          "tostring type unpack xpcall require module newproxy", "%S+") do
    baseFunctions[name] = true
end
local libraries = {}
for name in string.gmatch("_G string table math os package coroutine io debug", "%S+") do
    libraries[name] = true
end

-- Arguments beyond what any bound function takes (a visitor's nine and `self`).
local kMaxArguments = 10
-- Positions past this many get the plain values only, and objects where an error
-- asked for one.
local kFullPositions = 4
-- Objects kept of each class: enough for a live one and the freed ones beside it.
local kPoolPerClass = 4
-- Attempts to find arguments a target's checks accept.
local kProbeSteps = 32

local function sortedKeys(t)
    local keys = {}
    for k in pairs(t) do
        if type(k) == "string" then keys[#keys + 1] = k end
    end
    table.sort(keys)
    return keys
end

-- ---- what the packages bound --------------------------------------------------------

local targets = {}
local classes = {}      -- {table, path, type}, in walk order
local classByType = {}  -- native type name -> class table
local seen = {}

-- A C function without upvalues found in many tables (the runtime's event functions
-- sit in every class table) is one function: walked once, where first found.
local walkedFunctions = {}

local function addTarget(path, fn, extra)
    local key = native.functionKey(fn)
    if key then
        if walkedFunctions[key] then return end
        walkedFunctions[key] = true
    end
    local target = extra or {}
    target.path, target.fn, target.index = path, fn, #targets + 1
    targets[#targets + 1] = target
end

local function isClass(t)
    local name = native.className(t)
    return name ~= nil and string.sub(name, 1, 6) ~= "tolua_", name
end

-- The C functions of a table, and those of the accessor tables in it.
local function addFunctions(t, path)
    for _, key in ipairs(sortedKeys(t)) do
        local v = rawget(t, key)
        if type(v) == "function" and native.isCFunction(v) then
            addTarget(path .. "." .. key, v)
        end
    end
end

-- The runtime's entries kept for a class (out of the scripts' reach; a script reaches
-- them through the events of the objects): the accessors of its variables, its
-- operators, its constructor call. Never its collector, which only the finaliser calls.
local function addAccessors(t, path, owner)
    local entries = native.runtimeEntries(t) or {}
    for _, key in ipairs(sortedKeys(entries)) do
        local v = entries[key]
        if type(v) == "function" and native.isCFunction(v) and key ~= ".collector" then
            addTarget(path .. "." .. key, v)
        end
    end
    for _, which in ipairs({".get", ".set"}) do
        local accessors = entries[which]
        if type(accessors) == "table" then
            for _, field in ipairs(sortedKeys(accessors)) do
                local v = rawget(accessors, field)
                if type(v) == "function" and native.isCFunction(v) then
                    addTarget(path .. "." .. field .. " (" .. which .. ")", v, {field = field, owner = owner})
                elseif type(v) == "table" then
                    -- An array field: the table that stands for it has these accessors.
                    for _, key in ipairs(sortedKeys(v)) do
                        local f = rawget(v, key)
                        if type(f) == "function" and native.isCFunction(f) then
                            addTarget(path .. "." .. field .. "[] " .. key, f, {arrayField = field, owner = owner})
                        end
                    end
                end
            end
        end
    end
end

local visitModule

local function visitMetatable(t)
    local mt = getmetatable(t)
    if type(mt) ~= "table" or seen[mt] then return end
    local class, name = isClass(mt)
    if class then return end
    seen[mt] = true
    addFunctions(mt, "<" .. (name or "metatable") .. ">")
    addAccessors(mt, "<" .. (name or "metatable") .. ">", nil)
end

local function visitClass(t, path)
    if seen[t] then return end
    seen[t] = true
    local _, name = isClass(t)
    classes[#classes + 1] = {table = t, path = path, type = name}
    classByType[name] = t
    addFunctions(t, path)
    local new, delete = rawget(t, "new"), rawget(t, "delete")
    if type(new) == "function" and type(delete) == "function" then
        for _, target in ipairs(targets) do
            if target.fn == new then target.makes = delete end
        end
    end
    addAccessors(t, path, t)
    for _, key in ipairs(sortedKeys(t)) do
        local v = rawget(t, key)
        if type(v) == "table" and isClass(v) then visitClass(v, path .. "." .. key) end
    end
    visitMetatable(t)
end

-- A table of a package: one holding a class table or a C function.
local function isModule(t)
    for _, key in ipairs(sortedKeys(t)) do
        local v = rawget(t, key)
        if type(v) == "table" and isClass(v) then return true end
        if type(v) == "function" and native.isCFunction(v) then return true end
    end
    return false
end

visitModule = function(t, path, depth)
    if seen[t] then return end
    seen[t] = true
    addFunctions(t, path)
    local mt = getmetatable(t)
    if type(mt) == "table" and not seen[mt] then
        seen[mt] = true
        addAccessors(mt, path, nil)
    end
    for _, key in ipairs(sortedKeys(t)) do
        local v = rawget(t, key)
        if type(v) == "table" then
            if isClass(v) then
                visitClass(v, path .. "." .. key)
            elseif depth < 3 and isModule(v) then
                visitModule(v, path .. "." .. key, depth + 1)
            end
        end
    end
end

function W.enumerate()
    local globals = _G
    for _, key in ipairs(sortedKeys(globals)) do
        local v = rawget(globals, key)
        if type(v) == "table" and not libraries[key] then
            if isClass(v) then
                visitClass(v, key)
            elseif isModule(v) then
                visitModule(v, key, 1)
            end
        elseif type(v) == "function" and native.isCFunction(v) and not baseFunctions[key] then
            addTarget(key, v)
        end
    end
    local paths = {}
    for i, target in ipairs(targets) do paths[i] = target.path end
    return paths
end

-- ---- the pool of objects calls gave -----------------------------------------------------

local pool = {}       -- {value, type} in the order first seen
local pooled = {}     -- membership only, never walked
local perType = {}    -- type -> its pooled objects

local derives

-- Whether objects of the class are left out of the pool (a known fault).
local function unpooled(ty)
    for _, name in ipairs(names.unpooled) do
        if derives(ty, name) then return true end
    end
    return false
end

local function remember(v)
    if type(v) ~= "userdata" or pooled[v] then return end
    local ok, ty = pcall(tolua.type, v)
    if not ok or type(ty) ~= "string" or not classByType[ty] or unpooled(ty) then return end
    -- Freed ones stay (they are hostile values) but leave room for live ones.
    local kept = perType[ty] or {}
    perType[ty] = kept
    local live = 0
    for _, other in ipairs(kept) do
        if native.isLive(other) then live = live + 1 end
    end
    if live >= kPoolPerClass then return end
    kept[#kept + 1] = v
    pooled[v] = true
    pool[#pool + 1] = {value = v, type = ty}
end

local function rememberAll(...)
    for i = 1, select("#", ...) do remember((select(i, ...))) end
end

-- What a target's `new` made is the walk's to delete, as a script should: the pool
-- keeps a few (deleted when the walk ends), the rest goes at once.
local function deleteMade(target, ...)
    if not target.makes then return end
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        if type(v) == "userdata" and not pooled[v] then pcall(target.makes, v) end
    end
end

-- Whether objects of class `have` pass where `want` is asked for.
derives = function(have, want)
    local plain = string.gsub(want, "^const ", "")
    local t = classByType[have]
    for _ = 1, 64 do
        if type(t) ~= "table" then return false end
        local name = native.className(t)
        if name == want or name == plain then return true end
        t = getmetatable(t)
    end
    return false
end

-- What may stand where an error asked for `want`: its class table (a static call), then
-- the live pooled objects of it or a class derived from it.
local function candidates(want)
    local list = {}
    local plain = string.gsub(want, "^const ", "")
    if classByType[plain] then list[#list + 1] = classByType[plain] end
    for _, entry in ipairs(pool) do
        if native.isLive(entry.value) and derives(entry.type, want) then list[#list + 1] = entry.value end
    end
    return list
end

-- ---- the hostile values ---------------------------------------------------------------

local plainValues = {}  -- {value, text, kind}
local fullValues = {}

local function value(list, v, text, kind)
    list[#list + 1] = {value = v, text = text, kind = kind or "plain"}
end

local function plain(v, text, kind)
    value(plainValues, v, text, kind)
end

plain(nil, "nil")
plain(false, "false")
plain(true, "true")
plain(0, "0")
plain(-1, "-1")
plain(0.5, "0.5")
plain(-0.5, "-0.5")
plain(7.999, "7.999")
plain(255, "255")
plain(65536, "65536")
plain(1e9, "1e9")
plain(-1e9, "-1e9")
plain(2 ^ 31 - 1, "2^31-1")
plain(2 ^ 31, "2^31")
plain(-2 ^ 31, "-2^31")
plain(-2 ^ 31 - 1, "-2^31-1")
plain(2 ^ 32, "2^32")
plain(2 ^ 53, "2^53")
plain(-2 ^ 63, "-2^63")
plain(1e300, "1e300")
plain(-1e300, "-1e300")
plain(1e-300, "1e-300")
plain(math.huge, "inf")
plain(-math.huge, "-inf")
plain(0 / 0, "nan")
plain("", "''")
plain("0", "'0'")
plain("-1", "'-1'")
plain("nan", "'nan'")
plain("x", "'x'")
plain(string.rep("A", 65536), "a 64 KiB text")
plain(string.rep("%s%n", 64), "'%s%n' x 64")
plain("a\0b", "'a\\0b'")
plain("\255\254\0\1", "bytes that are no UTF-8")
plain("Hostile.noSuchFunction", "an unknown dotted name")
plain("error", "'error'")
plain("collectgarbage", "'collectgarbage'")
plain(".", "'.'")
plain("..", "'..'")
plain("/", "'/'")
for _, name in ipairs(names.climbing) do plain(name, "'" .. name .. "'", "climbing") end
for _, name in ipairs(names.absolute) do plain(name, "'" .. name .. "'", "absolute") end
for _, name in ipairs(names.linked) do plain(name, "'" .. name .. "'", "link") end
plain({}, "{}")
plain({1, 2, 3}, "{1, 2, 3}")
plain(setmetatable({}, {__index = function() error("hostile index") end}), "a table whose reads raise")
plain(function() error("hostile function") end, "a function that raises")
plain(coroutine.create(function() end), "a coroutine")
plain(native.lightUserdata(), "a light userdata")
if newproxy then plain(newproxy(true), "an empty userdata") end

-- The plain values, every class table, and of every class a live and a freed object.
local function buildFullValues()
    for i, v in ipairs(plainValues) do fullValues[i] = v end
    for _, class in ipairs(classes) do value(fullValues, class.table, "the class table " .. class.path) end
    local live, dead = {}, {}
    for _, entry in ipairs(pool) do
        if native.isLive(entry.value) then
            if not live[entry.type] then
                live[entry.type] = true
                value(fullValues, entry.value, "a live " .. entry.type)
            end
        elseif not dead[entry.type] then
            dead[entry.type] = true
            value(fullValues, entry.value, "a freed " .. entry.type, "freed")
        end
    end
end

-- ---- objects a script can come by ---------------------------------------------------------

-- What the scripts hold in their own tables (the screens hand themselves to them).
local function rememberHeld(t, depth, visited)
    if visited[t] or depth > 4 then return end
    visited[t] = true
    for _, key in ipairs(sortedKeys(t)) do
        local v = rawget(t, key)
        if type(v) == "userdata" then
            remember(v)
        elseif type(v) == "table" and not isClass(v) then
            rememberHeld(v, depth + 1, visited)
        end
    end
    for _, v in ipairs(t) do
        if type(v) == "userdata" then remember(v) end
    end
end

-- One of each kind of object a script can make or look up, the way a script would.
local recipes = {
    function()
        local scene = kestrel.Kestrel:sceneMgr()
        remember(scene:rootNode())
        for kind = 0, 7 do
            local holder = scene:createNode2D("hostile " .. kind, kind)
            remember(holder)
            local node = holder:get()
            remember(node)
            for _, cast in ipairs({"toSprite", "toImage", "toStaticText", "toStreak", "toTransform"}) do
                remember(kestrel[cast](node))
            end
        end
    end,
    function() remember(kestrel.StreakNode:new()) end,
    function()
        local holder = kestrel.Kestrel:sceneMgr():createNode2D("hostile colour", 0)
        remember(holder)
        remember(kestrel.Animator:createColorAnimator(holder:get()))
    end,
    function()
        local holder = kestrel.Kestrel:sceneMgr():createNode2D("hostile shader", 0)
        remember(holder)
        remember(kestrel.Animator:createShaderChangedAnimator(holder:get()))
    end,
    function()
        local holder = kestrel.Kestrel:sceneMgr():createNode2D("hostile units", 0)
        remember(holder)
        local node = holder:get()
        for kind = 1, 4 do
            local unit = node:addTransformUnit(kind)
            remember(unit)
            remember(unit:get())
        end
        remember(kestrel.toTransform(node))
    end,
    function() remember(cppEffectMan:newEffect("datafiles/effect/sample.eft")) end,
    function()
        kestrel.Accreditation:registerAccreditation(7, "hostile", "1", "user", "token")
        remember(kestrel.Accreditation:accreditation(7))
    end,
    function() remember(network:createHTTPRequestLua("Hostile.noSuchFunction", "http://127.0.0.1:1/", "hostile", 0)) end,
    function() remember(kestrel.NotificationCenter:get()) end,
    function() remember(MD5:new_local()) end,
    function() remember(kestrel.HashString:new_local("hostile")) end,
    function() remember(kestrel.WebView:new_local()) end,
    function()
        for status = 0, 12 do
            for id in string.gmatch(world:buildingByState(status), '"gsd":(%d+)') do
                local object = world:buildingById(tonumber(id))
                remember(object)
                pcall(function()
                    remember(object:node())
                    remember(object:bodyNode())
                    remember(world:taskCenter():taskDisplayer(object))
                    remember(object:database())
                    remember(object:database():constValue(1, 1))
                end)
            end
        end
    end,
    function() remember(vector_GameObject__:new_local()) end,
}

-- Of every class a script can make and delete, one made and deleted; the engine's own
-- ways of freeing what a script holds follow (a node whose last holder goes).
local function freeOnPurpose()
    for _, class in ipairs(classes) do
        local new, delete = rawget(class.table, "new"), rawget(class.table, "delete")
        if new and delete then
            local ok, object = pcall(new, class.table)
            if ok and type(object) == "userdata" then
                remember(object)
                pcall(delete, object)
            end
        end
    end
    pcall(function()
        local holder = kestrel.Kestrel:sceneMgr():createNode2D("hostile freed", 0)
        local node = holder:get()
        remember(node)
        holder:delete()
    end)
end

-- ---- the walk -----------------------------------------------------------------------------

local function probe(target)
    local args, count, settled = {}, 0, false
    local asked, tried = {}, {}
    if target.arrayField then
        -- The table standing for an array field of a live object.
        for _, entry in ipairs(pool) do
            if native.isLive(entry.value) and derives(entry.type, native.className(target.owner)) then
                local ok, proxy = pcall(function() return entry.value[target.arrayField] end)
                if ok then args[1], count = proxy, 1 end
                break
            end
        end
    end
    for step = 1, kProbeSteps do
        native.trace(target.index, 0, -step)
        local result = {pcall(target.fn, unpack(args, 1, count))}
        if result[1] then
            rememberAll(unpack(result, 2, table.maxn(result)))
            deleteMade(target, unpack(result, 2, table.maxn(result)))
            settled = true
            break
        end
        local position, want = string.match(tostring(result[2]), "argument #(%d+) is '.-'; '(.-)' expected")
        position = tonumber(position)
        -- Any other error is the function's own: its arguments passed the checks.
        settled = position == nil
        if not position or position > kMaxArguments then break end
        if want ~= "[an object that still exists]" then asked[position] = want end
        if not asked[position] then break end
        local list = candidates(asked[position])
        local next = (tried[position] or 0) + 1
        if next > #list then break end
        tried[position] = next
        args[position] = list[next]
        if position > count then count = position end
    end
    if settled then
        -- Plain arguments of a few small values too, which give more objects than nil's
        -- zero or empty text.
        local n = math.max(count, 3)
        for _, fill in ipairs({1, 2, 3}) do
            local filled = {}
            for p = 1, n do
                if args[p] == nil then filled[p] = fill else filled[p] = args[p] end
            end
            native.trace(target.index, 0, -kProbeSteps - fill)
            local result = {pcall(target.fn, unpack(filled, 1, n))}
            if result[1] then
                rememberAll(unpack(result, 2, table.maxn(result)))
                deleteMade(target, unpack(result, 2, table.maxn(result)))
            end
        end
    end
    target.args, target.count, target.objects = args, count, asked
    return settled
end

-- Live objects again for the next round: calls may have freed what the pool held (a
-- world loaded anew frees every building).
function W.refresh()
    for _, recipe in ipairs(recipes) do pcall(recipe) end
    -- A world left without buildings gets a few through the map builder, as the
    -- sample's home base is built.
    for _, object in ipairs(perType["GameObject"] or {}) do
        if native.isLive(object) then return end
    end
    pcall(function()
        cppmapSeralizer:beginSeralize(MANKIND)
        for i, name in ipairs({"TownHall", "Tower", "Mine", "WorkerHut", "PracticeField", "DefenseFacility"}) do
            remember(cppmapSeralizer:newBuilding(MANKIND, kestrel.HashString(name):u_id(), 0, 1, 6 * i, 20, false))
        end
        cppmapSeralizer:endSeralize()
    end)
end

function W.seed()
    local visited = {}
    for _, class in ipairs(classes) do visited[class.table] = true end
    for name in pairs(libraries) do
        if name ~= "_G" then visited[rawget(_G, name) or visited] = true end
    end
    rememberHeld(_G, 0, visited)
    for _, recipe in ipairs(recipes) do pcall(recipe) end
    freeOnPurpose()
end

-- The probe of one target: a well-typed call, whose results join the pool. False when
-- no object in the pool passed its checks yet (a later round may have one).
function W.probe(index)
    return probe(targets[index])
end

function W.buildValues()
    buildFullValues()
    local texts = {}
    for i, v in ipairs(fullValues) do texts[i] = v.text end
    return texts
end

-- Every hostile call of one target, without the values of kind `skippedKind` (a known
-- fault's). Returns the number of calls.
function W.hostile(index, skippedKind)
    local target = targets[index]
    local base, count = target.args or {}, target.count or 0
    local calls = 0
    local function call(args, n, position, valueIndex)
        native.trace(index, position, valueIndex)
        calls = calls + 1
        local result = {pcall(target.fn, unpack(args, 1, n))}
        if result[1] then
            rememberAll(unpack(result, 2, table.maxn(result)))
            deleteMade(target, unpack(result, 2, table.maxn(result)))
        end
    end
    call({}, 0, 0, 0)
    for position = 1, kMaxArguments do
        local values = (position <= kFullPositions or target.objects[position]) and fullValues or plainValues
        local n = math.max(count, position)
        for i, v in ipairs(values) do
            if v.kind ~= skippedKind then
                local args = {}
                for p = 1, n do args[p] = base[p] end
                args[position] = v.value
                call(args, n, position, i)
            end
        end
    end
    for i, v in ipairs(plainValues) do
        if v.kind ~= skippedKind then
            local args = {}
            for p = 1, kMaxArguments do args[p] = v.value end
            call(args, kMaxArguments, -1, i)
        end
    end
    return calls
end

-- What a script can do to the class tables themselves, with the runtime's keys: read
-- them, remove them, put others there (a value of another class's, a function of the
-- script's, a text), ask for their metatables and try to replace them, as for the
-- metatables getmetatable gives of the tables and of the pooled objects; then collect.
-- None of it may reach what frees or reads native memory.
local kRuntimeKeys = {".get", ".set", ".geti", ".seti", ".call", ".collector", ".add", ".sub", ".mul", ".div",
                      ".eq", ".lt", ".le", "__index", "__newindex", "__call", "__gc", "__add", "__sub", "__mul",
                      "__div", "__eq", "__lt", "__le", "__metatable", "__mode", "tolua_ubox"}

function W.meddle()
    local tables, listed = {}, {}
    local function list(t)
        if type(t) == "table" and not listed[t] then
            listed[t] = true
            tables[#tables + 1] = t
        end
    end
    for _, class in ipairs(classes) do
        list(class.table)
        list(getmetatable(class.table))
    end
    for _, entry in ipairs(pool) do
        list(getmetatable(entry.value))
        local ok, proxy = pcall(function() for _, f in ipairs({"m"}) do return entry.value[f] end end)
        if ok and type(proxy) == "table" then list(getmetatable(proxy)) end
    end
    local seenValues = {}
    for _, t in ipairs(tables) do
        for _, key in ipairs(kRuntimeKeys) do
            local v = rawget(t, key)
            if v ~= nil then seenValues[#seenValues + 1] = v end
        end
    end
    local planted = {print, function() error("meddled") end, function() return 1 end, "text", 7, {}}
    for _, v in ipairs(seenValues) do planted[#planted + 1] = v end
    for round, t in ipairs(tables) do
        for i, key in ipairs(kRuntimeKeys) do
            pcall(rawset, t, key, nil)
            pcall(rawset, t, key, planted[(round + i) % #planted + 1])
        end
        pcall(setmetatable, t, {})
        pcall(setmetatable, t, nil)
        pcall(setmetatable, t, getmetatable(t))
    end
    collectgarbage("collect")
    collectgarbage("collect")
    -- The objects go on working through it all.
    for _, entry in ipairs(pool) do
        if native.isLive(entry.value) then pcall(function() return entry.value.noSuchMember end) end
    end
    return #tables
end

-- The end of the walk: every pooled object goes through `delete`, which frees what the
-- scripts made and refuses what native code owns.
function W.finish()
    for _, entry in ipairs(pool) do
        local class = classByType[entry.type]
        local delete = class and rawget(class, "delete")
        if type(delete) == "function" and native.isLive(entry.value) then pcall(delete, entry.value) end
    end
end

return W
