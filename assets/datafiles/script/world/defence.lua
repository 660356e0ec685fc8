-- What the home screens ask of the server, answered from local tables: the army's
-- drop set, the boosts and the moat rows of the task centre, and the attacks announced
-- against the base (one, 20 s after the base is loaded).

TroopMgr = TroopMgr or {}
TaskCenter = TaskCenter or {}
BattleSearch = BattleSearch or {}
BattleMgr = BattleMgr or {}
BattleDeployedUpdater = BattleDeployedUpdater or {}
BigMapMgr = BigMapMgr or {}

local army = { dropSet = 1, maxDropSet = 3, firstSet = true, soldiers = 35, capacity = 60 }

function TroopMgr.getCurDropSet() return army.dropSet end
function TroopMgr.getMaxDropSetByMap() return army.maxDropSet end
function TroopMgr.setDropSet(count) army.dropSet = count end
function TroopMgr.setIsFirstSet(first) army.firstSet = first end
-- The army's room in the camps, until the base's army camp counts it (world/camp.lua).
function TroopMgr.numArmy() return army.soldiers end
function TroopMgr.troopStoreCapsAtCompsite() return army.capacity end

-- Nothing is boosted; a moat row's upgrade is accepted as asked.
function TaskCenter.isBoostUping(building) return false end
function TaskCenter.moatUpgradeByRow(pieces, cost, experience, maxLevel) end

-- The fight mode opens above town-hall level 3.
function BigMapMgr.getTownHallLevel() return 4 end
function BattleSearch.checkLockBattleMode() return false end

function BattleMgr.isInsertFlag() return false end

-- The announced attack: its attacker, its id and the seconds it gives the player; its
-- raid and result are the sample defence's (battle.lua). It is announced 20 s after
-- the base is first loaded in a run, unless it was fought before or a shield guards
-- the base. The screens that follow the defence state hear of it as they open (the
-- battle centre calls the handler below then, and every 30 s while the home screen
-- shows), and the battle log lists it with its countdown. Left unanswered it is fought
-- without the player when its time is up: what it took leaves the stores, the
-- trophies go down, and the battle log lists it with what it took; the home screen
-- tells its result as soon as the player sees the home base.
local attack = { name = "Greywolf", guildName = "Iron Hawks", guildIcon = 2, id = 7001, seconds = 1500 }
local kDefendDataEvent = 11
-- A defence's entry of the battle log carries this above its place in the list.
local DEFENDED = 2000
-- The defences the sample state keeps.
local KEPT = 12

local function key(name)
    return kestrel.HashString(name):u_id()
end

-- The attack announced and not yet fought: when it arrives (the client's clock, ms).
local pending = nil
-- A result is on the home screen now, until the player closes it.
local telling = false
local started = false

-- The attack was fought (defended, or fought without the player once its time ran
-- out): the sample state keeps it, and it is not announced again.
local function fought()
    local state = SampleState and SampleState.load()
    return state ~= nil and state.defended == attack.id
end

local function keepFought()
    if not SampleState then return end
    SampleState.get().defended = attack.id
    SampleState.save()
end

local function defences()
    local state = SampleState and SampleState.load()
    return state and state.defences or {}
end

local function tutorialRuns()
    return FirstGuide ~= nil and FirstGuide.isRunning ~= nil and FirstGuide.isRunning()
end

-- The player sees the home base (not the tutorial, a battle or the world map).
local function homeShows()
    return client ~= nil and client:getGameMode() == 0 and not tutorialRuns()
end

local function shielded()
    return Standing ~= nil and Standing.shieldLeft() > 0
end

-- What the raid carried off leaves the player's stores: what it took of each.
function BattleDeployedUpdater.plundered(lines)
    local taken = { crystal = 0, magicspring = 0 }
    for _, line in ipairs(lines) do
        if ResouceMgr.addResource then
            local got = -ResouceMgr.addResource(key(line[1]), -line[2])
            if taken[line[1]] then taken[line[1]] = taken[line[1]] + got end
        end
    end
    return taken
end

-- The rings the defence's result loses (its result panel's lines).
local function ringsLost()
    local rings = 0
    for _, line in ipairs(BattleDefend.sample.lost or {}) do
        if line[1] == "RING" then rings = rings + line[2] end
    end
    return rings
end

-- The attack's entry of the battle log (newest first); the attack is over.
local function keepEntry(d)
    if SampleState then
        local state = SampleState.get()
        state.defences = state.defences or {}
        table.insert(state.defences, 1, d)
        while #state.defences > KEPT do table.remove(state.defences) end
    end
    BattleDeployedUpdater.lastDefence = d
    keepFought()
end

-- A defence fought, kept for the battle log.
local function keepDefence(taken, told)
    local s = BattleDefend.sample
    local d = { name = attack.name, time = client:getTime(), crystal = taken.crystal,
                magicspring = taken.magicspring, rings = ringsLost(), stars = s.stars, percent = s.percent,
                told = told }
    if BattleDeployedUpdater.video then
        d.video = BattleDeployedUpdater.video
        BattleDeployedUpdater.video = nil
    end
    keepEntry(d)
    if Standing then Standing.addRings(d.rings) end
end

-- The live defence's video, written as the defence ends: its entry replays it.
function BattleDeployedUpdater.keepVideo(name)
    local last = BattleDeployedUpdater.lastDefence
    if BattleDefend.announced or last == nil or last.video ~= nil then
        BattleDeployedUpdater.video = name
        return
    end
    last.video = name
    if SampleState then SampleState.save() end
