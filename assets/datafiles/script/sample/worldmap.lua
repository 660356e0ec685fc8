-- The world map of the sample player (no server): four towns around the home drawn as
-- scene nodes, the town tapped last handed to the map's dialog, the resource-town
-- panel and the battle gate's answers (the energy is world/energy.lua's), the towers
-- laid in the own big town, and a campaign of three chapters.

local MAP_NODES = "datafiles/scene/nodes/worldmap/towns.x"
-- Taps this far from a town (scene units) still hit it: anywhere on its square.
local HIT_RADIUS = 1.5

-- The enemy towns' owner: the opponent their Attack fights (embattle.lua), whom their
-- Scout visits too (players.lua knows him by this id).
local OPPONENT = 300101

-- The keys are the map's record of a clicked town; `own` and the place are the sample's.
local towns = {
    { aid = 7, id = 1, tp = 1, pid = 1, ouid = 1, onm = "Skyfort", sat = 4, lcot = 0, own = true, x = 0, y = 0 },
    { aid = 7, id = 2, tp = 1, pid = 2, ouid = OPPONENT, onm = "Sample raider", sat = 4, lcot = 0, own = false, x = -6, y = 3 },
    { aid = 7, id = 3, tp = 3, pid = 3, ouid = OPPONENT, onm = "Sample raider", sat = 4, lcot = 0, own = false, x = 6, y = 2 },
    { aid = 7, id = 4, tp = 2, pid = 4, cid = 4, ouid = 1, onm = "Skyfort", sat = 4, lcot = 0, own = true, x = 4, y = -4 },
}

local map = { visitor = nil, node = nil, clicked = nil, laid = 1 }

BigMapMgr = BigMapMgr or {}
function BigMapMgr.setVisitor(visitor) map.visitor = visitor end
-- The world map takes the home base's place: its buildings go with the scene, and the
-- tasks and mines go on from the state alone until the base is built again.
function BigMapMgr.init()
    if HomeBase and HomeBase.leave then HomeBase.leave() end
end
function BigMapMgr.initTownHallLevel() end

