-- The replay screen's answers about the video it plays, from a local sample (no
-- server): the sample battle of air-ship routes against the sample base, watched by
-- the defender. Its attacker flies under a guild's flag, the defender has none.

local cjson = require "cjson"

local function key(name)
    return kestrel.HashString(name):u_id()
end

MailMgr = MailMgr or {}
Replay = Replay or {}
Texture = Texture or {}

ReplaySample = {
    attacker = { name = "Ragnar", guild = "Sky Wolves", noGuild = 0, icon = 2 },
    defender = { name = "Sample Base", guild = "", noGuild = 1, icon = -1 },
    viewerAttacked = false,
    -- Crystal and magic water taken, and what stayed in the base.
    plundered = { crystal = 1200, magicspring = 800 },
    remained = { crystal = 3800, magicspring = 2200 },
    -- Rings won by the attacker, lost by the defender.
    rings = { attacker = 18, defender = -18 },
    -- 0: a video with the result badge.
    videoType = 0,
}

function MailMgr.visitVideoInfo(visitor)
    local s = ReplaySample
    visitor:onReceiveIsAttacker(s.viewerAttacked)
    visitor:onReceivedAttacker(s.attacker.name, s.attacker.guild, s.attacker.noGuild, s.attacker.icon)
    visitor:onReceivedDefender(s.defender.name, s.defender.guild, s.defender.noGuild, s.defender.icon)
    for _, kind in ipairs({ "crystal", "magicspring" }) do
        visitor:onReceiverResouces(key(kind), s.plundered[kind])
        visitor:onReceiveRemainResouces(key(kind), s.remained[kind])
    end
    visitor:onReceiveStar(0, s.rings.defender, s.rings.attacker)
end

function MailMgr.getCurVideoType()
    return ReplaySample.videoType
end

-- What the video keeps beside its inputs (attack.lua): what its base held for plunder.
-- The replay's battle is given it again before it starts, so that each plunder books as
-- it did live. A video without it, or with a text that does not read whole, gives none.
local pendingHarriable = nil

local function harriableOf(text)
    local ok, extra = pcall(cjson.decode, text)
    if not ok or type(extra) ~= "table" or type(extra.harriable) ~= "table" then return nil end
    local harriable = {}
    for _, kind in ipairs({ "crystal", "magicspring" }) do
        local n = extra.harriable[kind]
        if n ~= nil then
            if type(n) ~= "number" or n < 0 or n ~= math.floor(n) or n >= 2 ^ 31 then return nil end
            harriable[#harriable + 1] = { kind, n }
        end
    end
    return harriable
end

function Replay.receiveExtraData(text)
    pendingHarriable = harriableOf(text)
end

-- The battle's books were just emptied for the replay.
function Replay.initExtraData()
    local harriable = pendingHarriable
    pendingHarriable = nil
    local battle = world and world:battleCenter()
    if harriable == nil or battle == nil then return end
    for _, entry in ipairs(harriable) do battle:addHarriableResouce(key(entry[1]), entry[2]) end
end

function Replay.cleanExtraData()
    pendingHarriable = nil
end

-- Until the home base's guilds are loaded, the guild pictures of the shell's sheet.
Texture.getGuildIcon = Texture.getGuildIcon or function(flag)
    return "guild_icon_" .. (flag % 5) .. ".png"
end
