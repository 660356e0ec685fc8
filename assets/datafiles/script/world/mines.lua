-- The mines: each fills at its record's rate an hour up to its store, and the bar's
-- collect button moves what it holds into the player's crystal, as far as the stores
-- have room. The game keeps each mine's filling in the sample state (world/state.lua),
-- and the mines go on filling while the player is away.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local CRYSTAL = key("crystal")
-- What a mine of the sample holds at the first start.
local FIRST_FILLING = 120

Mines = { list = {} }

local function intOf(building, column)
    local record = building:database()
    local value = record and record:constValue(key(column), building:level())
    return value and value:valid() and value:asInt() or 0
end

local function show(mine)
    mine.building:updateResouceStored(CRYSTAL, math.floor(mine.stored), true)
end

-- Away from the base the mine fills as it did when last seen there: its building is
-- gone meanwhile.
local function fill(mine, seconds)
    if not (HomeBase and HomeBase.isAway and HomeBase.isAway()) then
        local building = mine.building
        mine.idle = building:getStatus() == STATUS_BUILDING
        mine.cap = intOf(building, "MaxStoredCrystal")
        mine.perHour = intOf(building, "ProducePerHour")
    end
    if mine.idle or mine.cap == nil then return end
    mine.stored = math.min(mine.cap, mine.stored + mine.perHour * seconds / 3600)
end

local function watch(building, entry)
    local mine = { building = building, entry = entry, stored = entry and entry.stored or FIRST_FILLING }
    Mines.list[#Mines.list + 1] = mine
    return mine
end

local function mineOf(building)
    for _, mine in ipairs(Mines.list) do
        if mine.building:ID() == building:ID() then return mine end
    end
    -- A mine the player built meanwhile starts empty.
    if building:getTypeName() ~= "Mine" then return nil end
    local mine = watch(building, HomeBase and HomeBase.entryOf(building))
    mine.stored = 0
    return mine
end

-- A mine the player built starts filling, empty.
function Mines.add(building)
    if building:getTypeName() == "Mine" then mineOf(building) end
end

-- The task clock's share.
function TaskCenter.tickMines(milliseconds)
    for _, mine in ipairs(Mines.list) do fill(mine, milliseconds / 1000) end
end

-- What the mine held and went into the stores; 0 when it held nothing or the stores
-- are full (the player is told).
function TaskCenter.collect(building, flag)
    local mine = building and mineOf(building)
    if mine == nil then return 0 end
    local whole = math.floor(mine.stored)
    if whole <= 0 then return 0 end
    local added = ResouceMgr.earn(CRYSTAL, whole)
    if added <= 0 then
        if tips then tips:addTips(kestrel.Kestrel:text(key("TID_STORE_LACK")), true) end
        return 0
    end
    mine.stored = mine.stored - added
    show(mine)
    if SampleState then SampleState.save() end
    return added
end

if SampleState then
    SampleState.onSave(function(data)
        for _, mine in ipairs(Mines.list) do
            if mine.entry then mine.entry.stored = math.floor(mine.stored) end
        end
    end)
end

local away = SampleState and SampleState.secondsAway() or 0
for _, building in ipairs(HomeBase and HomeBase.ofType("Mine") or {}) do
    local mine = watch(building, HomeBase.entryOf(building))
    fill(mine, away)
    show(mine)
end
