-- The sample's attack, answered as a server would (no server): the battle against the
-- sample opponent started once the air ships are deployed, its result (stars from what
-- fell, the plunder the air ships' troops took), the plunder added to the player's
-- resources, and the battle kept: its video, and a record of it that the battle log
-- and the mail box list with a replay. The records are kept in the writable folder as
-- "battles.json", so the battles fought are there on the next start.

local cjson = require "cjson"

local function key(name)
    return kestrel.HashString(name):u_id()
end

local COMMON_BATTLE = 18
local LIVE_DEFENCE = 6
local EVT_BATTLE_SHOW_RESOULT = 12
local EVT_VIDEO_PREPARE_OK = 44
-- The battle lasts at most three minutes.
local LENGTH = 180000
-- The fewest records kept, newest first.
local KEPT = 12

Battles = Battles or { file = "battles.json", list = nil, replaying = nil }

local function isCount(n)
    return type(n) == "number" and n >= 0 and n == math.floor(n) and n < 2 ^ 31
end

-- A troop's id: a hash of its record's name, any 32-bit unsigned value.
local function isTroopId(n)
    return type(n) == "number" and n >= 0 and n == math.floor(n) and n < 2 ^ 32
end

-- The troops a record says were sent: a list of { troop id, count, level }.
local function validArmy(army)
    if army == nil then return true end
    if type(army) ~= "table" or #army > 64 then return false end
    for _, t in ipairs(army) do
        if type(t) ~= "table" or not isTroopId(t[1]) or not isCount(t[2]) or not isCount(t[3]) then
            return false
        end
    end
    return true
end

local function validRecord(r)
    return type(r) == "table" and type(r.video) == "string" and r.video:match("^%d+%.video$") ~= nil
        and validArmy(r.army)
        and type(r.name) == "string" and #r.name <= 64 and isCount(r.stars) and r.stars <= 3
        and isCount(r.percent) and r.percent <= 100 and isCount(r.crystal) and isCount(r.magicspring)
        and type(r.rings) == "number" and type(r.time) == "number"
        and (r.collected == nil or type(r.collected) == "boolean")
end

-- The records kept; a file that does not read whole as records is ignored.
function Battles.all()
    if Battles.list ~= nil then return Battles.list end
    Battles.list = {}
    if fileSystem == nil or not fileSystem:exists(Battles.file) then return Battles.list end
    local ok, saved = pcall(cjson.decode, fileSystem:readString(Battles.file))
    if not ok or type(saved) ~= "table" then return Battles.list end
    for _, r in ipairs(saved) do
        if not validRecord(r) then return Battles.list end
    end
    Battles.list = saved
    return Battles.list
end

local function save()
    if fileSystem ~= nil then fileSystem:writeString(Battles.file, cjson.encode(Battles.all())) end
end

-- The record by its place in the list (1 the newest), or nil.
function Battles.at(index) return Battles.all()[index] end

-- The replay of a record is made ready: the mail box and the battle log then ask for
-- it ("MailMgr.replayVideo").
function Battles.prepareReplay(index, source)
    local record = Battles.at(index)
    if record == nil then return false end
    Battles.replaying = record
    client:postUserEvent(EVT_VIDEO_PREPARE_OK, source, index, 0)
    return true
end

-- ---- the battle ----------------------------------------------------------------------

-- What fell in the running battle, for its stars.
local fight = { townHall = false }

DefenseBattle = DefenseBattle or {}
function DefenseBattle.setDestroyBulding(recordId)
    if recordId == key("TownHall") then fight.townHall = true end
end

-- A battle on the player's base begins (the live defence, battle.lua): nothing fell yet.
function DefenseBattle.begin()
    fight = { townHall = false }
end

-- The sample's opponent of the battle preparation (embattle.lua).
local function opponent()
    return BattleEmbattle.opponent
end

CommonBattle = CommonBattle or {}

-- The air ships are deployed: the server's battle starts at once.
function CommonBattle.deployed(routes)
    local battle = world and world:battleCenter()
    if battle == nil then return end
    fight = { townHall = false }
    -- The troops the air ships carry leave the army now; the strip's others stay in it.
    -- The battle's report lists them.
    fight.sent = {}
    routes:costTroop("CommonBattle.costSoldier")
    battle:startBattle(LENGTH, "CommonBattle.onBattleEnd")
    local o = opponent()
    battle:addHarriableResouce(key("crystal"), o.crystal)
    battle:addHarriableResouce(key("magicspring"), o.magicspring)
    -- Kept with the battle's video: its replay books each plunder against the same.
    fight.harriable = { crystal = o.crystal, magicspring = o.magicspring }
    routes:startState(4)
    routes:translateShips(1, -1, 0)
    -- The battle is there: the curtain opens on it.
    client:postUserEvent(EVT_BATTLE_SHOW_RESOULT, -1, 0, 0)
end

-- A troop the air ships carry into the battle: counted for the report, out of the army.
function CommonBattle.costSoldier(id, level, count)
    local sent = fight.sent or {}
    fight.sent = sent
    local counted = false
    for _, t in ipairs(sent) do
        if t[1] == id and t[3] == level then
            t[2] = t[2] + count
            counted = true
        end
    end
    if not counted then sent[#sent + 1] = { id, count, level } end
    TroopMgr.costSoldier(id, level, count)
    if TroopMgr.costSpell then TroopMgr.costSpell(id, level, count) end
end

function CommonBattle.visitInfo(v)
    CommonBattle.visitor = v
    local o = opponent()
    -- The player attacks: the HUD names the player and the player's guild (none: 1).
    local guild = GuildManage and GuildManage.getMeGuildId and GuildManage.getMeGuildId() or 1
    v:onReceivedAttacker(UserManage.getMeName(), guild ~= 1 and GuildManage.getMeGuildName() or "", guild,
                         guild ~= 1 and GuildManage.getMeGuildFlag() or -1)
    v:onReceivedHarriableResouce(key("crystal"), o.crystal)
    v:onReceivedHarriableResouce(key("magicspring"), o.magicspring)
    v:onReceivedHarriableRing(o.win, -o.lose)
end

local function starsOf(percent)
    if percent >= 100 then return 3 end
    local stars = 0
    if fight.townHall then stars = stars + 1 end
    if percent >= 50 then stars = stars + 1 end
    return stars
end

-- The stars of the battle running, by its destruction and what fell.
Battles.starsOf = starsOf

-- The plunder into the stores: what they held of it (what did not fit is not kept).
local function earn(name, amount)
    if amount <= 0 then return 0 end
    if ResouceMgr.earn then return ResouceMgr.earn(key(name), amount) end
    if HomeSample and HomeSample.earn then HomeSample.earn(name, amount) end
    return amount
end

-- The battle clock ended the battle: its result, the plunder added, the video and the
-- record kept, and the result shown.
function CommonBattle.onBattleEnd(reason)
    local battle = world and world:battleCenter()
    local v = CommonBattle.visitor
    local o = opponent()
    local percent = math.floor(client:destroyPercent())
    local stars = starsOf(percent)
    local crystal = battle and battle:harriedResouce(key("crystal")) or 0
    local magicspring = battle and battle:harriedResouce(key("magicspring")) or 0
    local rings = stars > 0 and o.win or -o.lose
    -- The result panel, the stores and the record (the profile's loot, the battle log)
    -- tell one figure: the plunder the stores held. The battle's own count of what it
    -- took stays the battle's (its replay fights it again).
    crystal = earn("crystal", crystal)
    magicspring = earn("magicspring", magicspring)
    if v ~= nil then
        v:onReceiveBattleStars(stars, percent)
        v:onReceivedResultCellData(key("crystal"), crystal, true)
        v:onReceivedResultCellData(key("magicspring"), magicspring, true)
        v:onReceivedResultCellData(key("RING"), rings, rings >= 0)
    end
    -- The trophies the result panel shows are won or lost.
    if Standing then
        Standing.addRings(rings)
        if stars > 0 then Standing.addWin() end
    end
    Battles.saving = { name = o.name, stars = stars, percent = percent, crystal = crystal,
                       magicspring = magicspring, rings = rings, time = client:getTime(), army = fight.sent or {} }
    -- Each battle's video takes an id of its own: one above the last kept.
    local last = 0
    for _, r in ipairs(Battles.all()) do
        last = math.max(last, tonumber(r.video:match("^(%d+)")) or 0)
    end
    if battle then battle:notifyStatBattleResoult(last + 1, "sample attack") end
    Battles.saving = nil
    client:postUserEvent(EVT_BATTLE_SHOW_RESOULT, 0, 0, 0)
end

function CommonBattle.visitResoult(v) end

-- What a battle's video keeps beside its inputs: what the base held for plunder, which
-- the replay gives its battle again (replay.lua): the opponent's in an attack, the
-- player's in a live defence.
function BattleDefend.getVideoExtraData()
    if BattleDefend.alone then return BattleDefend.alone.extra end
    if Battles.saving == nil then
        local defence = BattleDefend.fighting
        if defence == nil then return "" end
        return cjson.encode({ harriable = defence.harriable })
    end
    if fight.harriable == nil then return "" end
    return cjson.encode({ harriable = fight.harriable })
end

-- A live defence's record for its replays: its video and its result as the result panel
-- told it.
function Battles.defenceRecord(video, result)
    local record = { video = video, defence = true }
    for k, v in pairs(result or {}) do record[k] = v end
    return record
end

-- The store wrote the video under the name given: the attack's record keeps it.
local defenceShot = BattleDefend.onVideoShootingFinish
function BattleDefend.onVideoShootingFinish(first, second)
    local alone = BattleDefend.alone
    if alone ~= nil then
        -- A defence fought without the player: its report and log entry replay it.
        alone.video = second
        if videoMgr then videoMgr:addVideo(second) end
        return
    end
    local record = Battles.saving
    if record == nil then
        -- The live defence's: its result panel replays it, and so does its entry of
        -- the battle log.
        Battles.lastFought = Battles.defenceRecord(second, BattleDefend.result)
        if BattleDeployedUpdater and BattleDeployedUpdater.keepVideo then BattleDeployedUpdater.keepVideo(second) end
        return defenceShot(first, second)
    end
    Battles.lastFought = record
    if videoMgr then videoMgr:addVideo(second) end
    record.video = second
    local list = Battles.all()
    table.insert(list, 1, record)
    while #list > KEPT do table.remove(list) end
    save()
end

-- ---- the replay -----------------------------------------------------------------------

MailMgr = MailMgr or {}

-- The replay of the record made ready: its video played, the base it was fought over
-- rebuilt from the video's map. False when there is none.
function MailMgr.replayVideo()
    local record = Battles.replaying
    if record == nil or videoMgr == nil then return false end
    Battles.replayed = record
    return videoMgr:playVideo(record.video)
end

-- The result panel's replay: the battle just fought, an attack's record or the live
-- defence's video. Nothing before a battle was kept.
function MailMgr.BattleOverReplay()
    local record = Battles.lastFought
    if record == nil then return end
    Battles.replaying = record
    client:postUserEvent(EVT_VIDEO_PREPARE_OK, 0, 0, 0)
end

-- The replay screen's two sides: the player attacked the record's opponent, or the
-- raider attacked the player.
local sampleVideoInfo = MailMgr.visitVideoInfo
function MailMgr.visitVideoInfo(visitor)
    local record = Battles.replayed
    if record == nil then return sampleVideoInfo(visitor) end
    if record.defence then
        -- The defence as it was fought: what the raid took, the rings the player lost
        -- (or won) and the raider's the other way.
        local s = BattleDefend.sample
        visitor:onReceiveIsAttacker(false)
        visitor:onReceivedAttacker(s.attacker[1], s.attacker[2], s.attacker[3], s.attacker[4])
        visitor:onReceivedDefender(UserManage.getMeName(), "", 1, -1)
        visitor:onReceiverResouces(key("crystal"), record.crystal or 0)
        visitor:onReceiverResouces(key("magicspring"), record.magicspring or 0)
        local rings = record.rings or 0
        visitor:onReceiveStar(record.stars or 0, rings, -rings)
        return
    end
    visitor:onReceiveIsAttacker(true)
    visitor:onReceivedAttacker(UserManage.getMeName(), "", 1, -1)
    visitor:onReceivedDefender(record.name, "", 1, -1)
    visitor:onReceiverResouces(key("crystal"), record.crystal)
    visitor:onReceiverResouces(key("magicspring"), record.magicspring)
    visitor:onReceiveStar(record.stars, -record.rings, record.rings)
end

LuaEntry = LuaEntry or {}

-- The base a video was fought over, as its map text: the opponent's layout, or in a
-- defence the player's own base as it stands; each with the stores the battle met.
function LuaEntry.mapJson(withHost)
    -- A defence fought without the player: the base it was fought on (battle.lua).
    if BattleDefend.alone then return BattleDefend.alone.map end
    local race = Account and Account.current or MANKIND
    if client:getGameMode() == LIVE_DEFENCE and HomeBase then
        local layout = {}
        for _, e in ipairs(HomeBase.entries) do layout[#layout + 1] = { e.name, e.level, e.x, e.y } end
        local defence = BattleDefend.fighting
        return cjson.encode({ race = race, layout = layout, stores = defence and defence.stores or nil })
    end
    return cjson.encode({ race = race, layout = opponent().layout, stores = BattleEmbattle.stores })
end

local STORED = { crystal = true, magicspring = true }

-- The stores a map text fills: each { place in the layout, resource, amount, and
-- whether a mine produced it }. Nil when there are none; false when they do not read
-- whole.
local function storesOf(map)
    if map.stores == nil then return nil end
    if type(map.stores) ~= "table" or #map.stores > #map.layout * 2 then return false end
    for _, s in ipairs(map.stores) do
        if type(s) ~= "table" or not isCount(s[1]) or s[1] < 1 or s[1] > #map.layout or not STORED[s[2]]
            or not isCount(s[3]) or (s[4] ~= nil and type(s[4]) ~= "boolean") then
            return false
        end
    end
    return map.stores
end

-- A replay's base, from the map text its video keeps; a text that does not read whole
-- builds nothing.
function LuaEntry.mapLoadWithReliveHost(text)
    local ok, map = pcall(cjson.decode, text)
    if not ok or type(map) ~= "table" or type(map.layout) ~= "table" or not isCount(map.race) then return end
    for _, b in ipairs(map.layout) do
        if type(b) ~= "table" or type(b[1]) ~= "string" or not isCount(b[2]) or not isCount(b[3])
            or not isCount(b[4]) then
            return
        end
    end
    local stores = storesOf(map)
    if stores == false then return end
    if HomeBase and HomeBase.leave then HomeBase.leave() end
    local serializer = cppmapSeralizer
    serializer:beginSeralize(map.race)
    -- The ids the battle's base had: its place in the layout (embattle.lua).
    for i, b in ipairs(map.layout) do
        serializer:newBuilding(map.race, key(b[1]), i, b[2], b[3], b[4], false)
    end
    serializer:endSeralize()
    -- The stores as the battle met them: the replay's plunder is taken from the same.
    for _, s in ipairs(stores or {}) do
        local building = world and world:buildingById(s[1])
        if building then building:updateResouceStored(key(s[2]), s[3], s[4] == true) end
    end
end

-- ---- the mail box's reports and the battle log ----------------------------------------

-- A fought battle's report and log entry carry this above its place in the records.
local FOUGHT = 1000

local function listReports()
    if Mail == nil then return end
    Mail.listFought("battle", Battles.all(), function(i, r, minutes)
        return { FOUGHT + i, 0, r.stars, 0, r.name, 1, "", minutes, r.rings, r.percent, false, r.crystal,
                 r.magicspring, true, 0, 0, r.army or {} }
    end)
end

local sampleBattleList = MailMgr.getBattleMailList
function MailMgr.getBattleMailList()
    listReports()
    sampleBattleList()
end

-- The mail box's replay (source 2): a fought battle's is its video; the sample's own
-- reports keep none.
local sampleBattleReplay = MailMgr.battleReplay
function MailMgr.battleReplay(index)
    Battles.replaying = nil
    if index > FOUGHT and Battles.prepareReplay(index - FOUGHT, 2) then return end
    sampleBattleReplay(index)
end

-- The battle log: the battles fought, each a trophy whose cell replays it; its
-- Collect finds the plunder carried home already, and the entry leaves the log.
Trophies.addSource(10, function()
    local list = {}
    for i, r in ipairs(Battles.all()) do
        if not r.collected then
            list[#list + 1] = {
                id = FOUGHT + i, kind = 5, name = r.name, noGuild = 1, guildName = "", guildIcon = 0, time = r.time,
                crystal = r.crystal, magicspring = r.magicspring, rings = r.rings, stars = r.stars,
                percent = r.percent,
                collect = function()
                    r.collected = true
                    save()
                end,
                replay = function() Battles.prepareReplay(i, 3) end,
            }
        end
    end
    return list
end)

-- A record's replay made ready for a screen (the source of its event): the battle
-- log's defences keep their records elsewhere (world/defence.lua).
function Battles.prepareRecordReplay(record, source)
    if record == nil or record.video == nil then return false end
    Battles.replaying = record
    client:postUserEvent(EVT_VIDEO_PREPARE_OK, source, 0, 0)
    return true
end
