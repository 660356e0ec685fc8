-- The sample home base, as the server would describe it: each building's record, level
-- and cell, rebuilt through the map builder. The game keeps the base in the sample
-- state (world/state.lua): what the player built, moved and upgraded comes back on the
-- next start.

local map = cppmapSeralizer

local function key(name)
    return kestrel.HashString(name):u_id()
end

local layout = {
    { "TownHall", 2, 20, 20 },
    { "Tower", 1, 14, 23 },
    { "Tower", 0, 26, 16 },
    { "Mine", 1, 15, 14 },
    { "ShipYard", 0, 27, 26 },
    { "WorkerHut", 0, 11, 28 },
    { "PracticeField", 1, 10, 20 },
    { "MagicAssociation", 0, 31, 20 },
    { "Laboratory", 0, 20, 31 },
    { "DefenseFacility", 1, 20, 10 },
}
-- A wall along the town hall's north-west side.
for x = 16, 24 do
    layout[#layout + 1] = { "Wall", 2, x, 17 }
end
-- The game's base has an army camp, where the troops trained stand, and a second
-- worker hut: its builder is free while the first one upgrades the town hall.
if SampleState then
    layout[#layout + 1] = { "MilitaryCamp", 0, 30, 11 }
    layout[#layout + 1] = { "WorkerHut", 0, 8, 28 }
end

-- The buildings of this run, in the order of the base, each with its entry of the
-- state; and the same by object id.
HomeBase = { list = {}, byId = {}, entries = {} }

-- The camp of the account that loads it; the base scenes load it on its own, as mankind.
local race = Account and Account.current or MANKIND

local state = SampleState and SampleState.get()
if state and (#state.buildings == 0 or (state.camp ~= nil and state.camp ~= race)) then
    state.buildings = {}
    for _, b in ipairs(layout) do
        state.buildings[#state.buildings + 1] = { name = b[1], level = b[2], x = b[3], y = b[4] }
    end
end
if state then state.camp = race end

local entries = {}
if state then
    entries = state.buildings
else
    for _, b in ipairs(layout) do
        entries[#entries + 1] = { name = b[1], level = b[2], x = b[3], y = b[4] }
    end
end
HomeBase.entries = entries

local function hold(building, entry)
    local held = { object = building, entry = entry }
    HomeBase.list[#HomeBase.list + 1] = held
    HomeBase.byId[building:ID()] = held
end

map:beginSeralize(race)
for _, entry in ipairs(entries) do
    local building = map:newBuilding(race, key(entry.name), 0, entry.level, entry.x, entry.y, false)
    if building ~= nil then hold(building, entry) end
end
map:endSeralize()

-- The buildings of a record, in the order of the base.
function HomeBase.ofType(name)
    local found = {}
    for _, held in ipairs(HomeBase.list) do
        if held.entry.name == name then found[#found + 1] = held.object end
    end
    return found
end

-- A building placed by the player: kept in the state from now on.
function HomeBase.add(building, name, level)
    local at = building:position()
    local entry = { name = name, level = level, x = at:getX(), y = at:getY() }
    entries[#entries + 1] = entry
    hold(building, entry)
    return entry
end

-- A building gone again (its build cancelled).
function HomeBase.remove(building)
    local held = HomeBase.byId[building:ID()]
    if held == nil then return end
    HomeBase.byId[building:ID()] = nil
    for i, h in ipairs(HomeBase.list) do
        if h == held then table.remove(HomeBase.list, i) break end
    end
    for i, entry in ipairs(entries) do
        if entry == held.entry then table.remove(entries, i) break end
    end
end

function HomeBase.entryOf(building)
    local held = building and HomeBase.byId[building:ID()]
    return held and held.entry
end

-- The base is left: an opponent's base (or a replayed battle's) is built in its place
-- and the objects of this one are gone. Until the base is built again (this file is
-- loaded anew then), the tasks, mines and training go on with the state's entries
-- alone and touch no building.
function HomeBase.leave()
    HomeBase.away = true
end

function HomeBase.isAway()
    return HomeBase.away == true
end

LuaEntry = LuaEntry or {}

-- A building dragged to another cell of the home map.
function LuaEntry.mapMoved(recordId, objectId, x, y)
    local held = HomeBase.byId[objectId]
    if held == nil then return end
    held.entry.x, held.entry.y = x, y
    if SampleState then SampleState.save() end
end
