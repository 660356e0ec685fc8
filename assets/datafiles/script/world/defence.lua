-- What the home screens ask of the server, answered from local tables: the army's
-- drop set, the energy a search costs, the opponent search, the boosts and the moat
-- rows of the task centre, and the attacks announced against the base (one, 20 s
-- after the game starts).

TroopMgr = TroopMgr or {}
TaskCenter = TaskCenter or {}
BattleSearch = BattleSearch or {}
BattleMgr = BattleMgr or {}
BattleDeployedUpdater = BattleDeployedUpdater or {}
BigMapMgr = BigMapMgr or {}
Energy = Energy or {}

local army = { dropSet = 1, maxDropSet = 3, firstSet = true, soldiers = 35, capacity = 60 }

function TroopMgr.getCurDropSet() return army.dropSet end
function TroopMgr.getMaxDropSetByMap() return army.maxDropSet end
function TroopMgr.setDropSet(count) army.dropSet = count end
function TroopMgr.setIsFirstSet(first) army.firstSet = first end
function TroopMgr.numArmy() return army.soldiers end
function TroopMgr.troopStoreCapsAtCompsite() return army.capacity end
-- Troops trained take their room in the camps.
function TroopMgr.addHousing(room) army.soldiers = army.soldiers + room end

-- Nothing is boosted; a moat row's upgrade is accepted as asked.
function TaskCenter.isBoostUping(building) return false end
function TaskCenter.moatUpgradeByRow(pieces, cost, experience, maxLevel) end

-- A search costs 3 energy a time; the fight mode opens above town-hall level 3.
function Energy.getEveryCost(times) return 3 * (times or 1) end
function BigMapMgr.getTownHallLevel() return 4 end
function BattleSearch.checkLockBattleMode() return false end

-- The server answers a search with an opponent: the attack's transition starts.
local kSearchEvent = 7
function BattleSearch.trySearch(withEnergy, mode)
    if client then client:postUserEvent(kSearchEvent, 5, mode, 0) end
end

function BattleMgr.isInsertFlag() return false end

-- The announced attack: its attacker, its id and the seconds it gives the player; its
-- raid and result are the sample defence's (battle.lua).
local attack = { name = "Greywolf", id = 7001, seconds = 1500, stars = 2 }
local kDefendDataEvent = 11

local function key(name)
    return kestrel.HashString(name):u_id()
end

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

-- What the raid carried off leaves the player's stores.
function BattleDeployedUpdater.plundered(lines)
    for _, line in ipairs(lines) do
        if ResouceMgr.addResource then ResouceMgr.addResource(key(line[1]), -line[2]) end
    end
end

-- Defend now: the server hands over the attack's data, and the defence is fought on
-- the player's base at once (the battle screen takes it from there).
function BattleDeployedUpdater.deployedRespond(id, answer, p1, p2, p3)
    if answer ~= 2 or id ~= attack.id or fought() then return end
    BattleDeployedUpdater.answered = id
    BattleDefend.announced = true
    if client then client:postUserEvent(kDefendDataEvent, 0, 0, 0) end
end

-- The live defence ended: its outcome is the sample state's.
function BattleDeployedUpdater.defenceFought(gained)
    if not BattleDefend.announced then return end
    BattleDefend.announced = false
    BattleDeployedUpdater.plundered(gained)
    keepFought()
end

-- The attack's time ran out unanswered: the server fought it without the player, and
-- tells its result as a defence's (kind 0).
function BattleDeployedUpdater.attackArrives()
    if BattleDeployedUpdater.answered == attack.id or fought() then return end
    BattleDeployedUpdater.plundered(BattleDefend.sample.gained)
    keepFought()
    local battle = world and world:battleCenter()
    if battle then battle:onReceiveBattleResult(0, attack.name, attack.stars, 0, 0, UserManage.getMeName()) end
end

-- The announced attack, 20 s after the game starts, unless it was fought before.
function BattleDeployedUpdater.announce()
    if fought() then return end
    local battle = world and world:battleCenter()
    if battle then battle:onReceivedDeployedState(attack.name, 0, attack.id, attack.seconds, 0, 1, 0, 0) end
    kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.attackArrives", attack.seconds * 1000, false)
end

kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.announce", 20000, false)
