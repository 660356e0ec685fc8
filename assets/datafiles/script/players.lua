-- The players the players' screens read, from local sample data: the player (level 5,
-- no guild, VIP level 0 with 50 points), a neighbour with a guild, the guild, the
-- player's achievements and a battle's remains; the answers the screens wait for
-- are posted as the user events a server's replies would raise.

local EVT_INVITE_USED = 0
local EVT_LOAD_GUILD_OK = 13
local EVT_JOIN_GUILD = 15
local EVT_EXIT_GUILD = 16
local EVT_APPLY_JOIN_GUILD = 17
local EVT_LOAD_ACHIEVEMENT_OK = 18
local EVT_LOAD_VIP_INFO = 22
local EVT_FIGHT_NUM_OK = 29
local EVT_GETOTHERPLAYER_INFO_OK = 30
-- The remains screen's way home.
local LEAVE_REMAINS = -1000

Players = {
    me = {
        id = "100234",
        name = "Rowan",
        level = 5,
        camp = 1,
        icon = 3,
        guildId = 1,
        post = 0,
        invite = "RW2041",
        vipLevel = 0,
        vipPoints = 50,
    },
    icons = 7,
    -- The neighbour: a guild member of the other camp's rival, with stores to show.
    other = {
        id = 200517,
        name = "Kestra",
        level = 18,
        ring = 1460,
        camp = 2,
        icon = 5,
        guildId = 4021,
        post = 3,
        invite = "KS7781",
        stats = { 40, 22, 9, 5400 },
        stores = { crystal = { 1500, 1000 }, magicspring = { 620, 2000 } },
    },
    -- The other players the screens name, one entry each, so that a name shows the same
    -- level, trophies and camp wherever it is met (profiles, visits, remains, rankings);
    -- the sample opponent of the battle preparation and the raiders of the battle log
    -- among them. Stats: attacks won, defences won, losses prevented, loot won.
    known = {
        { id = 300101, name = "Sample raider", level = 9, ring = 1320, camp = 2, guildId = 1 },
        { id = 300102, name = "Stormcrest", level = 7, ring = 1150, camp = 2, guildId = 1 },
        { id = 300103, name = "Gullhaven", level = 6, ring = 980, camp = 2, guildId = 1 },
        { id = 300104, name = "Greywolf", level = 12, ring = 1390, camp = 2, guildId = 1 },
        { id = 200530, name = "Moss", level = 15, ring = 1210, camp = 2, guildId = 4021 },
        { id = 200544, name = "Tarn", level = 11, ring = 840, camp = 2, guildId = 1 },
        { id = 200801, name = "Vex", level = 22, ring = 1990, camp = 2, guildId = 1 },
        { id = 100311, name = "Isla", level = 14, ring = 1180, camp = 1, guildId = 1 },
        { id = 100402, name = "Bram", level = 11, ring = 940, camp = 1, guildId = 1 },
    },
    guild = {
        id = 4021,
        name = "Iron Hawks",
        flag = 3,
        announcement = "War on Saturdays.",
        joinType = 1,
        needRing = 800,
        totalRing = 5210,
        members = {
            { 200517, "Kestra", 18, 1460, 3, 120, 40 },
            { 200530, "Moss", 15, 1210, 4, 300, 90 },
            { 200544, "Tarn", 11, 840, 1, 10, 60 },
        },
    },
    -- id, name, condition (text ids), stars earned, progress, target, stars collected,
    -- reward
    achievements = {
        { 1, "TID_ACHIEVEMENT_BUILDER", "TID_ACHIEVEMENT_BUILDER_INFO", 3, 50, 50, 3, 0, 0 },
        { 2, "TID_ACHIEVEMENT_RAIDER", "TID_ACHIEVEMENT_RAIDER_INFO", 2, 14, 25, 1, 100, 10 },
        { 3, "TID_ACHIEVEMENT_HOARDER", "TID_ACHIEVEMENT_HOARDER_INFO", 1, 30, 100, 1, 100, 10 },
    },
}

local me = Players.me

-- A text of the language table, in the player's language.
local function text(id)
    return kestrel.Kestrel:text(kestrel.HashString(id):u_id())