-- The map scene: the towns under the scene's root, then the screen is told it is ready.
function BigMapMgr.getAndInitMapSceneData()
    local scene = kestrel.Kestrel:sceneMgr()
    if map.node == nil then
        map.node = scene:createNode2D(MAP_NODES):get()
        if map.node ~= nil then scene:rootNode():addChild(map.node) end
    end
    if map.visitor ~= nil then map.visitor:onEnterInitEnd() end
    -- The attack coming is told on the map as at home: the map may open its warning
    -- anew (back from a town's scout), which then waits for the next word of it.
    if BattleDeployedUpdater and BattleDeployedUpdater.deployedState then BattleDeployedUpdater.deployedState(0) end
end

function BigMapMgr.removeBigMapNode()
    if map.node ~= nil then
        map.node:remove()
        map.node = nil
    end
end

-- A tap on the map (scene units): the nearest town in reach opens its dialog.
function BigMapMgr.onClick(x, y)
    local best, bestDistance = nil, HIT_RADIUS
    for _, town in ipairs(towns) do
        local distance = math.sqrt((town.x - x) ^ 2 + (town.y - y) ^ 2)
        if distance <= bestDistance then best, bestDistance = town, distance end
    end
    if best == nil or map.visitor == nil then return end
    map.clicked = best
    map.visitor:initTipDialog(false, best.own)
    map.visitor:setClickPosition(best.x, best.y)
end

-- The sample's enemy big town, for the world-map scene's tap.
function BigMapMgr.sampleTownPoint() return towns[2].x, towns[2].y end

function BigMapMgr.getCurClickNode() return map.clicked end
-- The player's crystal mines and what they bring an hour, as the base keeps them
-- (world/mines.lua): a mine still being built brings nothing yet.
local function crystalMines()
    local count, perHour = 0, 0
    for _, mine in ipairs(Mines and Mines.list or {}) do
        count = count + 1
        if not mine.idle then perHour = perHour + (mine.perHour or 0) end
    end
    return count, perHour
end

function BigMapMgr.visiterResoureInfo()
    local v = map.visitor
    if v == nil then return end
    local mines, perHour = crystalMines()
    v:onReceiveResoureInfo(1, "1")
    v:onReceiveResoureInfo(2, "1")
    v:onReceiveResoureInfo(3, tostring(mines))
    v:onReceiveResoureInfo(4, "0")
    v:onReceiveAllPerResInfo(1, perHour .. "/H")
    v:onReceiveAllPerResInfo(2, "0/H")
end
function BigMapMgr.getResourceNum(aid, pid)
    if map.visitor ~= nil then map.visitor:onReceiveResTownInfo(800, 120, 20) end
end
function BigMapMgr.getUnLockAreaCost(aid, pid) return 50 end
function BigMapMgr.getTownResBuf(aid) return "+10%" end
function BigMapMgr.getTowerNumInTown(aid, pid) return 3 end
function BigMapMgr.getSmallTownRes(cid, kind) return kind == 1 and 400 or 250 end
function BigMapMgr.getAreaBigCityisMe(aid) return aid == 7 end
function BigMapMgr.getChangeEnemyCostGems() return 5 end
function BigMapMgr.loadTownMapData() return true end
function BigMapMgr.changeEnemy(paid) end
function BigMapMgr.unLockArea() return true end
-- Home from the map: the player's base is built again, as on the way home from a
-- battle (main.lua), before the home screen opens over it.
function BigMapMgr.onReceiveGoHome()
    if LuaEntry and LuaEntry.buildHomeload then LuaEntry.buildHomeload() end
end
function BigMapMgr.getLayedTowerNum() return map.laid end
function BigMapMgr.calcCanLayTowerNum() return 3 end

BigMapActionManager = BigMapActionManager or {}
function BigMapActionManager.setScreenSize(width, height) end

Trophies = Trophies or {}
function Trophies.canAttack() return true end
BattleSearch = BattleSearch or {}
function BattleSearch.searchTroopCheck() return true end

-- The towers the own big town may lay are the towers made, production.lua's list.

-- The campaign: three chapters, the second current; three levels a chapter. Chapter 0
-- asks for the current one; its name, its line and its levels' names are text ids.
local CURRENT_CHAPTER = 2
local function textId(name) return kestrel.HashString(name):u_id() end

-- Each chapter's name, line and levels, as the texts name them.
local chapters = {
    { "TID_PVE_CHAPTER1", "TID_PVE_CHAPTER_INFO1", { "TID_PVE_LEVEL1_1", "TID_PVE_LEVEL1_2", "TID_PVE_LEVEL1_3" } },
    { "TID_PVE_CHAPTER2", "TID_PVE_CHAPTER_INFO2", { "TID_PVE_LEVEL2_1", "TID_PVE_LEVEL2_2", "TID_PVE_LEVEL2_3" } },
    { "TID_PVE_CHAPTER3", "TID_PVE_CHAPTER_INFO3", { "TID_PVE_LEVEL3_1", "TID_PVE_LEVEL3_2", "TID_PVE_LEVEL3_3" } },
}

BattleSingle = BattleSingle or {}
function BattleSingle.getAllChapterNum() return #chapters end
function BattleSingle.getChapterNum() return CURRENT_CHAPTER end
function BattleSingle.visitChapter(visitor, chapter)
    local shown = chapter == 0 and CURRENT_CHAPTER or chapter
    local texts = chapters[shown]
    if texts == nil then return end
    visitor:onReceiveChapter(shown, textId(texts[1]), textId(texts[2]))
    for i = 1, 3 do
        visitor:onReceiveLevelInfo(chapter * 10 + i, textId(texts[3][i]), "", (4 - i) % 4, i == 3, i)
    end
end
function BattleSingle.visitLevelAt(visitor, key)
    visitor:onReceiveLevelDetails(key, 0, 0, false, 300 * (key % 10), 200, 1, 3, 2, 10)
end
function BattleSingle.selectAttack(key) end
