-- The battle screen's answers for the sample's live defence, from local data (no
-- server): the attacker, what he may plunder and the rings at stake; the battle is
-- started on the battle clock, and when it ends the result comes back as a server's
-- would: the battle's stars and destruction, what the raid took and the rings the
-- player lost (or won), the saved video, and the result event.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local EVT_BATTLE_SHOW_RESOULT = 12
local SAMPLE_VIDEO = 1
local LIVE_DEFENCE = 6

BattleDefend = BattleDefend or {}
-- The battle clock runs from the start, through the screen's 3.4 s countdown: the 14.6 s
-- left let the whole raid come down, reach the base and take something of its stores
-- before the time is up.
BattleDefend.length = 18000
-- The raider, his stake (the most he takes of each resource; the rings he wins, and
-- those he loses, as the player loses or wins them), and the result the server gives an
-- attack fought without the player.
BattleDefend.sample = {
    attacker = { "Greywolf", "Iron Hawks", 4021, 2 },
    harriable = { crystal = 1200, magicspring = 900 },
    rings = { 12, -8 },
    stars = 2,
    percent = 45,
    gained = { { "crystal", 300 }, { "magicspring", 200 } },
    lost = { { "RING", -8 } },
}

local RESOURCES = { "crystal", "magicspring" }

-- The raider's air ships, as the server hands over a live attack: each flies straight
-- between two scene points, from the map's western edge in over the base, and drops
-- its troops at the times given (ms after its launch), near the base's edge.
BattleDefend.raid = {
    { from = { -9.0, -0.2 }, to = { 0.0, 0.2 }, delay = 0, speed = 1.0,
      troops = { { "Infantry", 0, { 3200, 3400, 3600, 3800, 4000, 4200 } }, { "Archers", 0, { 3500, 3900, 4300 } } } },
    { from = { -5.4, -3.6 }, to = { 3.6, -1.4 }, delay = 300, speed = 1.0,
      troops = { { "Infantry", 0, { 3300, 3700, 4100, 4500 } } } },
}

function BattleDefend.getCanDrpSoldierNum() return 20 end

-- The spell the defender may drop in a live defence besides his own: the strengthen,
-- which raises the hit points of what stands where it falls. It acts only for the
-- defence's side, so an attacker is never given it. The freeze is given to nobody: for
-- the attacker it acts on nothing, for the defender only on the tick it ends, which
-- comes after this short defence is over.
BattleDefend.spells = { { "StrengthenSpell", 0, 2 } }

-- A live defence is on: the player answered the announced attack (world/defence.lua)
-- or the battle screen fights one.
function BattleDefend.isLive()
    return BattleDefend.announced == true or (client ~= nil and client:getGameMode() == LIVE_DEFENCE)
end

-- What the raid may take: the raider's stake, as far as the player's stores hold it.
function BattleDefend.harriable()
    local stake = BattleDefend.sample.harriable
    local harriable = {}
    for _, name in ipairs(RESOURCES) do
        local held = ResouceMgr and ResouceMgr.getResouceWithId and ResouceMgr.getResouceWithId(key(name))
        harriable[name] = math.min(stake[name], held or stake[name])
    end
    return harriable
end

function BattleDefend.visitInfo(v)
    BattleDefend.visitor = v
    local s = BattleDefend.sample
    v:onReceivedAttacker(s.attacker[1], s.attacker[2], s.attacker[3], s.attacker[4])
    local harriable = BattleDefend.fighting and BattleDefend.fighting.harriable or BattleDefend.harriable()
    for _, name in ipairs(RESOURCES) do v:onReceivedHarriableResouce(key(name), harriable[name]) end
    v:onReceivedHarriableRing(s.rings[1], s.rings[2])
end

-- ---- the player's stores in the battle ----------------------------------------------------

local STORE_ROOM = { crystal = "MaxStoredCrystal", magicspring = "MaxStoredMagicspring" }