end

UserAccout = UserAccout or {}
function UserAccout.userId() return tonumber(me.id) end

UserManage = UserManage or {}
function UserManage.getMeName() return me.name end
function UserManage.getMeId() return me.id end
function UserManage.getMeLv() return me.level end
-- The camp the player chose (account.lua); the sample's own before one is chosen.
function UserManage.getMeCamp() return Account and Account.current or me.camp end
function UserManage.getMeIcon() return me.icon end
function UserManage.setMeIcon(icon) me.icon = icon end
function UserManage.getMePt() return me.post end
function UserManage.getMeInviteNum() return me.invite end
function UserManage.useInviteNum(code)
    if code ~= me.invite then client:postUserEvent(EVT_INVITE_USED, 0, 0, 0) end
end

GuildManage = GuildManage or {}
function GuildManage.getMeGuildId() return me.guildId end
function GuildManage.getMeGuildName() return "" end
function GuildManage.getMeGuildFlag() return 0 end

DataConfig = DataConfig or {}
function DataConfig.visibleAtInviteCode() return true end
function DataConfig.getMaxVipLv() return 5 end

VIP = VIP or {}
function VIP.getVIPInfo() client:postUserEvent(EVT_LOAD_VIP_INFO, me.vipLevel, me.vipPoints, 0) end

-- A player of the sample by id or by name: the neighbour, or one of the others known;
-- nil for a name never met.
local function findPlayer(field, value)
    if value == nil then return nil end
    if Players.other[field] == value then return Players.other end
    for _, p in ipairs(Players.known) do
        if p[field] == value then return p end
    end
    return nil
end
function Players.byId(id) return findPlayer("id", tonumber(id)) end
function Players.byName(name) return findPlayer("name", name) end

-- The player's statistics, from the one state: the attacks won (world/standing.lua),
-- the defences fought whose raider won no star and those he took nothing from
-- (world/defence.lua), and the plunder of the attacks kept (attack.lua).
function Players.myStats()
    local wins = Standing and Standing.wins() or 0
    local defended, prevented = 0, 0
    local state = SampleState and SampleState.load()
    for _, d in ipairs(state and state.defences or {}) do
        if d.stars == 0 then defended = defended + 1 end
        if d.crystal + d.magicspring == 0 then prevented = prevented + 1 end
    end
    local gained = 0
    for _, r in ipairs(Battles and Battles.all and Battles.all() or {}) do gained = gained + r.crystal + r.magicspring end
    return { wins, defended, prevented, gained }
end

-- The statistics asked for last: the player's own, or another's.
local statsOf = nil
FightAndArmNum = FightAndArmNum or {}
function FightAndArmNum.getFightAndArmNum(userId)
    statsOf = tonumber(userId)
    client:postUserEvent(EVT_FIGHT_NUM_OK, 0, 0, 0)
end
function FightAndArmNum.getFightAndArmNumList(visitor)
    local stats
    -- The player's own profile asks for its account (0 where the account answers none).
    if statsOf == nil or statsOf == 0 or statsOf == tonumber(me.id) then
        stats = Players.myStats()
    else
        local p = Players.byId(statsOf)
        stats = p and p.stats or { 0, 0, 0, 0 }
    end
    visitor:onReceiveFightAndArmNum(stats[1], stats[2], stats[3], stats[4])
end

Texture = Texture or {}
local heads = { "head_1.png", "head_2.png", "head_3.png", "head_4.png", "head_5.png", "head_6.png", "head_7.png" }
function Texture.getNumPlayerIcon() return Players.icons end
function Texture.getPlayerIcon(icon) return heads[icon] or heads[1] end
-- 1 the selected cell, 2 the others.
function Texture.getPlayerIconBg(kind) return kind == 1 and "dlg_gem.png" or "dlg_grey.png" end
-- Levels count from 1 here.
function Texture.getVipIcon(level) return level > 1 and "vip_on.png" or "vip_off.png" end

-- Another player's profile and base: the player of the id asked (the world map's towns
-- name their owner's), the neighbour for an id the sample does not know.
local other = Players.other
local visited = other

