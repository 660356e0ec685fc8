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

-- The player defends at once: the announcement is answered and gone.
function BattleDeployedUpdater.deployedRespond(id, answer, p1, p2, p3)
    BattleDeployedUpdater.answered = id
end

-- The announced attack: an attacker, its id, 25 minutes to go.
function BattleDeployedUpdater.announce()
    local battle = world and world:battleCenter()
    if battle then battle:onReceivedDeployedState("Greywolf", 0, 7001, 1500, 0, 1, 0, 0) end
end

kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.announce", 20000, false)
