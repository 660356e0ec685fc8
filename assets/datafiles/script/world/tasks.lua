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

function TaskCenter.clear()
    upgrade.display = nil
end

start()
