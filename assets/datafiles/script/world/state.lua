-- The sample player's base as the server would keep it between two starts, saved as
-- JSON in the writable folder: the buildings (record name, level, cell and the build
-- task running on each), the resources, the mines' filling, the army, the trophies,
-- the shield, the attack announced (with its arrival) and the last one fought, the
-- defences fought, and the battle log's entries collected.
-- A file that does not read whole as such a state is ignored: the sample base starts
-- as new, and nothing of the refused file is taken.

local cjson = require "cjson"

SampleState = SampleState or { file = "base.json", data = nil, collectors = {} }

local MAP_SIZE = 40

local function isCount(n)
    return type(n) == "number" and n >= 0 and n == math.floor(n) and n < 2 ^ 31
end

local function isName(s)
    return type(s) == "string" and #s > 0 and #s <= 64 and s:match("^[%w_]+$") ~= nil
end

local function validBuilding(b)
    if type(b) ~= "table" or not isName(b.name) or not isCount(b.level) then return false end
    if not isCount(b.x) or not isCount(b.y) or b.x >= MAP_SIZE or b.y >= MAP_SIZE then return false end
    if b.task ~= nil then
        local t = b.task
        if type(t) ~= "table" or (t.kind ~= 1 and t.kind ~= 4) then return false end
        if not isCount(t.total) or type(t.left) ~= "number" or t.left < 0 or t.left > t.total then return false end
    end
    return b.stored == nil or isCount(b.stored)
end

local function isNumber(n)
    return type(n) == "number" and n == n and n > -2 ^ 53 and n < 2 ^ 53
end

-- A list of at most `most` entries, each one passing the check.
local function validList(list, check, most)
    if type(list) ~= "table" or #list > most then return false end
    for _, entry in ipairs(list) do
        if not check(entry) then return false end
    end
    return true
end

-- A defence fought (live or without the player): the raider, when, what it took and
-- its result, and its video when one was kept.
local function validDefence(d)
    return type(d) == "table" and type(d.name) == "string" and #d.name <= 64 and isNumber(d.time)
        and isCount(d.crystal) and isCount(d.magicspring) and isNumber(d.rings) and isCount(d.stars)
        and d.stars <= 3 and isCount(d.percent) and d.percent <= 100
        and (d.video == nil or (type(d.video) == "string" and d.video:match("^%d+%.video$") ~= nil))
        and (d.collected == nil or type(d.collected) == "boolean") and (d.told == nil or type(d.told) == "boolean")
        and (d.id == nil or isCount(d.id))
end

-- The attack announced and not yet fought: its id and its arrival (wall-clock seconds).
local function validAttack(a)
    return type(a) == "table" and isCount(a.id) and isNumber(a.arrives)
end

local function validTroop(t)
    return type(t) == "table" and isName(t[1]) and isCount(t[2]) and isCount(t[3])
end

-- The whole file is checked before any of it is used.
function SampleState.valid(saved)
    if type(saved) ~= "table" or saved.version ~= 1 then return false end
    if saved.camp ~= nil and not isCount(saved.camp) then return false end
    if type(saved.resources) ~= "table" then return false end
    for _, name in ipairs({ "crystal", "magicspring", "gems" }) do
        if not isCount(saved.resources[name]) then return false end
    end
    if type(saved.buildings) ~= "table" or #saved.buildings == 0 then return false end
    for _, b in ipairs(saved.buildings) do
        if not validBuilding(b) then return false end
    end
    if type(saved.trained) ~= "table" then return false end
    for _, t in ipairs(saved.trained) do
        if not validTroop(t) then return false end
    end
    -- The announced attack that was fought, by its id.
    if saved.defended ~= nil and not isCount(saved.defended) then return false end
    if saved.attack ~= nil and not validAttack(saved.attack) then return false end
    if saved.rings ~= nil and not isCount(saved.rings) then return false end
    if saved.wins ~= nil and not isCount(saved.wins) then return false end
    -- The shield's end and each shield offer's end of cooldown (wall-clock seconds).
    if saved.shield ~= nil and type(saved.shield) ~= "number" then return false end
    if saved.shieldOffers ~= nil and not validList(saved.shieldOffers, isNumber, 8) then return false end
    if saved.defences ~= nil and not validList(saved.defences, validDefence, 64) then return false end
    if saved.collected ~= nil and not validList(saved.collected, isCount, 64) then return false end
    -- The spells made: name, level, count.
    if saved.spells ~= nil and not validList(saved.spells, validTroop, 16) then return false end
    return saved.savedAt == nil or type(saved.savedAt) == "number"
end

-- The saved state, or nil for a new base (no file, or one refused). Read once a run.
function SampleState.load()
    if SampleState.loaded then return SampleState.data end
    SampleState.loaded = true
    SampleState.data = nil
    if fileSystem == nil or not fileSystem:exists(SampleState.file) then return nil end
    local ok, saved = pcall(cjson.decode, fileSystem:readString(SampleState.file))
    if ok and SampleState.valid(saved) then SampleState.data = saved end
    return SampleState.data
end

-- The state of this run, made new from the sample's defaults when nothing was saved.
function SampleState.get()
    local data = SampleState.load()
    if data == nil then
        data = { version = 1, resources = {}, buildings = {}, trained = {} }
        SampleState.data = data
    end
    return data
end

-- Seconds of the wall clock since the state was saved: the tasks and mines went on
-- meanwhile. 0 for a new state or a clock that went back.
function SampleState.secondsAway()
    local data = SampleState.data
    if data == nil or data.savedAt == nil then return 0 end
    return math.max(0, os.time() - data.savedAt)
end

-- What a part of the base writes into the state before it is saved (the time left of
-- the tasks, the mines' filling).
function SampleState.onSave(collector)
    SampleState.collectors[#SampleState.collectors + 1] = collector
end

function SampleState.save()
    if SampleState.data == nil or fileSystem == nil then return end
    for _, collector in ipairs(SampleState.collectors) do collector(SampleState.data) end
    SampleState.data.savedAt = os.time()
    fileSystem:writeString(SampleState.file, cjson.encode(SampleState.data))
end
