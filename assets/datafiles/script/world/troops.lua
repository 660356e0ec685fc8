-- The player's army, as the server would list it: the soldiers and spells ready for a
-- battle (in no particular order: the troop strip puts them in its own), the two
-- troops the guild lent, and the guild's flag with the pictures of the guild flags.

local function key(name)
    return kestrel.HashString(name):u_id()
end

-- Name, level (from 0) and count.
local soldiers = {
    { "Treants", 0, 2 },
    { "Archers", 2, 12 },
    { "Oracle", 0, 3 },
    { "Infantry", 3, 25 },
    { "Griffin", 1, 4 },
    { "BountyHunter", 1, 8 },
    { "WindSpirit", 0, 5 },
    { "IntrepidPioneer", 2, 6 },
}
local spells = {
    { "BerserkSpell", 0, 1 },
    { "FireBallSpell", 2, 3 },
    { "HealingSpell", 1, 2 },
}
local lent = {
    { "Archers", 4, 1 },
    { "Infantry", 5, 1 },
}

local function deliver(visitor, list, method)
    for _, troop in ipairs(list) do
        visitor[method](visitor, key(troop[1]), troop[2], troop[3])
    end
end

TroopMgr = TroopMgr or {}

function TroopMgr.visitSoldier(visitor)
    deliver(visitor, soldiers, "onReceiveSoldier")
end

function TroopMgr.visitSpell(visitor)
    deliver(visitor, spells, "onReceiveSpell")
end

function TroopMgr.getGuildTroopNum()
    return #lent
end

function TroopMgr.visitGuildSoldier(visitor)
    deliver(visitor, lent, "onReceiveSoldier")
end

GuildManage = GuildManage or {}

function GuildManage.getMeGuildId()
    return 4021
end

function GuildManage.getMeGuildFlag()
    return 13
end

Texture = Texture or {}

local guildIcons = 5

function Texture.getNumGuildIcon()
    return guildIcons
end

function Texture.getGuildIcon(flag)
    return "guild_icon_" .. (flag % guildIcons) .. ".png"
end