-- Each building of the base with its place in the base's list (the place its replay
-- gives it), in that order.
local function placedBuildings()
    local placed = {}
    if not (HomeBase and HomeBase.list) then return placed end
    local place = {}
    for i, entry in ipairs(HomeBase.entries) do place[entry] = i end
    for _, held in ipairs(HomeBase.list) do
        if place[held.entry] then placed[#placed + 1] = { place[held.entry], held.object } end
    end
    table.sort(placed, function(a, b) return a[1] < b[1] end)
    return placed
end

-- What the raid meets in the base's stores: the mines' filling as they show it, and the
-- stake put in the buildings that store each resource, each up to its room in the
-- base's order; each { place in the base, resource, amount, whether it was produced }.
-- The video keeps them, and its replay fills the same stores (attack.lua).
local function fillStores(harriable)
    local stores = {}
    local placed = placedBuildings()
    for _, p in ipairs(placed) do
        local building = p[2]
        if building:getTypeName() == "Mine" then
            local filled = building:resouceStored(key("crystal"))
            if filled > 0 then stores[#stores + 1] = { p[1], "crystal", filled, true } end
        end
    end
    for _, name in ipairs(RESOURCES) do
        local left = harriable[name]
        for _, p in ipairs(placed) do
            local building = p[2]
            local record = building:database()
            local room = building:getTypeName() ~= "Mine" and record
                and record:constValue(key(STORE_ROOM[name]), building:level())
            local amount = room and room:valid() and math.min(room:asInt(), left) or 0
            if amount > 0 then
                building:updateResouceStored(key(name), amount, false)
                stores[#stores + 1] = { p[1], name, amount }
                left = left - amount
            end
        end
    end
    return stores
end

-- ---- the raid's routes, in the route controller's text -----------------------------------

local function u16(n)
    return string.char(n % 256, math.floor(n / 256) % 256)
end
local function u32(n)
    return u16(n % 65536) .. u16(math.floor(n / 65536) % 65536)
end
-- A single-precision float, little-endian (normal numbers and zero).
local function f32(x)
    if x == 0 then return u32(0) end
    local sign = 0
    if x < 0 then
        sign, x = 2 ^ 31, -x
    end
    local m, e = math.frexp(x)
    local mantissa = math.floor((m * 2 - 1) * 2 ^ 23 + 0.5)
    if mantissa == 2 ^ 23 then
        mantissa, e = 0, e + 1
    end
    return u32(sign + (e + 126) * 2 ^ 23 + mantissa)
end

-- One ship's record: its points a step of about 0.4 scene units apart, as drawing
-- samples them, then its troops.
local function routeRecord(serial, r)
    local dx, dy = r.to[1] - r.from[1], r.to[2] - r.from[2]
    local n = math.max(2, math.floor(math.sqrt(dx * dx + dy * dy) / 0.4))
    local points = {}
    for i = 0, n do
        points[#points + 1] = f32(r.from[1] + dx * i / n) .. f32(r.from[2] + dy * i / n)
    end
    local troops = {}
    for _, t in ipairs(r.troops) do
        local times = {}
        for _, ms in ipairs(t[3]) do times[#times + 1] = u32(ms) end
        troops[#troops + 1] = u32(key(t[1])) .. u32(t[2]) .. u32(#t[3]) .. table.concat(times)
    end
    return u16(serial) .. u16(0) .. u16(#troops) .. u16(#points) .. u32(r.delay) .. f32(r.speed)
        .. table.concat(points) .. table.concat(troops)
end

-- zlib's format with the data stored, not deflated: the reader takes either.
local function zlibStored(data)
    local a, b = 1, 0
    for i = 1, #data do
        a = (a + data:byte(i)) % 65521
        b = (b + a) % 65521
    end
    local len = #data
    local function be16(n) return string.char(math.floor(n / 256) % 256, n % 256) end
    return string.char(0x78, 0x01, 0x01) .. u16(len) .. u16(65535 - len) .. data .. be16(b) .. be16(a)
end

local function hex(bytes)
    return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

-- The raid's routes as the text the route controller reads, for the race given.
function BattleDefend.raidText(race)
    local records = {}
    for i, r in ipairs(BattleDefend.raid) do records[#records + 1] = routeRecord(i - 1, r) end
    local body = table.concat(records)
    local header = u16(0) .. string.char(#records, 1) .. u32(race) .. u32(#body)
    return hex(header) .. hex(zlibStored(body .. "\0"))
end

-- The defence starts: the base's people go indoors (their strolls are no part of the
-- battle, and its replay would not meet them), the raider's ships set off, and the
-- battle clock runs.
function BattleDefend.start()
    if world then world:cleanTroop(false) end
    local battle = world and world:battleCenter()
    local harriable = BattleDefend.harriable()
    BattleDefend.fighting = { harriable = harriable, stores = fillStores(harriable) }
    if DefenseBattle and DefenseBattle.begin then DefenseBattle.begin() end
    if battle then
        battle:startBattle(BattleDefend.length, "BattleDefend.onBattleEnd")
        -- What the raid takes is booked against the stake, as in the attack's battle.
        for _, name in ipairs(RESOURCES) do battle:addHarriableResouce(key(name), harriable[name]) end
    end
    local routes = BattleEmbattle and BattleEmbattle.routes
    if routes then
        routes:cleanUp()
        local text = BattleDefend.raidText(Account and Account.current or MANKIND)
        if routes:deSerialize(text) then
            routes:startState(4)
            routes:translateShips(1, -1, 0)
        end
    end
    -- Came through the announced attack's transition: the battle is there, the curtain
    -- opens on it.
    if BattleDefend.announced and client then client:postUserEvent(EVT_BATTLE_SHOW_RESOULT, -1, 0, 0) end
end

-- The rings a raid's result gives the player: lost when it won a star, won otherwise.
function BattleDefend.ringsFor(stars)
    local stake = BattleDefend.sample.rings
    return stars > 0 and stake[2] or -stake[2]
end

-- The battle's own result, from the player's side: what the raid took and the rings are
-- lost, or (rings) won.
function BattleDefend.onBattleEnd(reason)
    local v = BattleDefend.visitor
    if not v then return end
    local battle = world and world:battleCenter()
    local percent = math.floor(client:destroyPercent())
    local stars = Battles and Battles.starsOf and Battles.starsOf(percent) or 0
    local taken = {}
    for _, name in ipairs(RESOURCES) do
        taken[#taken + 1] = { name, battle and battle:harriedResouce(key(name)) or 0 }
    end
    local rings = BattleDefend.ringsFor(stars)
    BattleDefend.result = { stars = stars, percent = percent, taken = taken, rings = rings,
                            crystal = taken[1][2], magicspring = taken[2][2] }
    v:onReceiveBattleStars(stars, percent)
    for _, line in ipairs(taken) do v:onReceivedResultCellData(key(line[1]), line[2], false) end
    v:onReceivedResultCellData(key("RING"), rings, rings >= 0)
    if battle then battle:notifyStatBattleResoult(SAMPLE_VIDEO, "sample defence") end
    BattleDefend.fighting = nil
    if BattleDeployedUpdater and BattleDeployedUpdater.defenceFought then
        BattleDeployedUpdater.defenceFought(BattleDefend.result)
    end
    if client then client:postUserEvent(EVT_BATTLE_SHOW_RESOULT, 0, 0, 0) end
end

function BattleDefend.visitResoult(v) end

-- The store names the file (a free id when the sample's is taken): kept under that name.
function BattleDefend.onVideoShootingFinish(first, second)
    BattleDefend.savedVideo = first
    if videoMgr then videoMgr:addVideo(second) end
end
