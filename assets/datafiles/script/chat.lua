-- The chat's and the rankings' answers, from a local sample feed (no server): camp
-- messages of both camps, the guild channel with a message, a shared battle, a troop
-- request, a join request and a line of news, the camp contest, and the player and
-- guild rankings. A refresh is answered as the server's reply would be: the channel's
-- new entries wait until the chat's refresh event (9) asks for them; the rankings
-- answer with their event (24) and the table asked for.

local EVT_CHAT = 9
local EVT_RANK = 24
local EVT_VIDEO_PREPARE_OK = 44
local RANK_CAMP, RANK_GUILD, RANK_PLAYER = 1, 2, 3
local CAMP_KIND, BATTLE_KIND, GUILD_KIND = 100, 1, 2
local SECOND = 1000

local function key(name)
    return kestrel.HashString(name):u_id()
end

local function myId()
    return tonumber(UserManage and UserManage.getMeId and UserManage.getMeId()) or 0
end

Chat = {
    -- Sender id (0: the player), name, post, guild id (1: none), guild icon, guild name,
    -- words, seconds ago (as the feed is loaded; then when it was sent, by the program's
    -- clock); oldest first, as they arrive.
    camp = {
        { 200517, "Kestra", 4, 4021, 3, "Iron Hawks", "Mankind holds the north pass!", 3600 },
        { 200544, "Tarn", 1, 1, 0, "", "Looking for a guild, trophies 900.", 1800 },
        { 200611, "Quill", 2, 4040, 2, "Storm Crows", "Who has the camp buff this week?", 600 },
        { 200530, "Moss", 1, 4021, 3, "Iron Hawks", "gg", 240 },
        { 0, "", 0, 1, 0, "", "Anyone up for a raid?", 30 },
    },
    -- Guild entries: each with its kind and what it carries, and its age as the camp's
    -- (`ago`, then `sent`).
    guild = {
        { kind = GUILD_KIND, sender = 100311, name = "Isla", post = 3, words = "Donate archers please!", ago = 5400 },
        { kind = BATTLE_KIND, sender = 100402, name = "Bram", post = 2, ago = 2700,
          video = 7001, result = 0, enemy = "Vex", enemyGuild = "Night Owls", icon = 1, percent = 75, ring = 12 },
        { kind = GUILD_KIND, sender = 100518, name = "Tam", post = 1, ago = 1200,
          troops = { filled = 10, capacity = 25, given = 0 } },
        { kind = GUILD_KIND, sender = 100700, name = "Moro", post = 0, ago = 900, apply = 100700 },
        { kind = GUILD_KIND, sender = 100455, name = "Wren", post = 2, ago = 300, inform = "Wren is now an elder." },
    },
    -- What the next refresh of each channel delivers.
    pending = { camp = {}, guild = {} },
    blocked = {},
    reports = {},
    refreshes = 0,
}

-- When the messages were sent is kept by the program's clock (os.time, seconds), as
-- the mails' ages are: the client's clock, the server's time as last heard and moved on
-- by timers that may pause, stands still or jumps at times. A message reaches the chat
-- stamped in the client's time, its age the program clock's.
local function wall()
    return os.time()
end

local function stamped(sent)
    return client:getTime() - math.max(0, wall() - sent) * SECOND
end

do
    local loaded = wall()
    for _, m in ipairs(Chat.camp) do m[8] = loaded - m[8] end
    for _, e in ipairs(Chat.guild) do
        e.sent = loaded - e.ago
        e.ago = nil
    end
end

-- The player's own messages are kept with the account ("chatSent": the channel, the
-- words and when they were sent by the wall clock), so they are in the feed after a
-- restart; the newest KEPT_SENT of them.
local KEPT_SENT = 50
local sentAdopted = false

local function validSent(saved)
    if type(saved) ~= "table" or #saved > KEPT_SENT then return false end
    for _, m in ipairs(saved) do
        if type(m) ~= "table" or (m.c ~= "camp" and m.c ~= "guild") or type(m.w) ~= "string" or #m.w > 240
            or type(m.t) ~= "number" or m.t ~= m.t then
            return false
        end
    end
    return true
end

