-- The battle screen's answers for the sample's live defence, from local data (no
-- server): the attacker, what he may plunder and the rings at stake; the battle is
-- started on the battle clock, and when it ends the result comes back as a server's
-- would: the stars and destruction, the resource lines, the saved video, and the
-- result event.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local EVT_BATTLE_SHOW_RESOULT = 12
local SAMPLE_VIDEO = 1

BattleDefend = BattleDefend or {}
BattleDefend.length = 6000
BattleDefend.sample = {
    attacker = { "Greywolf", "Iron Hawks", 4021, 2 },
    harriable = { crystal = 1200, magicspring = 900 },
    rings = { 12, -8 },
    stars = 2,
    percent = 45,
    gained = { { "crystal", 300 }, { "magicspring", 200 } },
    lost = { { "RING", -8 } },
}

function BattleDefend.getCanDrpSoldierNum() return 20 end

function BattleDefend.visitInfo(v)
    BattleDefend.visitor = v
    local s = BattleDefend.sample
    v:onReceivedAttacker(s.attacker[1], s.attacker[2], s.attacker[3], s.attacker[4])
    for name, amount in pairs(s.harriable) do v:onReceivedHarriableResouce(key(name), amount) end
    v:onReceivedHarriableRing(s.rings[1], s.rings[2])
end

function BattleDefend.start()
    local battle = world and world:battleCenter()
    if battle then battle:startBattle(BattleDefend.length, "BattleDefend.onBattleEnd") end
end

function BattleDefend.onBattleEnd(reason)
    local v = BattleDefend.visitor
    local s = BattleDefend.sample
    if not v then return end
    v:onReceiveBattleStars(s.stars, s.percent)
    for _, line in ipairs(s.gained) do v:onReceivedResultCellData(key(line[1]), line[2], true) end
    for _, line in ipairs(s.lost) do v:onReceivedResultCellData(key(line[1]), line[2], false) end
    local battle = world and world:battleCenter()
    if battle then battle:notifyStatBattleResoult(SAMPLE_VIDEO, "sample defence") end
    if client then client:postUserEvent(EVT_BATTLE_SHOW_RESOULT, 0, 0, 0) end
end

function BattleDefend.visitResoult(v) end

-- The store names the file (a free id when the sample's is taken): kept under that name.
function BattleDefend.onVideoShootingFinish(first, second)
    BattleDefend.savedVideo = first
    if videoMgr then videoMgr:addVideo(second) end
end
