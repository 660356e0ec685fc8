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

-- The announced attack: its raider, and the seconds it gives the player; its raid is
-- the sample defence's (battle.lua). One is announced 20 s after the base is first
-- loaded in a run, unless one announced before is still coming or a shield guards the
-- base; each has an id of its own, one above the last fought. The sample state keeps it
-- with its arrival by the wall clock, so that its countdown goes on over a restart. The
-- screens that follow the defence state hear of it as they open (the battle centre
-- calls the handler below then, and every 30 s while the home screen shows), and the
-- battle log lists it with its countdown. Left unanswered it is fought without the
-- player once its time is up (an attack whose time ran out while the game was shut, as
-- the game starts): for real, on the base as it stands then, unseen, as soon as the
-- world is free for it (UnattendedDefence: at once on the home screen and the world
-- map, else once the player is back there); what it took leaves the stores, the
-- trophies go down or up, the battle log lists it with what it took and its video
-- replays it; the home screen tells its result as soon as the player sees the home
-- base.
local raider = { name = "Greywolf", guildName = "Iron Hawks", guildId = 4021, guildIcon = 2 }
local FIRST_ATTACK = 7001
local SECONDS = 1500
local kDefendDataEvent = 11
local kUnattendedEvent = 66
-- A defence's entry of the battle log carries this above its place in the list.
local DEFENDED = 2000
-- The defences the sample state keeps.
local KEPT = 12

local function key(name)
    return kestrel.HashString(name):u_id()
end

-- The attack announced and not yet fought: its id and when it arrives (wall-clock
-- seconds).
local pending = nil
-- The attack answered by "Defend now", fought on the battle screen.
local answered = nil
-- A result is on the home screen now, until the player closes it.
local telling = false
local started = false

local function saved()
    return SampleState and SampleState.load()
end

-- The id of the last attack fought (defended, fought without the player or turned away
-- by a shield).
local function lastFought()
    local state = saved()
    return state and state.defended or 0
end

local function keepPending()
    if not SampleState then return end
    SampleState.get().attack = pending and { id = pending.id, arrives = pending.arrives } or nil
    SampleState.save()
end

-- The attack was fought: it is not announced again.
local function keepFought(id)
    if not SampleState then return end
    local state = SampleState.get()
    state.defended = math.max(state.defended or 0, id)
    state.attack = nil
    SampleState.save()
end

local function defences()
    local state = saved()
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

-- Whole seconds before the attack arrives (0 when it is due).
local function secondsLeft()
    if pending == nil then return 0 end
    return math.max(0, pending.arrives - os.time())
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

-- A defence fought, kept for the battle log and the mail box (newest first); its attack
-- is over, and its result changes the trophies.
local function keepDefence(id, taken, result, told)
    local d = { id = id, name = raider.name, time = client:getTime(), crystal = taken.crystal,
                magicspring = taken.magicspring, rings = result.rings, stars = result.stars,
                percent = result.percent, told = told }
    if BattleDeployedUpdater.video then
        d.video = BattleDeployedUpdater.video
        BattleDeployedUpdater.video = nil
    end
    if SampleState then
        local state = SampleState.get()
        state.defences = state.defences or {}
        table.insert(state.defences, 1, d)
        while #state.defences > KEPT do table.remove(state.defences) end
    end
    BattleDeployedUpdater.lastDefence = d
    keepFought(id)
    if Standing then Standing.addRings(d.rings) end
end

-- The live defence's video, written as the defence ends, before its result is kept:
-- its entry replays it.
function BattleDeployedUpdater.keepVideo(name)
    BattleDeployedUpdater.video = answered ~= nil and name or nil
end

-- The news board's page lies over everything the game draws, as a device's web view
-- over the game's: a result told under it would hide its buttons there.
local function newsShows()
    return NoticesBoard ~= nil and NoticesBoard.isOpened ~= nil and NoticesBoard.isOpened()
end
local waitingForNews = false