OtherPlayerInfo = OtherPlayerInfo or {}
function OtherPlayerInfo.getOtherPlayerInfo(playerId)
    visited = Players.byId(playerId) or other
    client:postUserEvent(EVT_GETOTHERPLAYER_INFO_OK, 0, 0, 0)
end
-- A visit that began on the world map (a town's scout) leads back to the map.
local WORLD_MAP_VISIT = 15
local visitFromMap = false
function OtherPlayerInfo.getOtherPlayerBaseInfo(playerId, aid, pid)
    visited = Players.byId(playerId) or other
    local mode = client:getGameMode()
    visitFromMap = mode == WORLD_MAP_VISIT
    -- The sample has one base for the others: the opponent's (embattle.lua), built
    -- behind the curtain as on the way to a battle. Building it puts the scene in the
    -- home's mode; the visit keeps its own.
    if LuaEntry and LuaEntry.loadHomeBuilding then LuaEntry.loadHomeBuilding() end
    client:setGameMode(mode)
    -- -1: the base is loaded, the curtain may open.
    client:postUserEvent(EVT_GETOTHERPLAYER_INFO_OK, -1, 0, 0)
end
function OtherPlayerInfo.getOtherPlayerGuildId() return visited.guildId or 1 end
function OtherPlayerInfo.getOtherPlayerGuildInfo(guildId) client:postUserEvent(EVT_LOAD_GUILD_OK, 0, 0, 0) end
function OtherPlayerInfo.getOtherPlayerHd() return visited.icon or other.icon end
function OtherPlayerInfo.getOtherPlayerCd() return visited.invite or "" end
function OtherPlayerInfo.getOtherPlayerPt() return visited.post or 0 end
function OtherPlayerInfo.clearData() visitFromMap = false end
function OtherPlayerInfo.visitOtherPlayerBaseInfo(visitor)
    visitor:onReceiveOtherPlayerInfo(visited.name, visited.level, visited.ring, visited.camp, visited.id)
end
function OtherPlayerInfo.visitOtherPlayerGuildInfo(visitor)
    visitor:onReceiveOtherPlayerGuildInfo(Players.guild.name, Players.guild.flag)
end

ResouceMgr = ResouceMgr or {}
function ResouceMgr.setVisitor(visitor) ResouceMgr.visitor = visitor end

-- The stores of the player visited: the battle preparation's opponent has what his
-- attack may plunder (embattle.lua), in stores of his town hall's room; the others the
-- sample's own, or none.
local OPPONENT_ROOM = 4000
function OtherPlayerInfo.visitStores(visitor)
    local stores = visited.stores
    local opponent = BattleEmbattle and BattleEmbattle.opponent
    if opponent and visited.name == opponent.name then
        stores = { crystal = { opponent.crystal, OPPONENT_ROOM }, magicspring = { opponent.magicspring, OPPONENT_ROOM } }
    end
    for name, store in pairs(stores or {}) do
        visitor:onUpdateResource(kestrel.HashString(name):u_id(), store[1], store[2])
    end
end

BigMapMgr = BigMapMgr or {}
function BigMapMgr.getPreMode() return visitFromMap and 1 or 0 end

-- The player's achievements and the VIP gift. The builder's stars are the sample
-- player's from before this device; the raider's count the attacks won (world/standing.lua)
-- and the hoarder's the crystal stored now (world/resources.lua), each star earned
-- staying earned. The stars collected are kept with the account. A star's reward is
-- collected once it is earned, and only then.
Achievement = Achievement or {}
local counted = {
    raider = { id = 2, name = "TID_ACHIEVEMENT_RAIDER", info = "TID_ACHIEVEMENT_RAIDER_INFO",
               targets = { 1, 10, 25 }, rewards = { { 50, 5 }, { 100, 10 }, { 200, 20 } },
               count = function() return Standing and Standing.wins() or 0 end },
    -- The sample player stored the first star's crystal before this device.
    hoarder = { id = 3, name = "TID_ACHIEVEMENT_HOARDER", info = "TID_ACHIEVEMENT_HOARDER_INFO",
                targets = { 1000, 10000, 50000 }, rewards = { { 100, 10 }, { 300, 20 }, { 500, 50 } }, before = 1,
                count = function()
                    return ResouceMgr and ResouceMgr.getResouceWithId
                        and ResouceMgr.getResouceWithId(kestrel.HashString("crystal"):u_id()) or 0
                end },
}
local countedById = { [2] = counted.raider, [3] = counted.hoarder }

-- The stars of each counted achievement collected, as the account keeps them.
local function collectedStars()
    local saved = Account and Account.get and Account.get("achievements")
    local out = {}
    for name, a in pairs(counted) do
        local n = type(saved) == "table" and saved[name] or a.before or 0
        if type(n) ~= "number" or n < 0 or n > #a.targets or n ~= math.floor(n) then n = a.before or 0 end
        out[name] = n
    end
    return out
end

local function nameOf(a)
    for name, entry in pairs(counted) do
        if entry == a then return name end
    end
end

-- A counted achievement's row: stars earned, progress towards the next, stars collected
-- and the reward of the next star to collect.
local function countedRow(a)
    local done = a.count()
    local collected = collectedStars()[nameOf(a)]
    local stars = 0
    for _, target in ipairs(a.targets) do
        if done >= target then stars = stars + 1 end
    end
    stars = math.max(stars, collected)
    local target = a.targets[math.min(stars + 1, #a.targets)]
    local reward = a.rewards[math.min(collected + 1, #a.rewards)]
    return { a.id, a.name, a.info, stars, math.min(done, target), target, collected, reward[1], reward[2] }
end

local function rows(other)
    local list = {}
    for _, a in ipairs(Players.achievements) do
        local c = countedById[a[1]]
        list[#list + 1] = (c and not other) and countedRow(c) or a
    end
    return list
end

-- The stars earned whose reward waits (the home screen's knapsack badge).
function Achievement.waiting()
    local n = 0
    for _, a in pairs(counted) do
        local row = countedRow(a)
        n = n + math.max(0, row[4] - row[7])
    end
    return n
end

-- The home screen's badges follow what is left to collect.
local EVT_CORNER_MARKS = 39
local function tellMarks()
    local waiting = Achievement.waiting()
    client:postUserEvent(EVT_CORNER_MARKS, waiting, 0, waiting)
end

function Achievement.getAchievementList(playerId) client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0) end
function Achievement.visit(visitor, all, other)
    for _, a in ipairs(rows(other)) do
        visitor:onReceiveAchievement(a[1], text(a[2]), text(a[3]), a[4], a[5], a[6], a[7], a[8], a[9])
    end
    visitor:onReceiveVipAchievement(me.vipLevel, false, 0, 0, 0)
end
-- The reward of the next star earned and not collected: its crystal and gems.
function Achievement.getReward(id)
    local a = countedById[id]
    local row = a and countedRow(a) or nil
    if row == nil or row[4] <= row[7] then
        if tips then tips:addTips(text("TID_ACHIEVEMENT_ACCEPT_FAILED"), true) end
        client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0)
        return
    end
    local reward = a.rewards[row[7] + 1]
    -- A reward the stores cannot hold waits, and the player is told why.
    if ResouceMgr and ResouceMgr.holdsAll and not ResouceMgr.holdsAll({ crystal = reward[1], Diamond = reward[2] }) then
        client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0)
        return
    end
    local kept = collectedStars()
    kept[nameOf(a)] = row[7] + 1
    if Account and Account.put then Account.put("achievements", kept) end
    if ResouceMgr and ResouceMgr.earn then
        ResouceMgr.earn(kestrel.HashString("crystal"):u_id(), reward[1])
        ResouceMgr.earn(kestrel.HashString("Diamond"):u_id(), reward[2])
    end
    client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0)
    tellMarks()
end
function Achievement.getVipReward() end

-- The guild: the player may apply to it.
function GuildManage.loadGuildDetails(guildId) client:postUserEvent(EVT_LOAD_GUILD_OK, 1, 0, 0) end
function GuildManage.visitGuildView(visitor)
    local g = Players.guild
    visitor:onReceiveGuildBaseInfo(g.id, g.name, g.flag, g.announcement, g.joinType, g.needRing, #g.members,
                                   g.totalRing)
    visitor:onReceiveMeCareer(0)
    for _, m in ipairs(g.members) do
        visitor:onReceiveMemberInfo(m[1], m[2], m[3], 0, m[4], m[5], m[6], m[7], 0)
    end
    visitor:onReceiveEnd()
end
function GuildManage.checkHaveGuildCaste() return true end
function GuildManage.joinGuild(guildId) client:postUserEvent(EVT_JOIN_GUILD, 0, 0, 0) end
function GuildManage.applyJoinGuild(guildId) client:postUserEvent(EVT_APPLY_JOIN_GUILD, 0, 0, 0) end
function GuildManage.quitGuild() client:postUserEvent(EVT_EXIT_GUILD, 0, 0, 0) end
function UserManage.getMeRing() return Standing and Standing.rings() or 1020 end

-- The remains of the battle whose trophy the battle log's Collect opened (home.lua's
-- Trophies.collecting): what it left lies on buildings of the base, each picked by a
-- tap or all of them one by one; each goes into the stores. What is still there when
-- the screen closes is the player's too, and the battle leaves the log.
PickRemains = PickRemains or {}
-- The remains' model: datafiles/scene/nodes/common/7.x.
local REMAINS_MODEL = 7
local sites = {}
local pickingAll = false

local function hash(name)
    return kestrel.HashString(name):u_id()
end

-- The battle's remains laid on the base: crystal by the town hall, magic water by a
-- tower (the first building of the base when it has neither).
function PickRemains.prepare(entry)
    sites = {}
    pickingAll = false
    local left = entry and entry.left or {}
    for _, place in ipairs({ { "crystal", "TownHall" }, { "magicspring", "Tower" } }) do
        local amount = left[place[1]] or 0
        local building = HomeBase and (HomeBase.ofType(place[2])[1] or (HomeBase.list[1] or {}).object)
        if amount > 0 and building ~= nil then
            sites[#sites + 1] = { id = building:ID(), resource = place[1], amount = amount }
        end
    end
end

local function collect(visitor, site)
    if site.picked then return false end
    site.picked = true
    if ResouceMgr and ResouceMgr.earn then ResouceMgr.earn(hash(site.resource), site.amount) end
    if visitor then visitor:onReceiveRemains(1, site.id, hash(site.resource), site.amount, 0) end
    return true
end

function PickRemains.visitDefenseInfo(visitor)
    local entry = Trophies and Trophies.collecting
    if entry == nil then
        visitor:onReceiveOtherPlayerInfo(other.name, other.level, other.ring, other.camp, other.id)
        return
    end
    -- The battle's opponent, as every screen shows him.
    local p = Players.byName(entry.name) or { level = 1, ring = 0, camp = other.camp, id = 0 }
    visitor:onReceiveOtherPlayerInfo(entry.name, p.level, p.ring, p.camp, p.id)
    if entry.noGuild ~= 1 then visitor:onReceiveOtherPlayerGuildInfo(entry.guildName, entry.guildIcon) end
end
function PickRemains.visitRemains(visitor)
    for _, site in ipairs(sites) do
        if not site.picked then visitor:onReceiveRemains(0, site.id, REMAINS_MODEL, site.amount, 0) end
    end
end
function PickRemains.getIsExistRemains()
    for _, site in ipairs(sites) do
        if not site.picked then return 1 end
    end
    return 0
end
function PickRemains.pickAll() pickingAll = true end
function PickRemains.effect(visitor)
    if not pickingAll then return end
    for _, site in ipairs(sites) do
        if collect(visitor, site) then return end
    end
    pickingAll = false
end
function PickRemains.pick(visitor, objectId)
    for _, site in ipairs(sites) do
        if site.id == objectId then return collect(visitor, site) end
    end
    return false
end
-- Nothing was left to pick: the trophy is taken, and the player goes home.
function PickRemains.getTrophy()
    client:postUserEvent(LEAVE_REMAINS, 0, 0, 0)
end
function PickRemains.submit()
    for _, site in ipairs(sites) do collect(nil, site) end
    sites = {}
    pickingAll = false
    if Trophies and Trophies.finishCollect then Trophies.finishCollect() end
end
