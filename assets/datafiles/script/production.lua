-- The production buildings' queues, as the server would keep them: one queue a
-- building (troops, spells, towers) and one research at a time in the laboratory.
-- A window that listens to a building is told its queue at once and then once a
-- second: the slots, the times, the status and the counts. The training field starts
-- with two units queued. A unit queued costs its record's price (given back when it
-- is taken out again); a troop trained joins the army in the camps, and the camps'
-- room bounds what the field takes and lets out; a price the stores cannot take back
-- keeps the unit queued. A research costs its record's "UpgradeCost" of the level and
-- takes its "UpgradeTimeH"; when it ends, the troop or spell is a level higher: those
-- made from then on, and those of the army and the spells ready. The levels and the
-- research under way are kept in the sample state (world/state.lua, as "research"),
-- and so are the spells and towers made ("ready"). Building and upgrading are the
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
-- Each as { record name, level, count }; kept in the sample state (as "ready"), so a
-- restart finds what was made, as it finds the army. A new player's factory has room
-- for one more spell (it holds four), so making one is there to try.
local FIRST_READY = {
    spells = { { "FireBallSpell", 1, 1 }, { "HealingSpell", 0, 1 }, { "BerserkSpell", 0, 1 } },
    towers = { { "HeavyCrossbow", 0, 1 } },
}
local readyRecord = nil
local function copyOf(list)
    local out = {}
    for i, entry in ipairs(list) do out[i] = { entry[1], entry[2], entry[3] } end
    return out
end
-- The spells and towers ready: the state's, made from the sample's for a new one.
local function readyLists()
    local state = SampleState and SampleState.get()
    local owner = state or {}
    if state == nil then
        readyRecord = readyRecord or { spells = copyOf(FIRST_READY.spells), towers = copyOf(FIRST_READY.towers) }
        owner.ready = readyRecord
    else
        -- A state saved before the towers were kept holds its spells alone ("spells"):
        -- they are the spells ready from then on, and the older key goes.
        if state.ready == nil then
            local spells = state.spells or copyOf(FIRST_READY.spells)
            state.ready = { spells = spells, towers = copyOf(FIRST_READY.towers) }
        end
        state.spells = nil
    end
    return owner.ready
end
local function countOf(list)
    local n = 0
    for _, entry in ipairs(list) do n = n + entry[3] end
    return n
end
local researchListener = nil
local clock = 0

-- The levels (from 0) of the troops and spells, by record name, before any research:
-- the sample army's infantry and the fire balls ready stand a level up.
local FIRST_LEVELS = { Infantry = 1, FireBallSpell = 1 }
local EVT_REFRESH_WINDOW = 41
local LABORATORY_WINDOW = 5