-- The result of a defence fought without the player, on the home screen once the
-- player sees it there (the news put away); closing it (sureUpdateBattleResult) keeps
-- it told.
local function tellResult()
    if telling or not homeShows() then return end
    for _, d in ipairs(defences()) do
        if d.told == false then
            local battle = world and world:battleCenter()
            if battle == nil then return end
            if newsShows() then
                if not waitingForNews then
                    waitingForNews = true
                    kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.tellAfterNews", 250, true)
                end
                return
            end
            telling = true
            battle:onReceiveBattleResult(0, d.name, d.stars, 0, 0, UserManage.getMeName())
            return
        end
    end
end

-- Four times a second while the news shows; a true answer ends the timer.
function BattleDeployedUpdater.tellAfterNews()
    if newsShows() then return false end
    waitingForNews = false
    tellResult()
    return true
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
    local left = secondsLeft()
    local battle = world and world:battleCenter()
    if battle and left >= 2 then
        battle:onReceivedDeployedState(raider.name, 0, pending.id, left, 0, 1, 0, 0)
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
    if answer ~= 2 or pending == nil or id ~= pending.id then return end
    answered = id
    BattleDeployedUpdater.answered = id
    pending = nil
    keepPending()
    BattleDefend.announced = true
    if client then client:postUserEvent(kDefendDataEvent, 0, 0, 0) end
end

-- The live defence ended with its result (battle.lua): what the raid took leaves the
-- stores.
function BattleDeployedUpdater.defenceFought(result)
    if not BattleDefend.announced or answered == nil then return end
    BattleDefend.announced = false
    local id = answered
    answered = nil
    keepDefence(id, BattleDeployedUpdater.plundered(result.taken), result, true)
end

-- The attack's time ran out unanswered: the server fights it without the player (the
-- game asks for the fight until it is fought). A shield bought meanwhile turns it away.
function BattleDeployedUpdater.attackArrives()
    if pending == nil then return end
    local id = pending.id
    if id <= lastFought() then
        pending = nil
        keepPending()
    elseif shielded() then
        pending = nil
        keepFought(id)
        if Trophies and Trophies.refresh then Trophies.refresh() end
    elseif client then
        client:postUserEvent(kUnattendedEvent, 0, 0, 0)
    end
end

-- The attack due to be fought now (its id), if any (battle.lua's BattleDefend.unattended).
function BattleDeployedUpdater.dueAttack()
    if pending == nil or os.time() < pending.arrives or pending.id <= lastFought() or shielded() then return nil end
    return pending.id
end

-- It was fought with that result (battle.lua): what the raid took leaves the stores, the
-- defence is kept with its video, and the home screen tells it now when it shows; else
-- when it opens (its defence handler asks then).
function BattleDeployedUpdater.foughtUnattended(id, result, video)
    if pending == nil or pending.id ~= id then return end
    pending = nil
    BattleDeployedUpdater.video = video
    keepDefence(id, BattleDeployedUpdater.plundered(result.taken), result, false)
    if Trophies and Trophies.refresh then Trophies.refresh() end
    tellResult()
end

-- Once a second: an attack whose time is up arrives. The timer goes on (a true answer
-- would end it).
function BattleDeployedUpdater.watch()
    if pending ~= nil and os.time() >= pending.arrives then BattleDeployedUpdater.attackArrives() end
    return false
end

-- A shield bought while the attack is announced turns it away at once: the screens'
-- warning goes with the shield's first tick (the schedule empties under a shield), the
-- player is told, and the battle log no longer lists the attack coming.
function BattleDeployedUpdater.turnAway()
    if pending == nil or not shielded() then return end
    local id = pending.id
    pending = nil
    keepFought(id)
    if tips then tips:addTips(kestrel.Kestrel:text(key("TID_USER_IS_SHILEDING")), false) end
    if Trophies and Trophies.refresh then Trophies.refresh() end
end

-- The attack announced, unless one is coming or a shield guards the base.
function BattleDeployedUpdater.announce()
    if pending ~= nil or answered ~= nil or shielded() then return end
    pending = { id = math.max(FIRST_ATTACK - 1, lastFought()) + 1, arrives = os.time() + SECONDS }
    keepPending()
    tellPending()
    if Trophies and Trophies.refresh then Trophies.refresh() end
end

-- The base is loaded: the attack kept from before comes on (or, its time up, is fought
-- at once), and another comes 20 s after the first time in a run.
function BattleDeployedUpdater.start()
    if started then return end
    started = true
    local state = saved()
    local kept = state and state.attack
    if kept ~= nil and kept.id > lastFought() then
        -- Its time may have run out while the game was shut: the first second's check
        -- has it fought, told as the home screen opens.
        pending = { id = kept.id, arrives = kept.arrives }
        tellPending()
    end
    local time = kestrel.Kestrel:timeSystem()
    time:addTimer("BattleDeployedUpdater.announce", 20000, false)
    time:addTimer("BattleDeployedUpdater.watch", 1000, true)
end

-- A fought defence's replay: its video, played for the screen that asked (the source of
-- its event), with its result.
local function replayDefence(d, source)
    if d.video == nil or Battles == nil then return false end
    return Battles.prepareRecordReplay(Battles.defenceRecord(d.video, d), source)
