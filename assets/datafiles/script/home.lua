-- What the home screen and the battle log ask of the game's scripts, answered from the
-- sample player below (no server): the player's name and standing, the resources
-- reported to the screen's visitor, the badges, and a battle log of three entries.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local EVENT_BATTLE_LOG = 23
local EVENT_NEW_MAIL = 40

local player = {
    name = "Skyfort",
    icon = 0,
    level = 5,
    experience = 30,
    rings = 1280,
    humanRing = 5400,
    orcRing = 4600,
}

-- The experience each level asks for in all.
local levelTotals = { 10, 30, 60, 100, 160, 240, 340, 460 }

UserManage = UserManage or {}
-- The fortress's name the player gave in the tutorial, once given.
function UserManage.getMeName()
    local named = Account and Account.get and Account.get("name")
    if type(named) == "string" and named ~= "" then return named end
    return player.name
end
function UserManage.getMeIcon() return player.icon end
function UserManage.getMeLv() return player.level end
-- The trophies are the sample state's (world/standing.lua); the screens only show them.
function UserManage.getMeRing()
    if Standing then return Standing.rings() end
    return player.rings
end
function UserManage.setMeRing(rings) end

UserData = UserData or {}
function UserData.getTotalExpByLevel(level)
    return levelTotals[level] or 0
end