-- The research record of the sample state: the levels reached and the research under
-- way ({ name, total seconds, ends: the client's clock in ms }), or a record of this
-- run alone. The clock tells when it ends, so it runs on while the player is away.
local researchRecord = { levels = {} }
local function researchState()
    local state = SampleState and SampleState.get()
    if state == nil then return researchRecord end
    state.research = state.research or { levels = {} }
    return state.research
end

TroopMgr = TroopMgr or {}

-- The record of a key in the camp's data (nil before a camp's base is loaded); the
-- army (world/camp.lua) reads its records through it too.
function TroopMgr.record(id)
    local data = world and world:dateCenter()
    return data and data:data(id)
end
local unitRecord = TroopMgr.record

local function nameOf(id)
    return TroopMgr.recordName and TroopMgr.recordName(id) or (byKey[id] and byKey[id].name)
end

-- The level of a troop or spell (from 0): what research reached, else the sample's.
local function levelOf(name)
    if name == nil then return 0 end
    return researchState().levels[name] or FIRST_LEVELS[name] or 0
end

ObjectLevelMgr = ObjectLevelMgr or {}
function ObjectLevelMgr.level(id) return levelOf(nameOf(id)) end

local function running()
    return researchState().running
end

local function now()
    return client and client:getTime() or 0
end

-- The seconds the research under way has left.
local function researchLeft(r)
    return math.max(0, (r.ends - now()) / 1000)
end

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
        listener:notifyTargetStored(capacity[SPELLS], TroopMgr.numSpell() + queued(queue), camps, army)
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
    local record = unitRecord(id)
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
        if TroopMgr.addTrained then
            TroopMgr.addTrained(slot.id, ObjectLevelMgr.level(slot.id), unit and unit.room or 1)
        end
    end
    slot.count = slot.count - 1
    local ready = readyLists()
    local list = queue.kind == SPELLS and ready.spells or queue.kind == TOWERS and ready.towers or nil
    if list then
        local name = byKey[slot.id] and byKey[slot.id].name
        local level = queue.kind == SPELLS and levelOf(name) or 0
        for _, entry in ipairs(list) do
            if entry[1] == name and entry[2] == level then
                entry[3] = entry[3] + 1
                name = nil
            end
        end
        if name then list[#list + 1] = { name, level, 1 } end
        if SampleState then SampleState.save() end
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
    if kind == RESEARCH then return Research.start(id) end
    if capacity[kind] == nil or building == nil then return 1 end
    local queue = queueOf(kind, building)
    if queued(queue) >= capacity[kind] then return 1 end
    local last = queue.slots[#queue.slots]
    if not (last and last.id == id) and #queue.slots >= 8 then return 1 end
    if kind == SPELLS and TroopMgr.numSpell() + queued(queue) >= capacity[SPELLS] then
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
            -- A price the stores cannot take back keeps the unit queued, and the
            -- player is told why.
            local cost, resource = priceOf(id)
            if ResouceMgr.holds and not ResouceMgr.holds(resource, cost) then return 1 end
            slot.count = slot.count - 1
            if slot.count <= 0 then
                table.remove(queue.slots, i)
                if i == 1 then queue.done = 0 end
            end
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
    if building and building:getTypeName() == "Laboratory" and running() then
        local left = math.ceil(researchLeft(running()))
        if not ResouceMgr.spend(key("Diamond"), FuncUtil.timeToGems(left)) then return 1 end
        Research.finish()
        return 0
    end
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
        Research.report()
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
    if kind == RESEARCH then
        local r = running()
        if r and listener then listener:taskSingleTarget(key(r.name), 1, 1) end
        return
    end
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
    local r = running()
    if r and researchLeft(r) <= 0 then Research.finish() end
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
    Research.report(true)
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
    deliver(visitor, readyLists().spells, "onReceiveSpell")
    -- In a live defence the defender also has the spell that acts only for the
    -- defence's side (battle.lua).
    if BattleDefend and BattleDefend.isLive and BattleDefend.isLive() then
        deliver(visitor, BattleDefend.spells, "onReceiveSpell")
    end
end
function TroopMgr.visitDefenseTower(visitor) deliver(visitor, readyLists().towers, "onReceiveDefenseTower") end
function TroopMgr.numDefenseTower() return countOf(readyLists().towers) end
function TroopMgr.numSpell() return countOf(readyLists().spells) end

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
    if TroopMgr.takeFromList(readyLists().spells, id, level, count) and SampleState then SampleState.save() end
end

function UserManage.getMeVipLv() return 2 end
function VIP.getMaxVip() return DataConfig and DataConfig.getMaxVipLv and DataConfig.getMaxVipLv() or 5 end
-- A gem a minute, at least one.
function FuncUtil.timeToGems(seconds)
    if seconds <= 0 then return 0 end
    return math.max(1, math.ceil(seconds / 60))
end

-- ---- research ---------------------------------------------------------------------------

Research = Research or {}

-- What researching the next level of the record costs: the amount, the resource's key
-- and the seconds it takes; nil for a level with none.
local function researchCost(id, level)
    local r = unitRecord(id)
    if r == nil then return nil end
    local cost = r:constValue(key("UpgradeCost"), level)
    local hours = r:constValue(key("UpgradeTimeH"), level)
    if not (cost and cost:valid()) then return nil end
    local resource = ResouceMgr.keyOf and ResouceMgr.keyOf(r:constValue(key("BuildingResouce"), 0))
    local seconds = hours and hours:valid() and math.floor(hours:asFoat() * 3600 + 0.5) or 0
    return cost:asInt(), resource or key("crystal"), seconds
end

-- One research at a time; the top level has none. The cost is taken as it starts (0),
-- or nothing is (1, with the reason told).
function Research.start(id)
    local name = nameOf(id)
    if name == nil then return 1 end
    if running() then
        if tips then tips:addTips(kestrel.Kestrel:text(key("TID_WAIT_CUR_TASK_FINISH")), true) end
        return 1
    end
    local level = levelOf(name)
    local cost, resource, seconds = researchCost(id, level)
    if cost == nil then return 1 end
    if not ResouceMgr.spend(resource, cost) then return 1 end
    seconds = math.max(1, seconds)
    researchState().running = { name = name, total = seconds, ends = now() + seconds * 1000 }
    if SampleState then SampleState.save() end
    Research.report()
    return 0
end

-- The laboratory hears of the research under way: its unit, then its time (the bar
-- takes percent). `ticking`: the clock's call, once a second.
function Research.report(ticking)
    local listener = researchListener
    local r = running()
    if listener == nil or (ticking and r == nil) then return end
    if r == nil then
        listener:notifyTaskstatus(0)
        return
    end
    if not ticking then listener:taskSingleTarget(key(r.name), 1, 1) end
    local left = researchLeft(r)
    listener:notifyTasktime(math.ceil(left), math.ceil(left), 100 * (r.total - math.min(left, r.total)) / r.total)
end

-- The research done: the level is the next one, for the troops of the army and the
-- spells ready too (the battle takes them at that level), and the laboratory shows it.
function Research.finish()
    local state = researchState()
    local r = state.running
    if r == nil then return end
    state.running = nil
    local level = levelOf(r.name) + 1
    state.levels[r.name] = level
    if TroopMgr.raiseLevel then TroopMgr.raiseLevel(r.name, level) end
    local ready = readyLists()
    local kept, first = {}, nil
    for _, entry in ipairs(ready.spells) do
        if entry[1] ~= r.name then
            kept[#kept + 1] = entry
        elseif first == nil then
            entry[2] = level
            first = entry
            kept[#kept + 1] = entry
        else
            first[3] = first[3] + entry[3]
        end
    end
    ready.spells = kept
    if SampleState then SampleState.save() end
    if researchListener then researchListener:notifyTaskEnd() end
    if client then client:postUserEvent(EVT_REFRESH_WINDOW, LABORATORY_WINDOW, 0, 0) end
end

-- The research of the record's kind under way makes its upgrade button wait.
function TaskCenter.isTasking(kind, id)
    return kind == RESEARCH and running() ~= nil
end