-- An entry joins the feed (oldest first) where the time it was sent puts it.
local function insertBySent(list, entry, sent, sentOf)
    for i, other in ipairs(list) do
        if sentOf(other) > sent then
            table.insert(list, i, entry)
            return
        end
    end
    list[#list + 1] = entry
end

-- The kept messages join the feed once a run, before the chat first lists it; a record
-- that does not read whole adds nothing.
local function adoptSent()
    if sentAdopted or not (Account and Account.get) then return end
    sentAdopted = true
    local saved = Account.get("chatSent")
    if not validSent(saved) then return end
    for _, m in ipairs(saved) do
        if m.c == "camp" then
            insertBySent(Chat.camp, { 0, "", 0, 1, 0, "", m.w, m.t }, m.t, function(e) return e[8] end)
        else
            insertBySent(Chat.guild, { kind = GUILD_KIND, sender = 0, name = "", post = 0, words = m.w, sent = m.t },
                         m.t, function(e) return e.sent end)
        end
    end
end

local function keepSent(channel, text)
    if not (Account and Account.get and Account.put) then return end
    local saved = Account.get("chatSent")
    if not validSent(saved) then saved = {} end
    saved[#saved + 1] = { c = channel, w = text, t = wall() }
    while #saved > KEPT_SENT do table.remove(saved, 1) end
    Account.put("chatSent", saved)
end

local function post(channel, jump)
    client:postUserEvent(EVT_CHAT, channel, jump and 1 or 0, 0)
end

-- A channel's refresh: the whole feed the first time, then what is new.
local function refresh(channel, first)
    adoptSent()
    local name = channel == 0 and "camp" or "guild"
    if first then
        Chat.pending[name] = {}
        for _, entry in ipairs(Chat[name]) do
            Chat.pending[name][#Chat.pending[name] + 1] = entry
        end
    end
    if #Chat.pending[name] > 0 then post(channel, true) end
end

function Chat.refreshCampList(first)
    Chat.refreshes = Chat.refreshes + 1
    refresh(0, first)
end
function Chat.refreshGuildList(first, again) refresh(1, first or again) end

function Chat.visitCampsChat(visitor)
    local entries = Chat.pending.camp
    Chat.pending.camp = {}
    for _, m in ipairs(entries) do
        if not Chat.blocked[m[1]] then
            visitor:onChatReceivedWords(m[1], CAMP_KIND, m[7], stamped(m[8]))
            visitor:onChatReceivedUser(0, m[1], m[3], m[2])
            visitor:onChatReceivedGuild(0, m[4], m[5], m[6])
        end
    end
end

function Chat.visitGuildChat(visitor)
    local entries = Chat.pending.guild
    Chat.pending.guild = {}
    for _, e in ipairs(entries) do
        visitor:onChatReceivedWords(e.sender, e.kind, e.words or "", stamped(e.sent))
        visitor:onChatReceivedUser(0, e.sender, e.post, e.name)
        if e.video then
            visitor:onChatReceivedGuild(0, e.icon > 1 and 4033 or 1, e.icon, e.enemyGuild)
            visitor:onChatReceivedBattleVideo(e.video, e.result, e.enemy, e.enemyGuild, e.icon, e.percent, 0, e.ring)
        end
        if e.troops then
            visitor:onChatReceivedTroopRequest(e.sender, e.troops.filled, e.troops.capacity, e.troops.given, false)
        end
        if e.apply then visitor:onChatReceiveGuildApply(e.apply) end
        if e.inform then visitor:onChatInform(e.inform) end
    end
end

-- The player's words join the feed and wait for the refresh that follows the sending.
local function send(list, channel, entry)
    list[#list + 1] = entry
    local pending = Chat.pending[channel]
    pending[#pending + 1] = entry
end

-- A message longer than the chat takes is refused, and the player told.
local function tooLong(text)
    if not (Account and Account.textWidth) or Account.textWidth(text) <= Account.CHAT_WIDTH then return false end
    local words = kestrel.Kestrel:text(kestrel.HashString("TID_CHAT_TOO_LONG"):u_id())
    if tips then tips:addTips((words:gsub("%%d", tostring(Account.CHAT_WIDTH), 1)), true) end
    return true
end

function Chat.sendCampsChat(text)
    if tooLong(text) then return end
    adoptSent()
    send(Chat.camp, "camp", { 0, "", 0, 1, 0, "", text, wall() })
    keepSent("camp", text)
end
function Chat.sendGuildChat(text)
    if tooLong(text) then return end
    adoptSent()
    send(Chat.guild, "guild", { kind = GUILD_KIND, sender = 0, name = "", post = 0, words = text, sent = wall() })
    keepSent("guild", text)
end

-- The unread messages: the camp feed's, of the other players, until the player opens
-- the chat; that they were read is kept with the account ("chatRead"), so a new start
-- does not count them again.
function Chat.getMsgNum()
    if Account and Account.get and Account.get("chatRead") then return 0 end
    local unread = 0
    for _, m in ipairs(Chat.camp) do
        if m[1] ~= 0 and not Chat.blocked[m[1]] then unread = unread + 1 end
    end
    return unread
end
function Chat.clearMsgNum()
    if Account and Account.put and not Account.get("chatRead") then Account.put("chatRead", true) end
end
function Chat.refuse(id) Chat.blocked[id] = true end
function Chat.inform(id) Chat.reports[#Chat.reports + 1] = id end

-- A shared battle is made ready; the sample keeps no recorded battle, so the replay
-- ends at once ("MailMgr.replayVideo" answers false) and the player is back home.
function Chat.playVideo(id) client:postUserEvent(EVT_VIDEO_PREPARE_OK, 1, id, 0) end

-- Donations: the request served, the troops given, and the request updated once they
-- are sent.
GuildManage = GuildManage or {}
local donation = nil
function GuildManage.beginReinforceSoldier(requester)
    donation = { requester = requester, troops = {} }
end
function GuildManage.addReinforceSoldier(troop)
    if donation then donation.troops[#donation.troops + 1] = troop end
end
function GuildManage.submitReinforce()
    if not donation then return end
    for _, e in ipairs(Chat.guild) do
        if e.troops and e.sender == donation.requester then
            e.troops.given = e.troops.given + #donation.troops
            e.troops.filled = math.min(e.troops.capacity, e.troops.filled + #donation.troops)
        end
    end
    donation = nil
end
local function answerJoin(applicant)
    for i, e in ipairs(Chat.guild) do
        if e.apply == applicant then
            table.remove(Chat.guild, i)
            return
        end
    end
end
function GuildManage.approvalJoin(applicant) answerJoin(applicant) end
function GuildManage.refuseJoin(applicant) answerJoin(applicant) end
GuildManage.invited = GuildManage.invited or {}
function GuildManage.inviteJoin(id) GuildManage.invited[#GuildManage.invited + 1] = id end

-- ---- rankings ----

Rank = Rank or {}
Rank.contest = {
    mankind = 8400, orc = 5600,
    -- 1 mankind, 2 orcs (0: no contest decided yet).
    winner = 1,
    endsIn = 2 * 86400 + 5 * 3600,
    -- id, name, rank
    mankindTop = { { 200517, "Kestra", 1 }, { 100311, "Isla", 2 }, { 200611, "Quill", 3 }, { 100234, "Rowan", 4 } },
    orcTop = { { 200801, "Vex", 1 }, { 200802, "Orla", 2 }, { 200803, "Pike", 3 } },
    winnerBuffs = { { "TID_BUFF_CRYSTAL", 10 }, { "TID_BUFF_TRAINING", 15 } },
    loserBuffs = { { "TID_BUFF_SHIELD", 2 } },
}
-- id, name, level, guild id, guild name, guild icon, trophies, change kind (0 up,
-- 1 down, 2 same), change; the player's own row (id 0) takes the player's name, level,
-- guild and trophies, and a player the players' screens know shows their level and
-- trophies (players.lua): the table is ranked by trophies as it is visited.
Rank.players = {
    { 200517, "Kestra", 24, 4021, "Iron Hawks", 3, 2140, 0, 2 },
    { 200801, "Vex", 22, 1, "", 0, 1990, 1, 1 },
    { 0, "Rowan", 12, 5150, "Skyfort Wardens", 2, 1300, 0, 1 },
    { 100311, "Isla", 14, 5150, "Skyfort Wardens", 2, 1180, 1, 1 },
    { 100402, "Bram", 11, 5150, "Skyfort Wardens", 2, 940, 2, 0 },
    { 200544, "Tarn", 11, 1, "", 0, 900, 1, 3 },
}
-- id, icon, name, trophies, members, change kind, change
Rank.guilds = {
    { 4021, 3, "Iron Hawks", 38400, 42, 0, 1 },
    { 5150, 2, "Skyfort Wardens", 5170, 6, 2, 0 },
    { 4040, 2, "Storm Crows", 4900, 18, 1, 1 },
    { 5211, 4, "Stone Owls", 1120, 2, 0, 3 },
}

local function rankEvent(data) client:postUserEvent(EVT_RANK, data, 0, 0) end

function Rank.getCampRankList() rankEvent(RANK_CAMP) end
function Rank.getPlayerRankList() rankEvent(RANK_PLAYER) end
function Rank.getGuildRankList() rankEvent(RANK_GUILD) end
function Rank.getWhoisWinner() return Rank.contest.winner end

-- A contributor's name: the player's own as given, another's as the sample has it.
local function contributor(p)
    if p[1] == myId() and UserManage and UserManage.getMeName then return UserManage.getMeName() end
    return p[2]
end

function Rank.visitCampRank(visitor)
    local c = Rank.contest
    visitor:onReceiveOtherData("", "", c.mankind, c.orc)
    for _, p in ipairs(c.mankindTop) do visitor:onReceiveHumanCampRank(p[1], contributor(p), 0, 0, p[3]) end
    for _, p in ipairs(c.orcTop) do visitor:onReceiveOrcCampRank(p[1], contributor(p), 0, 0, p[3]) end
    visitor:onUpdataCount(c.endsIn * SECOND)
end

local function buffs(visitor, list)
    for _, b in ipairs(list) do visitor:onReceiveBuff(key(b[1]), b[2]) end
end
function Rank.getWinnerBuff(visitor) buffs(visitor, Rank.contest.winnerBuffs) end
function Rank.getLoserBuff(visitor) buffs(visitor, Rank.contest.loserBuffs) end

-- The rows as the players stand now, most trophies first.
function Rank.playerRows()
    local rows = {}
    for _, p in ipairs(Rank.players) do
        local row = { p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9] }
        if p[1] == 0 then
            local guild = GuildManage and GuildManage.getMeGuildId and GuildManage.getMeGuildId() or 1
            row[1] = myId()
            row[2] = UserManage and UserManage.getMeName and UserManage.getMeName() or p[2]
            row[3] = UserManage and UserManage.getMeLv and UserManage.getMeLv() or p[3]
            row[7] = UserManage and UserManage.getMeRing and UserManage.getMeRing() or p[7]
            if guild == 1 then
                row[4], row[5], row[6] = 1, "", 0
            else
                row[4] = guild
                row[5] = GuildManage.getMeGuildName and GuildManage.getMeGuildName() or row[5]
                row[6] = GuildManage.getMeGuildFlag and GuildManage.getMeGuildFlag() or row[6]
            end
        else
            local known = Players and Players.byName and Players.byName(p[2])
            if known then row[3], row[7] = known.level, known.ring end
        end
        rows[#rows + 1] = row
    end
    table.sort(rows, function(a, b)
        if a[7] ~= b[7] then return a[7] > b[7] end
        return a[1] < b[1]
    end)
    return rows
end

function Rank.visitPlayerRank(visitor)
    for _, p in ipairs(Rank.playerRows()) do
        visitor:onReceivePlayerRank(p[1], p[2], p[3], 0, p[4], p[5], p[6], p[7], 0, p[8], p[9])
    end
end

function Rank.visitGuildRank(visitor)
    for _, g in ipairs(Rank.guilds) do
        visitor:onReceiveGuildRank(g[1], g[2], g[3], 0, g[4], g[5], 0, g[6], g[7])
    end
end

Texture = Texture or {}
local changes = { [0] = "dlg_green.png", [1] = "dlg_red.png", [2] = "dlg_grey.png" }
function Texture.getRankChange(kind) return changes[kind] or "" end
