-- The battle preparation's side of the sample: three air ships, a drop set of ten
-- housing spaces, the player's army, and an opponent found at once. The sample has one
-- base: it stands in for the opponent's, loaded again behind the curtain.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local function camp()
    return Account and Account.current or MANKIND
end

local army = {
    soldiers = { { "Infantry", 1, 20 }, { "Archers", 0, 12 }, { "Griffin", 0, 3 } },
    spells = { { "FireBallSpell", 0, 2 } },
}

local opponent = {
    name = "Sample raider",
    crystal = 1500,
    magicspring = 500,
    win = 14,
    lose = 9,
    layout = {
        { "TownHall", 1, 20, 20 },
        { "Tower", 0, 15, 22 },
        { "Tower", 0, 25, 17 },
        { "Mine", 0, 14, 14 },
    },
}

BattleEmbattle = BattleEmbattle or {}

-- The game's route controller, handed over once at its start: the live defence's
-- raider flies his routes on it (battle.lua).
function BattleEmbattle.init(routes)
    BattleEmbattle.routes = routes
end

function BattleEmbattle.initShip(routes)
    routes:cleanUp()
    for _ = 1, 3 do
        routes:bindRoute(camp(), 0)
    end
    return 3
end

-- The opponent, for the battle that follows (attack.lua).
BattleEmbattle.opponent = opponent

-- The air ships deployed: the battle is one of the common battles the battle screen
-- fights (attack.lua answers it).
function BattleEmbattle.sendDeployed(routes)
    client:setGameMode(18)
end

TroopMgr = TroopMgr or {}

function TroopMgr.getCurDropSet() return 10 end
function TroopMgr.setIsUsedGuildArmy(used) TroopMgr.guildUsed = used end

TroopMgr.visitSoldier = TroopMgr.visitSoldier or function(visitor)
    for _, s in ipairs(army.soldiers) do visitor:onReceiveSoldier(key(s[1]), s[2], s[3]) end
end
-- A troop trained joins the army.
function TroopMgr.addSoldier(name, level, count)
    for _, s in ipairs(army.soldiers) do
        if s[1] == name and s[2] == level then
            s[3] = s[3] + count
            return
        end
    end
    army.soldiers[#army.soldiers + 1] = { name, level, count }
end
TroopMgr.visitSpell = TroopMgr.visitSpell or function(visitor)
    for _, s in ipairs(army.spells) do visitor:onReceiveSpell(key(s[1]), s[2], s[3]) end
end

BattleSearch = BattleSearch or {}

local function showOpponent(visitor)
    visitor:onOpponentInfo(0, 0, 0, 0, opponent.name)
    visitor:onTrophiesResouce(key("crystal"), opponent.crystal)
    visitor:onTrophiesResouce(key("magicspring"), opponent.magicspring)
    visitor:onTrophiesRing(opponent.win, opponent.lose)
    visitor:onSearchFinish(0)
end

function BattleSearch.search(visitor) showOpponent(visitor) end
function BattleSearch.loadBigMapTownData(visitor) showOpponent(visitor) end
function BattleSearch.sureRevengeProtocol(visitor) showOpponent(visitor) end
function BattleSearch.setTownhall(level) end
-- The sample fights at once.
function BattleSearch.getBattleMode() return 1 end

LuaEntry = LuaEntry or {}

-- The opponent's resources lie in its buildings' stores, each filled up to its room in
-- the layout's order: what the attackers damage there is their plunder. The stores as
-- filled ({ place in the layout, resource, amount }) go with the battle's video, whose
-- replay fills them again (attack.lua).
local function fillOpponentStores()
    local filled = {}
    BattleEmbattle.stores = filled
    for _, kind in ipairs({ { "crystal", "MaxStoredCrystal" }, { "magicspring", "MaxStoredMagicspring" } }) do
        local left = opponent[kind[1]]
        for i = 1, #opponent.layout do
            local building = world and world:buildingById(i)
            local record = building and building:database()
            local room = record and record:constValue(key(kind[2]), building:level())
            local amount = room and room:valid() and math.min(room:asInt(), left) or 0
            if amount > 0 then
                building:updateResouceStored(key(kind[1]), amount, false)
                filled[#filled + 1] = { i, kind[1], amount }
                left = left - amount
            end
        end
    end
end

-- Behind the curtain on the way to the battle preparation: the opponent's base.
function LuaEntry.loadHomeBuilding()
    if HomeBase and HomeBase.leave then HomeBase.leave() end
    local race = camp()
    local map = cppmapSeralizer
    map:beginSeralize(race)
    -- Each building's id is its place in the layout, as in a replay of the battle.
    for i, b in ipairs(opponent.layout) do
        map:newBuilding(race, key(b[1]), i, b[2], b[3], b[4], false)
    end
    map:endSeralize()
    client:loadHomeland(race)
    fillOpponentStores()
    -- The opponent's base waits for the attack without its people walking about: the
    -- battle and its replay meet the same base.
    if world then world:cleanTroop(true) end
end
