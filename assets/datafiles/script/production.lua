-- The production buildings' queues, as the server would keep them: one queue a
-- building (troops, spells, towers) and one research at a time in the laboratory.
-- A window that listens to a building is told its queue at once and then once a
-- second: the slots, the times, the status and the counts. The training field starts
-- with two units queued. A unit queued costs its record's price (given back when it
-- is taken out again); a troop trained joins the army in the camps, and the camps'
-- room bounds what the field takes and lets out. Building and upgrading are the
-- build tasks' (world/tasks.lua).

local function key(name)
    return kestrel.HashString(name):u_id()
end

local BUILD, UPGRADE, TROOPS, SPELLS, RESEARCH, TOWERS = 1, 4, 2, 3, 5, 9

-- Seconds a unit takes, and the room it takes in the camps.
local units = {
    Archers = { 4, 1 }, BountyHunter = { 6, 2 }, Oracle = { 8, 2 }, Griffin = { 10, 4 }, Treants = { 12, 5 },
    FireBallSpell = { 20, 1 }, HealingSpell = { 20, 1 }, BerserkSpell = { 30, 1 },
    HeavyCrossbow = { 30, 1 }, Catapult = { 40, 1 }, Prophet = { 50, 1 },
}
local byKey = {}
for name, unit in pairs(units) do
    byKey[key(name)] = { name = name, seconds = unit[1], room = unit[2] }
end

-- How many a queue holds, by kind.
local capacity = { [TROOPS] = 20, [SPELLS] = 4, [TOWERS] = 5 }
local seeds = { [TROOPS] = { { "Archers", 1 }, { "Oracle", 1 } } }

local queues = {}
-- The spells ready for an attack are the ones that act for the attacker: the fire
-- ball, the healing and the berserk (the spell factory makes no others).
local ready = {
    spells = { { "FireBallSpell", 1, 2 }, { "HealingSpell", 0, 1 }, { "BerserkSpell", 0, 1 } },
    towers = { { "HeavyCrossbow", 0, 1 } },
}
-- The spells made are kept in the sample state ("spells"), so that a new start has the
-- same ones; the sample's own until the state keeps any.
local spellsAdopted = false
local function spellsMade()
    if not spellsAdopted and SampleState then
        spellsAdopted = true
        local state = SampleState.load()
        if state and type(state.spells) == "table" then ready.spells = state.spells end
    end
    return ready.spells
end
local function keepSpells()
    if not SampleState then return end
    SampleState.get().spells = spellsMade()
    SampleState.save()
end
local function countOf(list)
    local n = 0
    for _, entry in ipairs(list) do n = n + entry[3] end
    return n
end

local research = nil
local researchListener = nil
local clock = 0

