-- The mail box's answers, from local sample mail (no server): two pages of battle
-- reports, the defence reports with their revenge states, and normal mails of every
-- kind (system notices, guild messages, an invitation, a battle notice, a reward). A
-- list request is answered as a server's reply would be: the list's event (20), then
-- the new-mail counts' event. A tab's mails are new until the tab is first opened; what
-- was read is kept with the account, so a new start counts it read.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local EVT_LOAD_MAIL_OK = 20
local EVT_VIDEO_PREPARE_OK = 44
local EVT_MAIL_REWARD = 45
local EVT_GOTO_SEARCH = 38
local COUNTS_LOADED = 10
local TAB_BATTLE, TAB_DEFENSE, TAB_NORMAL = 0, 1, 2
local MINUTE = 60000

Mail = {
    pageSize = 4,
    -- The mails of each tab (battle, defence, normal) that came since the player last
    -- looked, by index: the defence reports of the last day and the newest mails.
    new = { {}, { 11, 12, 13 }, { 21, 22, 23 } },
    -- Reports: index, fight kind (0 plunder, 1 war, 2 fight), stars, the opponent's id,
    -- name and guild, the other side's name, minutes ago, trophies, destruction percent,
    -- occupied, crystal, magicspring, whether a replay is kept, revenges left, whether
    -- revenge is blocked, the army.
    battle = {
        { 1, 0, 3, 200517, "Kestra", 4021, "", 12, 24, 100, false, 12000, 8000, true, 0, 0,
          { { "Archers", 12, 2 }, { "Infantry", 20, 3 }, { "Griffin", 4, 1 } } },
        { 2, 1, 1, 200530, "Moss", 4021, "Iron Hawks", 45, 9, 62, true, 3000, 1500, true, 0, 0,
          { { "Treants", 2, 0 }, { "Archers", 8, 2 } } },
        { 3, 2, 0, 200544, "Tarn", 1, "", 90, -14, 31, false, 400, 300, false, 0, 0,
          { { "Infantry", 25, 3 } } },
        { 4, 0, 2, 200611, "Quill", 1, "", 180, 16, 75, false, 5200, 4100, true, 0, 0,
          { { "BountyHunter", 8, 1 }, { "WindSpirit", 5, 0 } } },
        { 5, 0, 1, 200702, "Ash", 1, "", 600, 6, 48, false, 2100, 900, true, 0, 0,
          { { "Archers", 6, 2 } } },
        { 6, 1, 3, 200719, "Brine", 4021, "Iron Hawks", 1440, 30, 100, true, 0, 0, false, 0, 0,
          { { "IntrepidPioneer", 6, 2 }, { "Oracle", 3, 0 } } },
    },
    defense = {
        { 11, 0, 0, 200801, "Vex", 1, "", 20, -18, 58, false, 6000, 4000, true, 2, 0,
          { { "Archers", 14, 3 }, { "Infantry", 10, 2 } } },
        { 12, 1, 1, 200802, "Orla", 4021, "Iron Hawks", 240, 11, 35, true, 800, 500, true, 2, 0,
          { { "Griffin", 3, 1 } } },
        { 13, 2, 0, 200803, "Pike", 1, "", 900, -9, 44, false, 2500, 1200, false, 2, 1,
          { { "Treants", 2, 1 } } },
        { 14, 0, 0, 200804, "Rook", 1, "", 2880, -21, 70, false, 7000, 3000, true, 0, 0,
          { { "BountyHunter", 9, 2 } } },
    },
    -- Mails: index, type, sender id, name, guild id, guild name, guild icon, content (a
    -- system mail's a text id, in the player's language), reward state (0 none, 1 to
    -- claim, 2 claimed), minutes ago, reward amounts.
    normal = {
        { 21, 0, 0, "", 1, "", 0, "TID_MAIL_WELCOME", 0, 5 },
        { 22, 2, 0, "", 1, "", 0, "TID_MAIL_MAINTENANCE", 1, 30,
          { crystal = 500, magicspring = 300, gems = 20 } },
        { 23, 1, 200517, "Kestra", 4021, "Iron Hawks", 3, "Thanks for the archers!", 0, 50 },
        { 24, 3, 200530, "Moss", 4021, "Iron Hawks", 3, "", 0, 120 },
        { 25, 4, 200544, "Tarn", 4033, "Night Owls", 1, "", 0, 300 },
        { 26, 5, 200611, "Quill", 4040, "Storm Crows", 2, "", 0, 400 },
        -- An invitation without a guild: the mail box leaves it out.
        { 27, 5, 200612, "Nobody", 1, "", 0, "", 0, 410 },
        { 28, 6, 0, "", 1, "", 0, "TID_MAIL_CAMP_CONTEST", 2, 600 },
        { 29, 9, 200801, "Vex", 1, "", 0, "", 0, 700 },
    },
    pages = { 0, 0, 0 },
}