end

-- The result of a defence fought without the player, on the home screen once the
-- player sees it there; closing it (sureUpdateBattleResult) keeps it told.
local function tellResult()
    if telling or not homeShows() then return end
    for _, d in ipairs(defences()) do
        if d.told == false then
            local battle = world and world:battleCenter()
            if battle == nil then return end
            telling = true
            battle:onReceiveBattleResult(0, d.name, d.stars, 0, 0, UserManage.getMeName())
            return
        end
    end
end

function BattleDeployedUpdater.sureUpdateBattleResult()
    telling = false
    local changed = false
    for _, d in ipairs(defences()) do
        if d.told == false then
            d.told = true
            changed = true
        end
    end
    if changed and SampleState then SampleState.save() end
end

-- The attack coming, to the screens that follow the defence state: not over the
-- tutorial's course (the player cannot see it there, and its countdown's end would end
-- the course); the screens hear of it once the course is over.
local function tellPending()
    if pending == nil or tutorialRuns() then return end
    local left = math.ceil((pending.arrives - client:getTime()) / 1000)
    local battle = world and world:battleCenter()
    if battle and left >= 2 then
        battle:onReceivedDeployedState(attack.name, 0, attack.id, left, 0, 1, 0, 0)
    end
end

-- The battle centre's defence handler (the home scene names it): called as a screen
-- that follows the defence state is added (before it is in the list), and every 30 s
-- while the home screen shows. The answer comes a moment later, when the screen hears
-- it.
function BattleDeployedUpdater.deployedState(n)
    kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.answerCheck", 1, false)
end

function BattleDeployedUpdater.answerCheck()
    tellPending()
    tellResult()
    return true
end

-- Defend now: the server hands over the attack's data, and the defence is fought on
-- the player's base at once (the battle screen takes it from there).
function BattleDeployedUpdater.deployedRespond(id, answer, p1, p2, p3)
    if answer ~= 2 or id ~= attack.id or fought() then return end
    BattleDeployedUpdater.answered = id
    pending = nil
    BattleDefend.announced = true
    if client then client:postUserEvent(kDefendDataEvent, 0, 0, 0) end
end

-- The live defence ended: its outcome is the sample state's, shown on its result panel.
function BattleDeployedUpdater.defenceFought(gained)
    if not BattleDefend.announced then return end
    BattleDefend.announced = false
    keepDefence(BattleDeployedUpdater.plundered(gained), true)
end

-- The attack's time ran out unanswered: the server fought it without the player. A
-- shield bought meanwhile turns it away.
function BattleDeployedUpdater.attackArrives()
    if pending == nil or BattleDeployedUpdater.answered == attack.id or fought() then return end
    pending = nil
    if not shielded() then
        keepDefence(BattleDeployedUpdater.plundered(BattleDefend.sample.gained), false)
    end
    if Trophies and Trophies.refresh then Trophies.refresh() end
    tellResult()
end

-- A shield bought while the attack is announced turns it away at once: the screens'
-- warning goes with the shield's first tick (the schedule empties under a shield), the
-- player is told, and the battle log no longer lists the attack coming.
function BattleDeployedUpdater.turnAway()
    if pending == nil or fought() or not shielded() then return end
    pending = nil
    keepFought()
    if tips then tips:addTips(kestrel.Kestrel:text(key("TID_USER_IS_SHILEDING")), false) end
    if Trophies and Trophies.refresh then Trophies.refresh() end
end

-- The announced attack, unless it was fought before or a shield guards the base.
function BattleDeployedUpdater.announce()
    if fought() or pending ~= nil or shielded() then return end
    pending = { arrives = client:getTime() + attack.seconds * 1000 }
    tellPending()
    if Trophies and Trophies.refresh then Trophies.refresh() end
    kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.attackArrives", attack.seconds * 1000, false)
end

-- The base is loaded: the attack comes 20 s after the first time in a run.
function BattleDeployedUpdater.start()
    if started then return end
    started = true
    kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.announce", 20000, false)
end

-- The battle log, after the attacks fought: the attack coming with its countdown, then
-- the defences fought with what they took; a defence's Collect finds nothing left (the
-- raider took it), and its cell replays it when its video was kept.
if Trophies and Trophies.addSource then
    Trophies.addSource(20, function()
        local list = {}
        local s = BattleDefend.sample
        if pending ~= nil then
            list[#list + 1] = {
                id = attack.id, kind = 0, name = attack.name, noGuild = 0, guildName = attack.guildName,
                guildIcon = attack.guildIcon, time = math.max(1, pending.arrives - client:getTime()),
                crystal = s.harriable.crystal, magicspring = s.harriable.magicspring, rings = 0, stars = 0,
                percent = 0,
            }
        end
        for i, d in ipairs(defences()) do
            if not d.collected then
                list[#list + 1] = {
                    id = DEFENDED + i, kind = 5, name = d.name, noGuild = 0, guildName = attack.guildName,
                    guildIcon = attack.guildIcon, time = d.time, crystal = d.crystal, magicspring = d.magicspring,
                    rings = d.rings, stars = d.stars, percent = d.percent,
                    collect = function()
                        d.collected = true
                        if SampleState then SampleState.save() end
                    end,
                    replay = d.video and function()
                        Battles.prepareRecordReplay({ video = d.video, defence = true }, 3)
                    end or nil,
                }
            end
        end
        return list
    end)
end
