-- The guilds the guild castle shows, from local sample data: three guilds, one of them
-- (the Skyfort Wardens) the player's once Guilds.enter() has run, with a chairman, a
-- vice chairman, elders and members. The answers a server would give arrive as the
-- user events its replies would raise; a post change the requester's post does not
-- allow and a creation the crystals do not cover are refused with a non-zero result.

local EVT_LOAD_GUILD_OK = 13
local EVT_CREATE_GUILD = 14
local EVT_EXIT_GUILD = 16

local MEMBER, ELDER, VICE, CHAIRMAN = 1, 2, 3, 4
local CREATE_COST = 1000

Guilds = {
    -- id, name, flag, announcement, join type, trophies needed, members
    list = {
        {
            id = 5150, name = "Skyfort Wardens", flag = 2, announcement = "", joinType = 0, needRing = 600,
            -- id, name, level, trophies, post, donated, received
            members = {
                { 100234, "Rowan", 12, 1020, CHAIRMAN, 40, 12 },
                { 100311, "Isla", 14, 1180, VICE, 85, 30 },
                { 100402, "Bram", 11, 940, ELDER, 22, 41 },
                { 100455, "Wren", 10, 880, ELDER, 18, 9 },
                { 100518, "Tam", 8, 610, MEMBER, 4, 20 },
                { 100560, "Oli", 7, 600, MEMBER, 0, 6 },
            },
        },
        {
            id = 5211, name = "Stone Owls", flag = 4, announcement = "Quiet raids.", joinType = 1, needRing = 400,
            members = { { 100700, "Moro", 9, 700, CHAIRMAN, 3, 3 }, { 100701, "Lia", 6, 420, MEMBER, 0, 1 } },
        },
        {
            id = 5307, name = "Ember Crows", flag = 1, announcement = "", joinType = 2, needRing = 1400,
            members = { { 100800, "Kade", 20, 1900, CHAIRMAN, 120, 40 } },
        },
    },
    joined = nil,
    found = nil,
    pending = nil,
    requests = {},
    mails = {},
}

local function myId() return tonumber(UserManage.getMeId()) end

local function guildById(id)
    for _, g in ipairs(Guilds.list) do
        if g.id == id then return g end
    end
end

local function memberOf(g, id)
    for i, m in ipairs(g.members) do
        if m[1] == id then return m, i end
    end
end

local function myPost()
    local g = Guilds.joined
    local me = g and memberOf(g, myId())
    return me and me[5] or 0
end

-- A member as the guild shows him: the player's own row with the player's name, level
-- and trophies, as every other screen shows them.
local function shown(m)
    if m[1] ~= myId() then return m end
    return { m[1], UserManage.getMeName(), UserManage.getMeLv(), UserManage.getMeRing(), m[5], m[6], m[7] }
end

local function totalRing(g)
    local sum = 0
    for _, m in ipairs(g.members) do sum = sum + shown(m)[4] end
    return sum
end

-- The player becomes a member (the chairman, without a post given) of the sample guild.
function Guilds.enter(post)
    local g = Guilds.list[1]
    local me = memberOf(g, myId())
    if me then me[5] = post or CHAIRMAN end
    Guilds.joined = g
end

local players = { getMeGuildId = GuildManage.getMeGuildId, getMePt = UserManage.getMePt }

function GuildManage.getMeGuildId()
    if Guilds.joined then return Guilds.joined.id end
    return players.getMeGuildId()
end
function UserManage.getMePt()
    if Guilds.joined then return myPost() end
    return players.getMePt()
end
function GuildManage.getMeGuildName() return Guilds.joined and Guilds.joined.name or "" end
function GuildManage.getMeGuildBu() return Guilds.joined and Guilds.joined.announcement or "" end

function GuildManage.freshGuildState(visitor) visitor:onFreshSelfGuild() end
function GuildManage.getGuildList()
    Guilds.found = nil
    client:postUserEvent(EVT_LOAD_GUILD_OK, 2, 0, 0)
