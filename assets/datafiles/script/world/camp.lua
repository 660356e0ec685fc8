-- The army, as the server keeps it: the troops ready for battle, by record name and
-- level. It is what the army camp holds (its count against the camps' room), what
-- stands in the camp, and what the battle preparation's troop strip offers. A troop
-- trained joins it; the troops the air ships drop in an attack leave it as the
-- attack is launched, and those that never left the camp stand in it again when the
-- player comes home. The game keeps it in the sample state (world/state.lua, as
-- "trained"), so the army is there at the next start. A new base starts with the
-- sample's army.

local function key(name)
    return kestrel.HashString(name):u_id()
end

-- Name, level (from 0) and count of the sample's army at the first start.
local FIRST_ARMY = { { "Infantry", 1, 12 }, { "Archers", 0, 8 }, { "Griffin", 0, 2 } }
-- The most of one kind that stand in the camp (the rest is in the army all the same).
local MOST_STANDING = 40

TroopMgr = TroopMgr or {}

local function isNew(state)
    return state == nil or state.armyKept ~= true
end

local state = SampleState and SampleState.get()
local army = {}
if state then
    if isNew(state) then
        -- A base from before the army was kept whole: the troops it trained join the
        -- sample's army.
        for _, t in ipairs(FIRST_ARMY) do army[#army + 1] = { t[1], t[2], t[3] } end
        for _, t in ipairs(state.trained or {}) do
            local joined = false
            for _, a in ipairs(army) do
                if a[1] == t[1] and a[2] == t[2] then
                    a[3] = a[3] + t[3]
                    joined = true
                end
            end
            if not joined then army[#army + 1] = { t[1], t[2], t[3] } end
        end
        state.trained = army
        state.armyKept = true
    else
        army = state.trained
    end
end

local function save()
    if SampleState then SampleState.save() end
end

local function record(id)
    local data = world and world:dateCenter()
    return data and data:data(id)
end

local function nameOf(id)
    local r = record(id)
    local name = r and r:constValue(key("Name"), 0)
    return name and name:valid() and name:asString() or nil
end

-- The room a troop of the record takes in the camps: its record's housing space.
local function roomOf(name)
    local r = record(key(name))
    local space = r and r:constValue(key("HousingSpace"), 0)
    if space and space:valid() and space:asInt() > 0 then return space:asInt() end
    return TroopMgr.roomOf and TroopMgr.roomOf(key(name)) or 1
end

-- The room the army takes in the camps.
function TroopMgr.numArmy()
    local n = 0
    for _, t in ipairs(army) do n = n + roomOf(t[1]) * t[3] end
    return n
end

-- The army for the troop strip, the army camp's window and the chat's donations.
function TroopMgr.visitSoldier(visitor)
    if visitor == nil then return end
    for _, t in ipairs(army) do
        if t[3] > 0 then visitor:onReceiveSoldier(key(t[1]), t[2], t[3]) end
    end
end

local function theCamp()
    local camps = HomeBase and HomeBase.ofType("MilitaryCamp") or {}
    return camps[1]
end

-- A troop of the record stands in the camp, on the next of its cells (four by four,
-- then round again).
local standing = 0
local function stand(id, level)
    local camp, r = theCamp(), record(id)
    if camp == nil or r == nil or client == nil then return end
    if HomeBase and HomeBase.isAway and HomeBase.isAway() then return end
    local troop = client:buildSoliderToCompsite(nil, camp, r, level, false, false)
    if troop == nil then return end
    local at = camp:position()
    local spot = Coord:new()
    spot:set(at:getX() - 2 + standing % 4, at:getY() - 2 + math.floor(standing / 4) % 4)
    troop:setPositon(spot:toScene(), true)
    spot:delete()
    standing = standing + 1
end

local function join(name, level, count)
    for _, t in ipairs(army) do
        if t[1] == name and t[2] == level then
            t[3] = t[3] + count
            return
        end
    end
    army[#army + 1] = { name, level, count }
end

-- One troop trained: it joins the army, takes its room in the camps, stands in the
-- camp, and is kept.
function TroopMgr.addTrained(id, level, room)
    local name = nameOf(id)
    if name == nil then return end
    join(name, level, 1)
    stand(id, level)
    if DailyTask and DailyTask.count then DailyTask.count("trained", 1) end
    save()
end

-- The troops an attack's air ships carried off (the route controller reports them
-- when the attack is launched): they leave the army.
function TroopMgr.costSoldier(id, level, count)
    if TroopMgr.takeFromList(army, id, level, count) then save() end
end

-- The army, standing in the camp of the base as it is built now (at the start, and
-- again when the base is built anew on the way home from a battle).
function TroopMgr.standTrained()
    standing = 0
    for _, t in ipairs(army) do
        for _ = 1, math.min(t[3], MOST_STANDING) do stand(key(t[1]), t[2]) end
    end
end

-- Home again from a battle: the troops that never left stand in the camp of the base
-- built anew (main.lua's LuaEntry.buildHomeload has stood them already).
function TroopMgr.restoreSoliders() end

TroopMgr.standTrained()
