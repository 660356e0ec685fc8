-- The players the players' screens read, from local sample data: the player (level 12,
-- no guild, VIP level 0 with 50 points), a neighbour with a guild, the guild, the
-- player's achievements and the remains of a battle; the answers the screens wait for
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

Players = {
    me = {
        id = "100234",
        name = "Rowan",
        level = 12,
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
        { 2, "TID_ACHIEVEMENT_RAIDER", "TID_ACHIEVEMENT_RAIDER_INFO", 2, 14, 25, 1, 50, 5 },
        { 3, "TID_ACHIEVEMENT_HOARDER", "TID_ACHIEVEMENT_HOARDER_INFO", 1, 30, 100, 1, 100, 10 },
    },
    -- building object id, resource type, amount, destruction percent
    remains = { { 1, 7, 40, 100 }, { 2, 7, 25, 60 } },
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
function UserManage.getMeCamp() return me.camp end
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
function OtherPlayerInfo.getOtherPlayerBaseInfo(playerId, aid, pid)
    -- -1: the base is loaded, the curtain may open.
    client:postUserEvent(EVT_GETOTHERPLAYER_INFO_OK, -1, 0, 0)
end
function OtherPlayerInfo.getOtherPlayerGuildId() return other.guildId end
function OtherPlayerInfo.getOtherPlayerGuildInfo(guildId) client:postUserEvent(EVT_LOAD_GUILD_OK, 0, 0, 0) end
function OtherPlayerInfo.getOtherPlayerHd() return other.icon end
function OtherPlayerInfo.getOtherPlayerCd() return other.invite end
function OtherPlayerInfo.getOtherPlayerPt() return other.post end
function OtherPlayerInfo.clearData() end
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
function BigMapMgr.getPreMode() return 0 end

-- The player's achievements and the VIP gift.
Achievement = Achievement or {}
function Achievement.getAchievementList(playerId) client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0) end
function Achievement.visit(visitor, all, other)
    for _, a in ipairs(Players.achievements) do
        visitor:onReceiveAchievement(a[1], text(a[2]), text(a[3]), a[4], a[5], a[6], a[7], a[8], a[9])
    end
    visitor:onReceiveVipAchievement(me.vipLevel, false, 0, 0, 0)
end
function Achievement.getReward(id)
    for _, a in ipairs(Players.achievements) do
        if a[1] == id and a[7] < a[4] then a[7] = a[7] + 1 end
    end
    client:postUserEvent(EVT_LOAD_ACHIEVEMENT_OK, 0, 0, 0)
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
function UserManage.getMeRing() return 1020 end

-- The remains of the last battle, collected one by one.
PickRemains = PickRemains or {}
local collected = {}
local function collect(visitor, index)
    local r = Players.remains[index]
    if r and not collected[index] then
        collected[index] = true
        visitor:onReceiveRemains(1, r[1], r[2], r[3], 0)
        return true
    end
    return false
end
function PickRemains.visitDefenseInfo(visitor)
    visitor:onReceiveOtherPlayerInfo(other.name, other.level, other.ring, other.camp, other.id)
    visitor:onReceiveOtherPlayerGuildInfo(Players.guild.name, Players.guild.flag)
end
function PickRemains.visitRemains(visitor)
    for index, r in ipairs(Players.remains) do
        if not collected[index] then visitor:onReceiveRemains(0, r[1], r[2], r[3], r[4]) end
    end
end
function PickRemains.getIsExistRemains()
    for index in ipairs(Players.remains) do
        if not collected[index] then return 1 end
    end
    return 0
end
local pickingAll = false
function PickRemains.pickAll() pickingAll = true end
function PickRemains.effect(visitor)
    if not pickingAll then return end
    for index in ipairs(Players.remains) do
        if collect(visitor, index) then return end
    end
    pickingAll = false
end
function PickRemains.pick(visitor, objectId)
    for index, r in ipairs(Players.remains) do
        if r[1] == objectId then return collect(visitor, index) end
    end
    return false
end
function PickRemains.getTrophy() end
function PickRemains.submit() end