-- The screen that shows the resources; reports go to it as they change.
ResouceMgr = ResouceMgr or { visitor = nil }
function ResouceMgr.setVisitor(visitor) ResouceMgr.visitor = visitor end
-- The game's modes of a visit to another player's base (a profile's visit, a scout).
local VISITS = { [1] = true, [15] = true }

function ResouceMgr.visitResouce(visitor, all)
    if visitor == nil then return end
    -- A visit shows the visited player's stores, not the player's (players.lua).
    if client and VISITS[client:getGameMode()] and OtherPlayerInfo and OtherPlayerInfo.visitStores then
        OtherPlayerInfo.visitStores(visitor)
        return
    end
    -- A popup that asks once (the shop) is told of the changes that follow too.
    if visitor ~= ResouceMgr.visitor then ResouceMgr.asked = visitor end
    -- The amounts and stores' capacities kept by ResouceMgr (world/resources.lua).
    for _, name in ipairs({ "crystal", "magicspring", "Diamond" }) do
        local id = key(name)
        local amount = ResouceMgr.getResouceWithId and ResouceMgr.getResouceWithId(id) or 0
        local cap = ResouceMgr.getResouceCapsWithId and ResouceMgr.getResouceCapsWithId(id) or 0
        visitor:onUpdateResource(id, amount, cap)
    end
    visitor:onUpdateResource(key("EXP"), player.level, player.experience)
    visitor:onUpdateResource(key("RING"), UserManage.getMeRing(), 0)
end

DailyTask = DailyTask or {}
function DailyTask.getDailyTaskList() end

NoticesBoard = NoticesBoard or {}
function NoticesBoard.getNoticesBoardList(page) end

-- Each resource's picture, as the heads-up display shows it (the home sheet): costs and
-- gains show the picture of their own resource.
Texture = Texture or {}
local resourceFrames = {
    [key("crystal")] = "home_crystal.png", [key("magicspring")] = "home_magic.png",
    [key("Diamond")] = "home_gem.png", [key("RING")] = "home_ring.png",
}
function Texture.getRes(resource) return resourceFrames[resource] or "" end

MailMgr = MailMgr or {}
-- The mail badge counts the mail box's new mails, all tabs together. The count comes a
-- moment after the question, as a server's would: a screen that asks as it opens, in
-- the middle of a round of events, hears only the next round.
local function tellNewMail()
    kestrel.Kestrel:timeSystem():addTimer("MailMgr.answerNewMailNum", 1, false)
end
function MailMgr.answerNewMailNum()
    client:postUserEvent(EVENT_NEW_MAIL, Mail and Mail.newTotal and Mail.newTotal() or 0, 0, 0)
    return true
end

CornerMark = CornerMark or {}
-- The knapsack's badge: the achievements' rewards waiting to be collected. The home
-- screen asks as it opens: the other badges it shows are told then too (the mail's,
-- which its own poll asks again only later).
function CornerMark.getKnapsackMark()
    tellNewMail()
    return Achievement and Achievement.waiting and Achievement.waiting() or 0
end
function CornerMark.VisitHomeMark() end

Achievement = Achievement or {}
function Achievement.tryCheckAchievement() end

BigMapMgr = BigMapMgr or {}
function BigMapMgr.setPreMode(mode) end

GuildManage = GuildManage or {}
function GuildManage.getAssistinfo() end
function GuildManage.refreshAssistance() end

MailMgr = MailMgr or {}
function MailMgr.getNewMailNum()
    tellNewMail()
end

Rank = Rank or {}
function Rank.getHomeCampRank() end
function Rank.getHumanRing() return player.humanRing end
function Rank.getOrcRing() return player.orcRing end

TroopMgr = TroopMgr or {}
function TroopMgr.refreshInjuryArmy() end

BattleDeployedUpdater = BattleDeployedUpdater or {}
function BattleDeployedUpdater.sureUpdateBattleResult() end

-- The battle log, as the server would list it: the entries of its sources in order
-- (the attacks fought, attack.lua; the announced attack and the defences fought,
-- world/defence.lua; and the sample's own below), each with its info, then its
-- results. An entry collected (a trophy's remains picked, a lost war's resources
-- accepted) leaves the log; the sample state keeps which.
--
-- An entry: id, kind (0 an attack coming, 4 a lost war, 5 a battle fought), name,
-- noGuild, guildName, guildIcon, time (the client's clock in ms: the time left of an
-- attack coming, or when the battle was fought), crystal, magicspring, rings, stars,
-- percent; `left`, what lies in its remains ({ crystal =, magicspring = }); and
-- `collect` and `replay`, what its buttons do.
Trophies = Trophies or {}
Trophies.sources = Trophies.sources or {}

local EVENT_ACCEPTED = 43
local HOUR = 3600000

-- A source of entries, listed in its order among the others.
function Trophies.addSource(order, list)
    local sources = Trophies.sources
    sources[#sources + 1] = { order = order, list = list }
    table.sort(sources, function(a, b) return a.order < b.order end)
end

function Trophies.entries()
    local all = {}
    for _, source in ipairs(Trophies.sources) do
        for _, entry in ipairs(source.list()) do all[#all + 1] = entry end
    end
    return all
end

function Trophies.find(id)
    for _, entry in ipairs(Trophies.entries()) do
        if entry.id == id then return entry end
    end
    return nil
end

-- The log's screen asks for the list again.
function Trophies.refresh()
    client:postUserEvent(EVENT_BATTLE_LOG, 1, 0, 0)
end

function Trophies.reset() end
function Trophies.refreshList() Trophies.refresh() end
function Trophies.visitTrophies(visitor)
    if visitor == nil then return end
    for _, e in ipairs(Trophies.entries()) do
        visitor:onReceiveTrophiesInfo(e.kind, 0, e.name, e.noGuild, e.guildName, e.guildIcon, e.time)
        visitor:onReceiveTrophiesResult(e.crystal, e.magicspring, e.rings, e.stars, e.percent, e.id)
    end
end

-- A battle's cell tapped: its replay, when it has one (attack.lua makes it ready).
function Trophies.replay(id)
    if Battles then Battles.replaying = nil end
    local entry = Trophies.find(id)
    if entry and entry.replay then entry.replay() end
end

-- A lost war's resources accepted: they go into the stores, and the cell goes. As
-- every reward, they wait, with a word, while the stores cannot hold them whole.
function Trophies.AcceptResouce(id)
    local entry = Trophies.find(id)
    if entry == nil or entry.kind ~= 4 then return end
    if ResouceMgr.holdsAll and not ResouceMgr.holdsAll({ crystal = entry.crystal, magicspring = entry.magicspring }) then
        return
    end
    ResouceMgr.earn(key("crystal"), entry.crystal)
    ResouceMgr.earn(key("magicspring"), entry.magicspring)
    entry.collect()
    client:postUserEvent(EVENT_ACCEPTED, 0, 0, 0)
end

-- Whether a trophy's remains may be collected: what lies there fits the stores whole;
-- otherwise the player is told (the reward waits, as every other) and the curtain
-- stays open.
function Trophies.canCollect(id)
    local entry = Trophies.find(id)
    if entry == nil or entry.left == nil or not ResouceMgr.holdsAll then return true end
    return ResouceMgr.holdsAll({ crystal = entry.left.crystal, magicspring = entry.left.magicspring })
end

-- A trophy's Collect: the curtain closes, then the remains of its battle are made
-- ready and the remains screen opens over the base (players.lua's PickRemains); an
-- entry no longer there opens the curtain again on the log.
function Trophies.setWarId(id) Trophies.warId = id end
function Trophies.getRemainsInfo()
    local entry = Trophies.warId and Trophies.find(Trophies.warId)
    if entry == nil or entry.kind < 5 then
        client:postUserEvent(EVENT_BATTLE_LOG, -1, 0, 0)
        Trophies.refresh()
        return
    end
    Trophies.collecting = entry
    if PickRemains and PickRemains.prepare then PickRemains.prepare(entry) end
    client:postUserEvent(EVENT_BATTLE_LOG, 2, 0, 0)
end

-- The collecting ends (the remains screen closes): whatever was left is the player's
-- too, and the entry leaves the log.
function Trophies.finishCollect()
    local entry = Trophies.collecting
    Trophies.collecting = nil
    if entry then entry.collect() end
end

-- The sample's own entries, from before this device: a won raid and another whose
-- plunder waits in the remains, and a lost war whose resources wait.
local samples = {
    { id = 101, kind = 5, name = "Stormcrest", noGuild = 0, guildName = "Iron Keep", guildIcon = 1, ago = HOUR,
      crystal = 1200, magicspring = 800, rings = 14, stars = 2, percent = 64 },
    { id = 102, kind = 4, name = "Red Fang", noGuild = 1, guildName = "", guildIcon = 0, ago = 0,
      crystal = 300, magicspring = 200, rings = 0, stars = 0, percent = 0 },
    { id = 103, kind = 5, name = "Gullhaven", noGuild = 0, guildName = "Sea Guild", guildIcon = 3, ago = 2 * HOUR,
      crystal = 400, magicspring = 650, rings = 6, stars = 1, percent = 41 },
}

local function collectedSample(id)
    local state = SampleState and SampleState.load()
    for _, done in ipairs(state and state.collected or {}) do
        if done == id then return true end
    end
    return false
end

local function keepCollected(id)
    if not SampleState then return end
    local state = SampleState.get()
    state.collected = state.collected or {}
    state.collected[#state.collected + 1] = id
    SampleState.save()
end

Trophies.addSource(30, function()
    local list = {}
    local now = client:getTime()
    for _, s in ipairs(samples) do
        if not collectedSample(s.id) then
            local entry = {}
            for k, v in pairs(s) do entry[k] = v end
            entry.time = s.kind == 4 and 0 or now - s.ago
            if s.kind == 5 then entry.left = { crystal = s.crystal, magicspring = s.magicspring } end
            entry.collect = function() keepCollected(s.id) end
            list[#list + 1] = entry
        end
    end
    return list
end)

-- What the player gains (a battle's plunder), added up to the store's capacity and
-- shown on the screen that follows the resources.
HomeSample = HomeSample or {}
function HomeSample.earn(name, amount)
    local held = player[name]
    if type(held) ~= "table" or amount <= 0 then return end
    held[1] = math.min(held[2], held[1] + amount)
    ResouceMgr.visitResouce(ResouceMgr.visitor, false)
end