end

-- The battle log, after the attacks fought: the attack coming with its countdown (until
-- its last second, when it is fought), then the defences fought with what they took; a
-- defence's Collect finds nothing left (the raider took it), and its cell replays it
-- when its video was kept.
if Trophies and Trophies.addSource then
    Trophies.addSource(20, function()
        local list = {}
        local s = BattleDefend.sample
        local left = secondsLeft()
        if pending ~= nil and left >= 1 then
            list[#list + 1] = {
                id = pending.id, kind = 0, name = raider.name, noGuild = 0, guildName = raider.guildName,
                guildIcon = raider.guildIcon, time = left * 1000, crystal = s.harriable.crystal,
                magicspring = s.harriable.magicspring, rings = 0, stars = 0, percent = 0,
            }
        end
        for i, d in ipairs(defences()) do
            if not d.collected then
                list[#list + 1] = {
                    id = DEFENDED + i, kind = 5, name = d.name, noGuild = 0, guildName = raider.guildName,
                    guildIcon = raider.guildIcon, time = d.time, crystal = d.crystal, magicspring = d.magicspring,
                    rings = d.rings, stars = d.stars, percent = d.percent,
                    collect = function()
                        d.collected = true
                        if SampleState then SampleState.save() end
                    end,
                    replay = d.video and function() replayDefence(d, 3) end or nil,
                }
            end
        end
        return list
    end)
end

-- ---- the mail box's defence reports ---------------------------------------------------------

-- Every defence fought has its report in the mail box's defence tab, newest first above
-- the sample's own, collected in the battle log or not: its result, what the raid took
-- and its troops, and its replay when its video was kept.
MailMgr = MailMgr or {}
-- A fought defence's report carries this above its place in the defences kept.
local REPORTED = 3000

local function raidArmy()
    local army, order = {}, {}
    for _, ship in ipairs(BattleDefend.raid or {}) do
        for _, t in ipairs(ship.troops) do
            local name = t[1]
            if army[name] == nil then
                army[name] = { name, 0, t[2] }
                order[#order + 1] = army[name]
            end
            army[name][2] = army[name][2] + #t[3]
        end
    end
    return order
end

local function listDefenceReports()
    if Mail == nil then return end
    Mail.listFought("defense", defences(), function(i, d, minutes)
        return { REPORTED + i, 0, d.stars, 0, d.name, raider.guildId, raider.guildName, minutes, d.rings, d.percent,
                 false, d.crystal, d.magicspring, d.video ~= nil, 0, 0, raidArmy() }
    end)
end

local sampleDefenceList = MailMgr.getDefenseMailList
function MailMgr.getDefenseMailList()
    listDefenceReports()
    if sampleDefenceList then sampleDefenceList() end
end

-- The mail box's replay (source 2): a fought defence's is its video; the sample's own
-- reports keep none.
local sampleDefenceReplay = MailMgr.defenseReplay
function MailMgr.defenseReplay(index)
    if Battles then Battles.replaying = nil end
    local d = defences()[index - REPORTED]
    if index > REPORTED and d ~= nil and replayDefence(d, 2) then return end
    if sampleDefenceReplay then sampleDefenceReplay(index) end
end