end
function GuildManage.searchGuild(text)
    Guilds.found = {}
    for _, g in ipairs(Guilds.list) do
        if text ~= "" and string.find(string.lower(g.name), string.lower(text), 1, true) then
            Guilds.found[#Guilds.found + 1] = g
        end
    end
    client:postUserEvent(EVT_LOAD_GUILD_OK, 2, 0, 0)
end
function GuildManage.visitGuildList(visitor)
    for _, g in ipairs(Guilds.found or Guilds.list) do
        visitor:onReceiveGuildBaseInfo(g.id, g.name, g.flag, g.announcement, g.joinType, g.needRing, #g.members,
                                       totalRing(g))
    end
    visitor:onReceiveEnd()
end
function GuildManage.visitGuild(visitor)
    local g = Guilds.joined
    if not g then
        visitor:onReceiveEnd()
        return
    end
    visitor:onReceiveGuildBaseInfo(g.id, g.name, g.flag, g.announcement, g.joinType, g.needRing, #g.members,
                                   totalRing(g))
    visitor:onReceiveMeCareer(myPost())
    for _, member in ipairs(g.members) do
        local m = shown(member)
        visitor:onReceiveMemberInfo(m[1], m[2], m[3], 0, m[4], m[5], m[6], m[7], 0)
    end
    visitor:onReceiveEnd()
end
function GuildManage.deleteGuildInfo() Guilds.joined = nil end

-- What a post may do to another: the new posts a chairman and a vice chairman may give.
local function allowed(mine, theirs, new)
    if mine == CHAIRMAN then return theirs ~= CHAIRMAN end
    if mine == VICE then
        return (theirs == ELDER and new == MEMBER) or (theirs == MEMBER and new == ELDER)
    end
    return false
end

function GuildManage.manageposition(id, post)
    local g = Guilds.joined
    local target = g and memberOf(g, id)
    if not target or not allowed(myPost(), target[5], post) then
        client:postUserEvent(EVT_LOAD_GUILD_OK, 4, 1, 0)
        return
    end
    if post == CHAIRMAN then memberOf(g, myId())[5] = VICE end
    target[5] = post
    client:postUserEvent(EVT_LOAD_GUILD_OK, 3, 0, 0)
end
function GuildManage.fireMember(id)
    local g = Guilds.joined
    local target, index = nil, nil
    if g then target, index = memberOf(g, id) end
    local mine = myPost()
    if not target or id == myId() or not (mine == CHAIRMAN or (mine == VICE and target[5] <= ELDER)) then
        client:postUserEvent(EVT_LOAD_GUILD_OK, 4, 1, 0)
        return
    end
    table.remove(g.members, index)
    client:postUserEvent(EVT_LOAD_GUILD_OK, 3, 0, 0)
end
function GuildManage.quitGuild()
    local g = Guilds.joined
    if not g or (myPost() == CHAIRMAN and #g.members > 1) then
        client:postUserEvent(EVT_EXIT_GUILD, 1, 0, 0)
        return
    end
    local _, index = memberOf(g, myId())
    if index then table.remove(g.members, index) end
    Guilds.joined = nil
    client:postUserEvent(EVT_EXIT_GUILD, 0, 0, 0)
end
function GuildManage.checkIsFired() return false end

function GuildManage.getCreatGuildCost() return CREATE_COST end
GuildInfo = GuildInfo or {}
function GuildInfo.getCreateGuildCost() return CREATE_COST end
function GuildManage.setCreateGuildInfo(name, flag, joinType, needRing, announcement)
    Guilds.pending = { name = name, flag = flag, joinType = joinType, needRing = needRing, announcement = announcement }
end
function GuildManage.costResouce()
    local p = Guilds.pending
    Guilds.pending = nil
    local crystals = ResouceMgr.getResouceWithId and ResouceMgr.getResouceWithId(kestrel.HashString("crystal"):u_id()) or 0
    if not p or Guilds.joined or (crystals or 0) < CREATE_COST then
        client:postUserEvent(EVT_CREATE_GUILD, 1, 0, 0)
        return
    end
    local me = Players and Players.me or { name = "" }
    local g = { id = 6000 + #Guilds.list, name = p.name, flag = p.flag, announcement = p.announcement,
                joinType = p.joinType, needRing = p.needRing,
                members = { { myId(), me.name, me.level or 1, 0, CHAIRMAN, 0, 0 } } }
    Guilds.list[#Guilds.list + 1] = g
    Guilds.joined = g
    client:postUserEvent(EVT_CREATE_GUILD, 0, 0, 0)
end
function GuildManage.changeGuild(flag, joinType, needRing, announcement)
    local g = Guilds.joined
    local mine = myPost()
    if not g or (mine ~= CHAIRMAN and mine ~= VICE) then
        client:postUserEvent(EVT_LOAD_GUILD_OK, 5, 1, 0)
        return
    end
    g.flag, g.joinType, g.needRing, g.announcement = flag, joinType, needRing, announcement
    client:postUserEvent(EVT_LOAD_GUILD_OK, 5, 0, 0)
end
function GuildManage.assistance(text) Guilds.requests[#Guilds.requests + 1] = text end
function GuildManage.sendGuildMail(text) Guilds.mails[#Guilds.mails + 1] = text end

-- The member menu's entries and the castle's frames.
GameSet = GameSet or {}
function GameSet.getMenuLabel(entry)
    if entry >= 1 and entry <= 8 then return kestrel.HashString("TID_GUILD_MENU_" .. entry):u_id() end
    return 0
end
Texture = Texture or {}
function Texture.getGuildIconNum() return Texture.getNumGuildIcon and Texture.getNumGuildIcon() or 1 end
function Texture.getGuildIconBg(chosen) return chosen == 1 and "dlg_gem.png" or "dlg_grey.png" end
local grades = { "dlg_gem.png", "dlg_grey.png", "dlg_hammer.png" }
function Texture.getRankGrade(grade) return grades[grade] or "" end
