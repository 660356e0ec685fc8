-- The base's build tasks, as the server would keep them: the town hall is being
-- upgraded, half its two hours gone. Its progress bar, with the time left and the
-- upgrade's icon, hangs over it from the start, and the task clock moves it on.

local function key(name)
    return kestrel.HashString(name):u_id()
end

TaskCenter = TaskCenter or {}

local upgrade = { total = 7200, left = 3600, display = nil }

local function show()
    if upgrade.display == nil then return end
    upgrade.display:notifyTaskRunning(math.ceil(upgrade.left), 1 - upgrade.left / upgrade.total)
end

local function start()
    local count = world:beginBuilding(key("TownHall"), false)
    if count < 1 then return end
    local hall = world:buildingAt(0)
    if hall == nil then return end
    upgrade.display = world:taskCenter():taskDisplayer(hall)
    upgrade.display:newHeader(key("TaskUpgrade"))
    show()
end

-- The task clock: the server's time and the milliseconds since the last call.
function TaskCenter.update(serverTime, milliseconds)
    upgrade.left = math.max(0, upgrade.left - milliseconds / 1000)
    show()
    if TaskCenter.tickProduction then TaskCenter.tickProduction(milliseconds) end
end

-- The tip for a resource that falls short, by its key.
local shortTexts = {
    [key("crystal")] = "TID_CRYSTAL_NOT_ENOUGH",
    [key("magicspring")] = "TID_MAGICSPRING_NOT_ENOUGH",
    [key("Diamond")] = "TID_GEMS_NOT_ENOUGH",
}

-- What the building's next level costs: the resource's key and the amount (0 for a
-- building at its last level or without a record).
function TaskCenter.upgradeCost(building)
    local record = building and building:database()
    if record == nil then return 0, 0 end
    local cost = record:constValue(key("BuildingCost"), building:level() + 1):asInt()
    local kind = record:constValue(key("BuildingResouce"), 0)
    local name = kind:asString()
    local resource = name ~= "" and key(name) or kind:asUnsignedInt()
    return resource, cost
end

-- Whether the player has what the building's upgrade costs; when not, the player is
-- told which resource falls short.
function TaskCenter.upgradeAffordable(building)
    local resource, cost = TaskCenter.upgradeCost(building)
    if cost <= ResouceMgr.getResouceWithId(resource) then return true end
    local text = shortTexts[resource] or "TID_STORE_LACK"
    if tips then tips:addTips(kestrel.Kestrel:text(key(text)), true) end
    return false
end

function TaskCenter.clear()
    upgrade.display = nil
end

start()
