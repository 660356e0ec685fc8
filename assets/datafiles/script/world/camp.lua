-- The army camp: each troop the training field lets out joins the army (its room in
-- the camps counted, the battle preparation offered it) and stands in the camp from
-- then on. The game keeps the troops trained in the sample state
-- (world/state.lua), so they are in the army and in the camp at the next start.

local function key(name)
    return kestrel.HashString(name):u_id()
end

TroopMgr = TroopMgr or {}

local trained = {}
local state = SampleState and SampleState.data
if state and type(state.trained) == "table" then trained = state.trained end

local function record(id)
    local data = world and world:dateCenter()
    return data and data:data(id)
end

local function theCamp()
    local camps = HomeBase and HomeBase.ofType("MilitaryCamp") or {}
    return camps[1]
end

local function nameOf(id)
    local r = record(id)
    local name = r and r:constValue(key("Name"), 0)
    return name and name:valid() and name:asString() or nil
end

-- A troop of the record stands in the camp, on the next of its cells (four by four,
-- then round again).
local standing = 0
local function stand(id, level)
    local camp, r = theCamp(), record(id)
    if camp == nil or r == nil or client == nil then return end
    local troop = client:buildSoliderToCompsite(nil, camp, r, level, false, false)
    if troop == nil then return end
    local at = camp:position()
    local spot = Coord:new()
    spot:set(at:getX() - 2 + standing % 4, at:getY() - 2 + math.floor(standing / 4) % 4)
    troop:setPositon(spot:toScene(), true)
    spot:delete()
    standing = standing + 1
end

-- One troop trained: its room taken in the camps, offered for battle, kept.
function TroopMgr.addTrained(id, level, room)
    local name = nameOf(id)
    if name == nil then return end
    if TroopMgr.addHousing then TroopMgr.addHousing(room) end
    if TroopMgr.addSoldier then TroopMgr.addSoldier(name, level, 1) end
    local kept = false
    for _, t in ipairs(trained) do
        if t[1] == name and t[2] == level then
            t[3] = t[3] + 1
            kept = true
        end
    end
    if not kept then trained[#trained + 1] = { name, level, 1 } end
    if state then state.trained = trained end
    stand(id, level)
    if SampleState then SampleState.save() end
end

-- The troops trained, standing in the camp of the base as it is built now (at the
-- start, and again when the base is built anew on the way home from a battle).
function TroopMgr.standTrained()
    standing = 0
    for _, t in ipairs(trained) do
        for _ = 1, math.min(t[3], 40) do stand(key(t[1]), t[2]) end
    end
end

-- The troops trained before: in the army and in the camp again.
for _, t in ipairs(trained) do
    local name, level, count = t[1], t[2], t[3]
    local room = TroopMgr.roomOf and TroopMgr.roomOf(key(name)) or 1
    if TroopMgr.addHousing then TroopMgr.addHousing(room * count) end
    if TroopMgr.addSoldier then TroopMgr.addSoldier(name, level, count) end
end
TroopMgr.standTrained()