-- The sample's own mails came before the player's first look at the mail box: their
-- ages go on from then, by the wall clock (the account keeps when that was).
local sampleMails = {}
for _, list in ipairs({ Mail.battle, Mail.defense, Mail.normal }) do
    for _, m in ipairs(list) do sampleMails[m] = true end
end

local function minutesSinceFirstLook()
    if Account == nil or Account.get == nil then return 0 end
    local since = Account.get("mailSince")
    if type(since) ~= "number" then
        since = os.time()
        if Account.put then Account.put("mailSince", since) end
    end
    return math.max(0, math.floor((os.time() - since) / 60))
end

-- Minutes since a mail came, from its column of minutes.
local function minutesAgo(m, column)
    if not sampleMails[m] then return m[column] end
    return m[column] + minutesSinceFirstLook()
end

-- A tab's list: the reports of the battles fought on this device, newest first, each
-- the row `row` makes of its place, its record and the minutes since it was fought,
-- above the sample's own reports.
local sampleLists = {}
function Mail.listFought(field, records, row)
    sampleLists[field] = sampleLists[field] or Mail[field]
    local list = {}
    local now = client:getTime()
    for i, record in ipairs(records) do
        list[#list + 1] = row(i, record, math.max(0, math.floor((now - record.time) / MINUTE)))
    end
    for _, r in ipairs(sampleLists[field]) do list[#list + 1] = r end
    Mail[field] = list
end

-- What a mail says: the system's mails hold a text id, the players' their own words.
local function shownContent(content)
    if string.sub(content, 1, 4) ~= "TID_" then return content end
    return kestrel.Kestrel:text(key(content))
end

-- The player's own name and guild, from the players' sample when it is loaded.
local function myName()
    return UserManage and UserManage.getMeName and UserManage.getMeName() or "Rowan"
end
local function myGuild()
    return GuildManage and GuildManage.getMeGuildId and GuildManage.getMeGuildId() or 1
end

local function post(a, b)
    client:postUserEvent(EVT_LOAD_MAIL_OK, a, b or 0, 0)
end

local function listOf(tab)
    if tab == TAB_BATTLE then return Mail.battle end
    if tab == TAB_DEFENSE then return Mail.defense end
    return Mail.normal
end

-- The indices the player has read, kept with the account ("mailRead").
local function readSet()
    local saved = Account and Account.get and Account.get("mailRead")
    local set = {}
    if type(saved) == "table" then
        for _, index in ipairs(saved) do
            if type(index) == "number" then set[index] = true end
        end
    end
    return set
end

-- The new mails of a tab: those of its list not read yet.
local function newOf(tab)
    local read = readSet()
    local present = {}
    for _, entry in ipairs(tab == TAB_NORMAL and Mail.listed() or listOf(tab)) do present[entry[1]] = true end
    local count = 0
    for _, index in ipairs(Mail.new[tab + 1]) do
        if present[index] and not read[index] then count = count + 1 end
    end
    return count
end

function Mail.newCounts()
    return newOf(TAB_BATTLE), newOf(TAB_DEFENSE), newOf(TAB_NORMAL)
end

-- All the new mails: what the home screen's badge counts.
function Mail.newTotal()
    local battle, defence, normal = Mail.newCounts()
    return battle + defence + normal
end

-- A tab opened: its new mails are read, for good.
local function markRead(tab)
    if newOf(tab) == 0 then return end
    local read = readSet()
    local kept = {}
    for index in pairs(read) do kept[#kept + 1] = index end
    for _, index in ipairs(Mail.new[tab + 1]) do
        if not read[index] then kept[#kept + 1] = index end
    end
    table.sort(kept)
    if Account and Account.put then Account.put("mailRead", kept) end
end

-- The first page of a tab, then the counts.
local function firstPage(tab)
    Mail.pages[tab + 1] = 1
    markRead(tab)
    post(tab)
    post(COUNTS_LOADED)
end

local function nextPage(tab)
    Mail.pages[tab + 1] = Mail.pages[tab + 1] + 1
    post(tab)
end

-- Each report as a header; the visitor fills its detail when it is opened.
local function visitReports(visitor, tab)
    local list = listOf(tab)
    local page = Mail.pages[tab + 1]
    local now = client:getTime()
    local last = math.min(#list, page * Mail.pageSize)
    for i = (page - 1) * Mail.pageSize + 1, last do
        local r = list[i]
        visitor:onReceiveMailBaseInfo(r[1], tab, 0, now - minutesAgo(r, 8) * MINUTE, r[2], r[3] >= 1, r[5],
                                      r[7] ~= "" and r[7] or myName())
    end
    visitor:onReceiveIsNext(last < #list)
end

local function visitDetail(visitor, tab, position)
    local r = listOf(tab)[position]
    if r == nil then return end
    local ring = r[9] >= 0 and ("+" .. r[9]) or tostring(r[9])
    visitor:onReceiveEnermyInfo(r[1], r[4], r[5], ring)
    for _, unit in ipairs(r[17]) do
        -- The sample's reports name their troops; a battle fought keeps their ids.
        visitor:onReceiveWarMailSoldier(type(unit[1]) == "number" and unit[1] or key(unit[1]), unit[2], unit[3])
    end
    if r[6] > 1 then visitor:onReceiveWarMailGuild(r[6], r[7], 0, 3) end
    visitor:onReceiveResult(r[11] and 1 or 0, r[10], r[3], r[9], r[12], r[13])
    visitor:onReceiveOperateState(r[16], r[14], r[14] and myGuild() ~= 1, r[3], r[15], r[1])
end

MailMgr = MailMgr or {}
function MailMgr.getBattleMailList() firstPage(TAB_BATTLE) end
function MailMgr.getDefenseMailList() firstPage(TAB_DEFENSE) end
function MailMgr.getNormalMailList() firstPage(TAB_NORMAL) end
function MailMgr.getBattleMailNextList() nextPage(TAB_BATTLE) end
function MailMgr.getDefenseMailNextList() nextPage(TAB_DEFENSE) end
function MailMgr.getNormalMailNextList() nextPage(TAB_NORMAL) end

function MailMgr.visitBattleMail(visitor) visitReports(visitor, TAB_BATTLE) end
function MailMgr.visitDefenseMail(visitor) visitReports(visitor, TAB_DEFENSE) end
function MailMgr.visitBattleMailDetail(visitor, position) visitDetail(visitor, TAB_BATTLE, position) end
function MailMgr.visitDefenseMailDetail(visitor, position) visitDetail(visitor, TAB_DEFENSE, position) end

function MailMgr.visitNewMailNum(visitor)
    visitor:onReceiveNewMailNum(Mail.newCounts())
end

-- The mails the box lists, in its order: invitations without a guild are left out.
function Mail.listed()
    local listed = {}
    for _, m in ipairs(Mail.normal) do
        if not (m[2] == 5 and m[5] == 1) then listed[#listed + 1] = m end
    end
    return listed
end

function MailMgr.visitNormalMail(visitor)
    local page = Mail.pages[TAB_NORMAL + 1]
    local now = client:getTime()
    local last = math.min(#Mail.normal, page * Mail.pageSize * 3)
    for i = (page - 1) * Mail.pageSize * 3 + 1, last do
        local m = Mail.normal[i]
        visitor:onReceiveNormalMail(m[1], m[2], m[3], m[4], m[5], m[6], m[7], shownContent(m[8]), m[9],
                                    now - minutesAgo(m, 10) * MINUTE)
    end
    -- The amounts of each reward, by the mail's place in the list.
    for position, m in ipairs(Mail.listed()) do
        if m[11] and m[9] == 1 then
            for name, amount in pairs(m[11]) do
                visitor:onReceiveNormalMailRes(key(name), amount, position)
            end
        end
    end
    visitor:onReceiveIsNext(last < #Mail.normal)
end

-- The guild of the player a report or a mail names (1: none).
function MailMgr.getUserGd(tab, position)
    local entry = tab == TAB_NORMAL and Mail.listed()[position] or listOf(tab)[position]
    if entry == nil then return 1 end
    return tab == TAB_NORMAL and entry[5] or entry[6]
end

-- A mail's reward claimed: its resources go into the player's stores, once.
local rewardKeys = { crystal = "crystal", magicspring = "magicspring", gems = "Diamond" }
function MailMgr.acceptReward(index)
    for _, m in ipairs(Mail.normal) do
        if m[1] == index and m[9] == 1 then
            m[9] = 2
            for name, amount in pairs(m[11] or {}) do
                if rewardKeys[name] and ResouceMgr and ResouceMgr.earn then
                    ResouceMgr.earn(key(rewardKeys[name]), amount)
                end
            end
            client:postUserEvent(EVT_MAIL_REWARD, 1, 0, 0)
            return 1
        end
    end
    return 0
end

-- A kept replay is made ready; the sample keeps no recorded battle of its own, so the
-- replay ends at once and the player is back home.
function MailMgr.battleReplay(index) client:postUserEvent(EVT_VIDEO_PREPARE_OK, 2, index, 0) end
function MailMgr.defenseReplay(index) client:postUserEvent(EVT_VIDEO_PREPARE_OK, 2, index, 0) end
function MailMgr.replayVideo() return false end
function MailMgr.shareVideo(index) end

-- A lost defence avenged: the server starts the search for the raider's base, and the
-- battle preparation opens on it (embattle.lua answers it as the sample opponent).
BattleSearch = BattleSearch or {}
function BattleSearch.revenge(opponent, index)
    client:postUserEvent(EVT_GOTO_SEARCH, 0, 0, 0)
end

GuildManage = GuildManage or {}
function GuildManage.handleInviteJoin(guildId, index, refused)
    for i, m in ipairs(Mail.normal) do
        if m[1] == index then
            table.remove(Mail.normal, i)
            return
        end
    end
end
