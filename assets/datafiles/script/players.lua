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
        -- Attacks won, defences won, losses prevented, loot taken.
        stats = { 14, 9, 3, 1200 },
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

FightAndArmNum = FightAndArmNum or {}
function FightAndArmNum.getFightAndArmNum(userId) client:postUserEvent(EVT_FIGHT_NUM_OK, 0, 0, 0) end
function FightAndArmNum.getFightAndArmNumList(visitor)
    visitor:onReceiveFightAndArmNum(me.stats[1], me.stats[2], me.stats[3], me.stats[4])
end

Texture = Texture or {}
local heads = { "head_1.png", "head_2.png", "head_3.png", "head_4.png", "head_5.png", "head_6.png", "head_7.png" }
function Texture.getNumPlayerIcon() return Players.icons end
function Texture.getPlayerIcon(icon) return heads[icon] or heads[1] end
-- 1 the selected cell, 2 the others.
function Texture.getPlayerIconBg(kind) return kind == 1 and "dlg_gem.png" or "dlg_grey.png" end
-- Levels count from 1 here.
function Texture.getVipIcon(level) return level > 1 and "vip_on.png" or "vip_off.png" end

-- Another player's profile and base: the neighbour stands in for every player id.
local other = Players.other

OtherPlayerInfo = OtherPlayerInfo or {}
function OtherPlayerInfo.getOtherPlayerInfo(playerId) client:postUserEvent(EVT_GETOTHERPLAYER_INFO_OK, 0, 0, 0) end
-- A visit that began on the world map (a town's scout) leads back to the map.
local WORLD_MAP_VISIT = 15
local visitFromMap = false
function OtherPlayerInfo.getOtherPlayerBaseInfo(playerId, aid, pid)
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
function OtherPlayerInfo.getOtherPlayerGuildId() return other.guildId end
function OtherPlayerInfo.getOtherPlayerGuildInfo(guildId) client:postUserEvent(EVT_LOAD_GUILD_OK, 0, 0, 0) end
function OtherPlayerInfo.getOtherPlayerHd() return other.icon end
function OtherPlayerInfo.getOtherPlayerCd() return other.invite end
function OtherPlayerInfo.getOtherPlayerPt() return other.post end
function OtherPlayerInfo.clearData() visitFromMap = false end
function OtherPlayerInfo.visitOtherPlayerBaseInfo(visitor)
    visitor:onReceiveOtherPlayerInfo(other.name, other.level, other.ring, other.camp, other.id)
end
function OtherPlayerInfo.visitOtherPlayerGuildInfo(visitor)
    visitor:onReceiveOtherPlayerGuildInfo(Players.guild.name, Players.guild.flag)
end

ResouceMgr = ResouceMgr or {}
function ResouceMgr.setVisitor(visitor) ResouceMgr.visitor = visitor end
function ResouceMgr.visitResouce(visitor, flag)
    for name, store in pairs(other.stores) do
        visitor:onUpdateResource(client:hashVal(name), store[1], store[2])
    end
end

Energy = Energy or {}
function Energy.getEveryCost(kind) return 2 end

BigMapMgr = BigMapMgr or {}
function BigMapMgr.getPreMode() return visitFromMap and 1 or 0 end

-- The player's achievements and the VIP gift. The builder's and the hoarder's stars are
-- the sample player's from before this device; the raider's count the attacks won
-- (world/standing.lua), and the stars collected are kept with the account. A star's
-- reward is collected once it is earned, and only then.
Achievement = Achievement or {}
local raider = { id = 2, targets = { 1, 10, 25 }, rewards = { { 50, 5 }, { 100, 10 }, { 200, 20 } } }

local function raiderCollected()
    local saved = Account and Account.get and Account.get("achievements")
    local n = type(saved) == "table" and saved.raider or 0
    if type(n) ~= "number" or n < 0 or n > 3 or n ~= math.floor(n) then return 0 end
    return n
end

-- The raider's row: stars earned, progress towards the next, stars collected and the
-- reward of the next star to collect.
local function raiderRow()
    local wins = Standing and Standing.wins() or 0
    local stars = 0
    for _, target in ipairs(raider.targets) do
        if wins >= target then stars = stars + 1 end
    end
    local collected = math.min(raiderCollected(), stars)
    local target = raider.targets[math.min(stars + 1, #raider.targets)]
    local reward = raider.rewards[math.min(collected + 1, #raider.rewards)]
    return { raider.id, "TID_ACHIEVEMENT_RAIDER", "TID_ACHIEVEMENT_RAIDER_INFO", stars, math.min(wins, target), target,
             collected, reward[1], reward[2] }
end

local function rows(other)
    local list = {}
    for _, a in ipairs(Players.achievements) do
        list[#list + 1] = (a[1] == raider.id and not other) and raiderRow() or a
    end
    return list
end

-- The stars earned whose reward waits (the home screen's knapsack badge).
function Achievement.waiting()
    local row = raiderRow()
    return math.max(0, row[4] - row[7])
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
    local row = id == raider.id and raiderRow() or nil
    if row == nil or row[4] <= row[7] then
        if tips then tips:addTips(text("TID_ACHIEVEMENT_ACCEPT_FAILED"), true) end
        client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0)
        return
    end
    local reward = raider.rewards[row[7] + 1]
    if ResouceMgr and ResouceMgr.earn then
        ResouceMgr.earn(kestrel.HashString("crystal"):u_id(), reward[1])
        ResouceMgr.earn(kestrel.HashString("Diamond"):u_id(), reward[2])
    end
    if Account and Account.put then Account.put("achievements", { raider = row[7] + 1 }) end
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
    visitor:onReceiveOtherPlayerInfo(entry.name, other.level, other.ring, other.camp, other.id)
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