local function queueOf(kind, building)
    local id = building:ID()
    local queue = queues[id]
    if queue == nil then
        queue = { kind = kind, slots = {}, done = 0, listener = nil, building = building }
        for _, seed in ipairs(seeds[kind] or {}) do
            queue.slots[#queue.slots + 1] = { id = key(seed[1]), count = seed[2] }
        end
        queues[id] = queue
    end
    return queue
end

local function queued(queue)
    local n = 0
    for _, slot in ipairs(queue.slots) do n = n + slot.count end
    return n
end

local function secondsLeft(queue)
    local total = 0
    for _, slot in ipairs(queue.slots) do
        local unit = byKey[slot.id]
        total = total + (unit and unit.seconds or 1) * slot.count
    end
    return math.max(0, math.ceil(total - queue.done))
end

local function report(queue)
    local listener = queue.listener
    if listener == nil then return end
    listener:startUpdateTargetInfo()
    local first = queue.slots[1]
    if first then
        local unit = byKey[first.id]
        local seconds = unit and unit.seconds or 1
        listener:notifyTasktime(secondsLeft(queue), math.ceil(seconds - queue.done), queue.done / seconds)
        listener:notifyTaskstatus(1)
    else
        listener:notifyTaskstatus(0)
    end
    local army = TroopMgr.numArmy and TroopMgr.numArmy() or 0
    local camps = TroopMgr.troopStoreCapsAtCompsite and TroopMgr.troopStoreCapsAtCompsite() or 0
    if queue.kind == TOWERS then
        listener:notifyTargetStored(capacity[TOWERS], queued(queue), 10, TroopMgr.numDefenseTower())
    elseif queue.kind == SPELLS then
        -- The factory holds its spells made and those queued: the window counts both.
        listener:notifyTargetStored(capacity[SPELLS], countOf(spellsMade()) + queued(queue), camps, army)
    else
        listener:notifyTargetStored(capacity[queue.kind] or 0, queued(queue), camps, army)
    end
end

TroopMgr = TroopMgr or {}

-- The room the troops of a queue will take in the camps.
local function roomQueued(queue)
    local n = 0
    for _, slot in ipairs(queue.slots) do
        local unit = byKey[slot.id]
        n = n + (unit and unit.room or 1) * slot.count
    end
    return n
end

-- The room a troop of the record takes in the camps.
function TroopMgr.roomOf(id)
    local unit = byKey[id]
    return unit and unit.room or 1
end

local function campRoomLeft()
    local army = TroopMgr.numArmy and TroopMgr.numArmy() or 0
    local camps = TroopMgr.troopStoreCapsAtCompsite and TroopMgr.troopStoreCapsAtCompsite() or 0
    return camps - army
end

local function tellCampsFull()
    if tips then tips:addTips(kestrel.Kestrel:text(key("TID_CAMPS_FULL")), true) end
end

-- The price of a unit of the record: the amount and the resource's key (nothing for a
-- record the player's data does not know).
local function priceOf(id)
    local data = world and world:dateCenter()
    local record = data and data:data(id)
    if record == nil then return 0, key("crystal") end
    local cost = record:constValue(key("BuildingCost"), 0)
    local resource = ResouceMgr.keyOf and ResouceMgr.keyOf(record:constValue(key("BuildingResouce"), 0))
    return cost:valid() and cost:asInt() or 0, resource or key("crystal")
end

-- The first unit of the queue is done: a troop when the camps have room for it (it
-- waits in the field otherwise); false when it has to wait.
local function finishOne(queue, building)
    local slot = queue.slots[1]
    if queue.kind == TROOPS then
        local unit = byKey[slot.id]
        if campRoomLeft() < (unit and unit.room or 1) then return false end
        if TroopMgr.addTrained then TroopMgr.addTrained(slot.id, 0, unit and unit.room or 1) end
    end
    slot.count = slot.count - 1
    local list = queue.kind == SPELLS and spellsMade() or queue.kind == TOWERS and ready.towers or nil
    if list then
        local name = byKey[slot.id] and byKey[slot.id].name
        for _, entry in ipairs(list) do
            if entry[1] == name then
                entry[3] = entry[3] + 1
                name = nil
            end
        end
        if name then list[#list + 1] = { name, 0, 1 } end
        if queue.kind == SPELLS then keepSpells() end
    end
    if slot.count <= 0 then table.remove(queue.slots, 1) end
    return true
end

TaskCenter = TaskCenter or {}
TroopMgr = TroopMgr or {}
UserManage = UserManage or {}
VIP = VIP or {}
FuncUtil = FuncUtil or {}

-- One more unit of the type; 0 when it is queued. Building and upgrading (the
-- building comes second) are the build tasks'.
function TaskCenter.newTask(kind, building, id)
    if kind == BUILD or kind == UPGRADE then
        return BuildTasks and BuildTasks.newTask(kind, id) or 1
    end
    if kind == RESEARCH then
        if research ~= nil then return 1 end
        research = { id = id, seconds = 60, done = 0 }
        return 0
    end
    if capacity[kind] == nil or building == nil then return 1 end
    local queue = queueOf(kind, building)
    if queued(queue) >= capacity[kind] then return 1 end
    local last = queue.slots[#queue.slots]
    if not (last and last.id == id) and #queue.slots >= 8 then return 1 end
    if kind == SPELLS and countOf(spellsMade()) + queued(queue) >= capacity[SPELLS] then
        if tips then tips:addTips(kestrel.Kestrel:text(key("TID_SPELLS_FULL")), true) end
        return 1
    end
    if kind == TROOPS then
        local unit = byKey[id]
        if roomQueued(queue) + (unit and unit.room or 1) > campRoomLeft() then
            tellCampsFull()
            return 1
        end
    end
    local cost, resource = priceOf(id)
    if not ResouceMgr.spend(resource, cost) then return 1 end
    if last and last.id == id then
        last.count = last.count + 1
    else
        queue.slots[#queue.slots + 1] = { id = id, count = 1 }
    end
    report(queue)
    return 0
end

function TaskCenter.cancelTaskFortarget(building, id)
    local queue = building and queues[building:ID()]
    if queue == nil then return 1 end
    for i = #queue.slots, 1, -1 do
        local slot = queue.slots[i]
        if slot.id == id then
            slot.count = slot.count - 1
            if slot.count <= 0 then
                table.remove(queue.slots, i)
                if i == 1 then queue.done = 0 end
            end
            local cost, resource = priceOf(id)
            ResouceMgr.earn(resource, cost)
            report(queue)
            return 0
        end
    end
    return 1
end

-- Gems finish a build task, or the queue as far as the camps have room: a gem a
-- minute left.
function TaskCenter.finishNowTask(building)
    local built = BuildTasks and BuildTasks.finishNow(building)
    if built ~= nil then return built end
    local queue = building and queues[building:ID()]
    if queue == nil or queue.slots[1] == nil then return 1 end
    if not ResouceMgr.spend(key("Diamond"), FuncUtil.timeToGems(secondsLeft(queue))) then return 1 end
    while queue.slots[1] and finishOne(queue, building) do end
    queue.done = 0
    report(queue)
    return 0
end

function TaskCenter.cancelTask(building)
    local cancelled = BuildTasks and BuildTasks.cancel(building)
    return cancelled ~= nil and cancelled or 1
end

-- The bar's finish-now button: its price in gems, red when the player has too few.
function TaskCenter.visitTaskFinishNow(visitor, building)
    if BuildTasks then BuildTasks.visitFinishNow(visitor, building) end
end

function TaskCenter.attachListener(kind, building, listener)
    if building == nil then return 1 end
    if kind == RESEARCH then
        researchListener = listener
        return 0
    end
    if capacity[kind] == nil then return 1 end
    local queue = queueOf(kind, building)
    queue.listener = listener
    report(queue)
    -- The window shows its queue after it listens, and hears the times only while it
    -- shows: the next tick tells them again.
    queue.fresh = listener ~= nil
    return 0
end

function TaskCenter.taskTargets(kind, building, listener)
    local queue = building and queues[building:ID()]
    if queue == nil or listener == nil then return end
    for i, slot in ipairs(queue.slots) do
        listener:taskSingleTarget(slot.id, slot.count, i)
    end
end

-- The task clock's share: the queues move on, and their listeners hear of it once a
-- second.
function TaskCenter.tickProduction(milliseconds)
    local seconds = milliseconds / 1000
    -- Away from the base a troop trained waits in its queue: it stands in the camp of
    -- the base when that is built again.
    local away = HomeBase and HomeBase.isAway and HomeBase.isAway()
    for _, queue in pairs(queues) do
        local first = queue.slots[1]
        if first then
            local unit = byKey[first.id]
            local needs = unit and unit.seconds or 1
            queue.done = math.min(needs, queue.done + seconds)
            if queue.done >= needs and not away and finishOne(queue, queue.building) then queue.done = 0 end
        end
    end
    if research then
        research.done = math.min(research.seconds, research.done + seconds)
        if research.done >= research.seconds then research = nil end
    end
    local before = math.floor(clock)
    clock = clock + seconds
    -- Away from the base (a battle), its windows are gone: nothing is reported.
    if away then return end
    if math.floor(clock) == before then
        for _, queue in pairs(queues) do
            if queue.fresh then
                queue.fresh = nil
                report(queue)
            end
        end
        return
    end
    for _, queue in pairs(queues) do
        queue.fresh = nil
        report(queue)
    end
    if research and researchListener then
        -- The laboratory's bar takes percent.
        researchListener:notifyTasktime(research.seconds - research.done, research.seconds - research.done,
                                         100 * research.done / research.seconds)
    end
end

local injured = { [key("BountyHunter")] = 4 }
local recovering = {}

function TroopMgr.getInjuryArmyNum(id) return injured[id] or 0 end
function TroopMgr.tryAddWaitRecoveryArmy(id, building)
    if (injured[id] or 0) == 0 then return false end
    recovering[id] = (recovering[id] or 0) + injured[id]
    injured[id] = nil
    return true
end
function TroopMgr.trySubmitRecoveryArmy() recovering = {} end

local function deliver(visitor, list, method)
    for _, entry in ipairs(list) do
        visitor[method](visitor, key(entry[1]), entry[2], entry[3])
    end
end
function TroopMgr.visitSpell(visitor)
    deliver(visitor, spellsMade(), "onReceiveSpell")
    -- In a live defence the defender also has the spell that acts only for the
    -- defence's side (battle.lua).
    if BattleDefend and BattleDefend.isLive and BattleDefend.isLive() then
        deliver(visitor, BattleDefend.spells, "onReceiveSpell")
    end
end
function TroopMgr.visitDefenseTower(visitor) deliver(visitor, ready.towers, "onReceiveDefenseTower") end
function TroopMgr.numDefenseTower() return countOf(ready.towers) end
function TroopMgr.numSpell() return countOf(spellsMade()) end

-- Takes `count` of the record's units of that level from a list of { name, level,
-- count } (an entry left with none goes): true when the list held them.
function TroopMgr.takeFromList(list, id, level, count)
    for i, entry in ipairs(list) do
        if key(entry[1]) == id and entry[2] == level then
            entry[3] = math.max(0, entry[3] - count)
            if entry[3] == 0 then table.remove(list, i) end
            return true
        end
    end
    return false
end

-- Spells an attack's air ships carried off leave the factory (attack.lua reports what
-- they carried).
function TroopMgr.costSpell(id, level, count)
    if TroopMgr.takeFromList(spellsMade(), id, level, count) then keepSpells() end
end

function UserManage.getMeVipLv() return 2 end
function VIP.getMaxVip() return DataConfig and DataConfig.getMaxVipLv and DataConfig.getMaxVipLv() or 5 end
-- A gem a minute, at least one.
function FuncUtil.timeToGems(seconds)
    if seconds <= 0 then return 0 end
    return math.max(1, math.ceil(seconds / 60))
end
