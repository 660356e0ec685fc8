-- The base's build tasks, as the server would keep them: a building built or upgraded
-- takes its record's time, with its progress bar, the time left and the task's icon
-- hanging over it; the task clock moves it on, gems finish it at once, and a cancelled
-- task gives its cost back. Each task keeps a builder at work, one from each worker
-- hut: with none free no other task starts. At the start the town hall is being
-- upgraded, half its two hours gone. The game keeps the tasks in the sample state
-- (world/state.lua).

local function key(name)
    return kestrel.HashString(name):u_id()
end

local BUILD, UPGRADE = 1, 4
local HALL_UPGRADE = { total = 7200, left = 3600 }

TaskCenter = TaskCenter or {}
BuildTasks = { byId = {} }

local function save()
    if SampleState then SampleState.save() end
end

-- ---- the builders ----------------------------------------------------------------------

local EVENT_WORKERS = 3

-- A worker hut whose builder is free, or nil.
local function freeHut()
    for _, hut in ipairs(HomeBase and HomeBase.ofType("WorkerHut") or {}) do
        if hut:getStatus() ~= STATUS_WORKING then return hut end
    end
    return nil
end

-- The home screen's count of free builders follows.
local function tellWorkers()
    if client then client:postUserEvent(EVENT_WORKERS, 0, 0, 0) end
end

local function takeBuilder(task)
    local hut = freeHut()
    if hut == nil then return end
    task.hut = hut
    hut:setStatus(STATUS_WORKING)
    tellWorkers()
end

local function freeBuilder(task)
    if task.hut == nil then return end
    task.hut:setStatus(STATUS_IDLE)
    task.hut = nil
    tellWorkers()
end

local function show(task)
    if task.display == nil then return end
    task.display:notifyTaskRunning(math.ceil(task.left), 1 - task.left / math.max(task.total, 1))
end

-- The record's value of a column at a level (levels from 0).
local function recordValue(building, column, level)
    local record = building:database()
    if record == nil then return nil end
    local value = record:constValue(key(column), level)
    if value == nil or not value:valid() then return nil end
    return value
end

local function intOf(building, column, level)
    local value = recordValue(building, column, level)
    return value and value:asInt() or 0
end

-- What building or upgrading to the level costs: the amount and the resource's key.
function BuildTasks.costOf(building, level)
    local amount = intOf(building, "BuildingCost", level)
    local resource = ResouceMgr.keyOf and ResouceMgr.keyOf(recordValue(building, "BuildingResouce", 0))
    return amount, resource or key("crystal")
end

local function begin(building, kind, total, left)
    local task = { building = building, kind = kind, total = total, left = left,
                   entry = HomeBase and HomeBase.entryOf(building) }
    building:setStatus(kind == BUILD and STATUS_BUILDING or STATUS_UPGRADE)
    task.display = world:taskCenter():taskDisplayer(building)
    if task.display ~= nil then task.display:newHeader(key("TaskUpgrade")) end
    BuildTasks.byId[building:ID()] = task
    takeBuilder(task)
    show(task)
    return task
end

local function stop(task)
    freeBuilder(task)
    BuildTasks.byId[task.building:ID()] = nil
    if task.display ~= nil then world:taskCenter():backTaskDisplayer(task.display) end
    task.display = nil
end

local function finish(task)
    stop(task)
    local building = task.building
    local entry = HomeBase and HomeBase.entryOf(building)
    if task.kind == BUILD then
        building:notifyBuiltOk()
        if Mines and Mines.add then Mines.add(building) end
    else
        building:notfyUpgradeOk(-1)
        if entry then entry.level = building:level() end
    end
    if entry then entry.task = nil end
    if client then client:notifyCreateOrUpgrageBuildingEnd(building) end
end

function BuildTasks.of(building)
    return building and BuildTasks.byId[building:ID()]
end

-- Building (a new building placed) or upgrading: 0 when the task started, 1 when it
-- was refused (a task under way, the top level reached, or too few resources: then
-- the player is told).
function BuildTasks.newTask(kind, building)
    if building == nil or BuildTasks.of(building) then return 1 end
    local level = kind == BUILD and 0 or building:level() + 1
    if kind == UPGRADE and level >= intOf(building, "MaxLevel", 0) then return 1 end
    local cost, resource = BuildTasks.costOf(building, level)
    local seconds = intOf(building, "BuildingTime", level)
    if seconds > 0 and freeHut() == nil then
        if tips then tips:addTips(kestrel.Kestrel:text(key("TID_WORKERS_BUSY")), true) end
        return 1
    end
    if not ResouceMgr.spend(resource, cost) then return 1 end
    local entry = HomeBase and HomeBase.entryOf(building)
    if kind == BUILD then
        -- The placement ends, and the building stands on the map from now on.
        if client then client:notifySureBuildBuildingFinish(building:ID()) end
        building:nitifyBuiltStart(false)
        if HomeBase then entry = HomeBase.add(building, building:getTypeName(), 0) end
    end
    if seconds > 0 then
        begin(building, kind, seconds, seconds)
        if entry then entry.task = { kind = kind, total = seconds, left = seconds } end
    else
        finish({ building = building, kind = kind })
    end
    save()
    return 0
