-- The players the profile and the VIP window read, from local sample data: the player
-- (level 12, no guild, VIP level 0 with 50 points) and the answers the screens wait
-- for, posted as the user events a server's replies would raise.

local EVT_INVITE_USED = 0
local EVT_LOAD_VIP_INFO = 22
local EVT_FIGHT_NUM_OK = 29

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
}

local me = Players.me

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
local heads = { "dlg_gem.png", "dlg_green.png", "dlg_shield.png", "dlg_sword.png", "dlg_door.png",
                "dlg_hammer.png", "dlg_red.png" }
function Texture.getNumPlayerIcon() return Players.icons end
function Texture.getPlayerIcon(icon) return heads[icon] or heads[1] end
-- 1 the selected cell, 2 the others.
function Texture.getPlayerIconBg(kind) return kind == 1 and "dlg_gem.png" or "dlg_grey.png" end
-- Levels count from 1 here.
function Texture.getVipIcon(level) return level > 1 and "dlg_gem.png" or "dlg_grey.png" end
