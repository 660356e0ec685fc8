-- The replay screen's answers about the video it plays, from a local sample (no
-- server): the sample battle of air-ship routes against the sample base, watched by
-- the defender. Its attacker flies under a guild's flag, the defender has none.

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

-- The sample keeps nothing beside the video.
function Replay.cleanExtraData() end

-- Until the home base's guilds are loaded, the guild pictures of the shell's sheet.
Texture.getGuildIcon = Texture.getGuildIcon or function(flag)
    return "guild_icon_" .. (flag % 5) .. ".png"
end