end

-- Gems finish the task at once: a gem a minute left.
function BuildTasks.finishNow(building)
    local task = BuildTasks.of(building)
    if task == nil then return nil end
    if not ResouceMgr.spend(key("Diamond"), FuncUtil.timeToGems(math.ceil(task.left))) then return 1 end
    finish(task)
    save()
    return 0
end

local function refundOf(task)
    local building = task.building
    local level = task.kind == BUILD and 0 or building:level() + 1
    return BuildTasks.costOf(building, level)
end

-- A cancelled task gives its whole cost back; a building never finished goes. A cost
-- the stores cannot take back whole is told first, and the work goes on unless the
-- player cancels it all the same.
function BuildTasks.cancel(building)
    local task = BuildTasks.of(building)
    if task == nil then return nil end
    local cost, resource = refundOf(task)
    local room = ResouceMgr.roomFor and ResouceMgr.roomFor(resource) or cost
    if cost > room and systemPrompts then
        local text = function(id) return kestrel.Kestrel:text(key(id)) end
        systemPrompts:setData(building:ID(), 0, 0, 0)
        systemPrompts:openDialog("BuildTasks.cancelAnyway", "BuildTasks.keepWorking", true)
        systemPrompts:setTitle(text("TID_REFUND_TITLE"), true)
        systemPrompts:setContent(string.format(text("TID_REFUND_NO_ROOM"), room, cost, ResouceMgr.nameOf(resource)))
        systemPrompts:setSureText(text("TID_BTN_OK"), "")
        return 0
    end
    return BuildTasks.cancelNow(building)
end

-- The player cancels all the same, knowing what the stores cannot take back.
function BuildTasks.cancelAnyway(id)
    local held = HomeBase and HomeBase.byId[id]
    if held then BuildTasks.cancelNow(held.object) end
    return 0
end

function BuildTasks.keepWorking() return 0 end

function BuildTasks.cancelNow(building)
    local task = BuildTasks.of(building)
    if task == nil then return nil end
    local cost, resource = refundOf(task)
    stop(task)
    ResouceMgr.earn(resource, cost)
    if task.kind == BUILD then
        if HomeBase then HomeBase.remove(building) end
        world:destroyObject(building)
    else
        building:setStatus(STATUS_IDLE)
        local entry = HomeBase and HomeBase.entryOf(building)
        if entry then entry.task = nil end
        if client then client:notifyCreateOrUpgrageBuildingEnd(building) end
    end
    save()
    return 0
end

function BuildTasks.visitFinishNow(visitor, building)
    local task = BuildTasks.of(building)
    if task == nil or visitor == nil then return false end
    local gems = FuncUtil.timeToGems(math.ceil(task.left))
    visitor:onReceiveTaskFinishNow(gems, ResouceMgr.getResouceWithId(key("Diamond")) < gems)
    return true
end

-- The task clock: the server's time and the milliseconds since the last call.
function TaskCenter.update(serverTime, milliseconds)
    local done = {}
    -- Away from the base the tasks only count down: one that ends there is finished on
    -- the building when the base is built again (its entry then keeps 0 s left).
    local away = HomeBase and HomeBase.isAway and HomeBase.isAway()
    for _, task in pairs(BuildTasks.byId) do
        task.left = math.max(0, task.left - milliseconds / 1000)
        if not away then
            if task.left <= 0 then done[#done + 1] = task else show(task) end
        end
    end
    for _, task in ipairs(done) do finish(task) end
    if #done > 0 then save() end
    if TaskCenter.tickProduction then TaskCenter.tickProduction(milliseconds) end
    if TaskCenter.tickMines then TaskCenter.tickMines(milliseconds) end
end

function TaskCenter.clear()
    for _, task in pairs(BuildTasks.byId) do task.display = nil end
end

if SampleState then
    SampleState.onSave(function(data)
        for _, task in pairs(BuildTasks.byId) do
            local entry = task.entry
            if entry then entry.task = { kind = task.kind, total = task.total, left = math.ceil(task.left) } end
        end
    end)
end

-- The tasks under way when the base was loaded: the saved ones, gone on while the
-- player was away, or the sample's town hall upgrade.
local function resume()
    if HomeBase and SampleState and SampleState.data and SampleState.data.savedAt then
        local away = SampleState.secondsAway()
        for _, held in ipairs(HomeBase.list) do
            local t = held.entry.task
            if t then
                local task = begin(held.object, t.kind, t.total, math.max(0, t.left - away))
                if task.left <= 0 then finish(task) end
            end
        end
        return
    end
    local count = world:beginBuilding(key("TownHall"), false)
    if count < 1 then return end
    local hall = world:buildingAt(0)
    if hall == nil then return end
    begin(hall, UPGRADE, HALL_UPGRADE.total, HALL_UPGRADE.left)
    local entry = HomeBase and HomeBase.entryOf(hall)
    if entry then entry.task = { kind = UPGRADE, total = HALL_UPGRADE.total, left = HALL_UPGRADE.left } end
end

resume()
