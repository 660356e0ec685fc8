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
    newMail = 2,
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
function UserManage.setMeRing(rings) player.rings = rings end

UserData = UserData or {}
function UserData.getTotalExpByLevel(level)
    return levelTotals[level] or 0
end

-- The screen that shows the resources; reports go to it as they change.
ResouceMgr = ResouceMgr or { visitor = nil }
function ResouceMgr.setVisitor(visitor) ResouceMgr.visitor = visitor end
function ResouceMgr.visitResouce(visitor, all)
    if visitor == nil then return end
    -- The amounts and stores' capacities kept by ResouceMgr (world/resources.lua).
    for _, name in ipairs({ "crystal", "magicspring", "Diamond" }) do
        local id = key(name)
        local amount = ResouceMgr.getResouceWithId and ResouceMgr.getResouceWithId(id) or 0
        local cap = ResouceMgr.getResouceCapsWithId and ResouceMgr.getResouceCapsWithId(id) or 0
        visitor:onUpdateResource(id, amount, cap)
    end
    visitor:onUpdateResource(key("EXP"), player.level, player.experience)
    visitor:onUpdateResource(key("RING"), player.rings, 0)
end

DailyTask = DailyTask or {}
function DailyTask.getDailyTaskList() end
function DailyTask.getShowNum() return 1 end

NoticesBoard = NoticesBoard or {}
function NoticesBoard.getNoticesBoardList(page) end

CornerMark = CornerMark or {}
function CornerMark.getKnapsackMark() return 1 end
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
    client:postUserEvent(EVENT_NEW_MAIL, player.newMail, 0, 0)
end

Rank = Rank or {}
function Rank.getHomeCampRank() end
function Rank.getHumanRing() return player.humanRing end
function Rank.getOrcRing() return player.orcRing end

TroopMgr = TroopMgr or {}
function TroopMgr.refreshInjuryArmy() end

BattleDeployedUpdater = BattleDeployedUpdater or {}
function BattleDeployedUpdater.sureUpdateBattleResult() end

-- The battle log: a won raid, a lost war whose resources wait, another raid. Each
-- entry's info, then its results.
Trophies = Trophies or {}
local now = 0
local entries = {
    { info = { 5, 0, "Stormcrest", 0, "Iron Keep", 1, -3600000 }, result = { 12000, 8000, 14, 7, 64, 101 } },
    { info = { 4, 0, "Red Fang", 1, "", 0, 0 }, result = { 3000, 2000, 0, 0, 0, 102 } },
    { info = { 5, 0, "Gullhaven", 0, "Sea Guild", 3, -7200000 }, result = { 4000, 6500, -6, 3, 41, 103 } },
}
function Trophies.reset() end
function Trophies.refreshList()
    client:postUserEvent(EVENT_BATTLE_LOG, 1, 0, 0)
end
function Trophies.visitTrophies(visitor)
    if visitor == nil then return end
    now = client:getTime()
    for _, entry in ipairs(entries) do
        local i = entry.info
        visitor:onReceiveTrophiesInfo(i[1], i[2], i[3], i[4], i[5], i[6], now + i[7])
        local r = entry.result
        visitor:onReceiveTrophiesResult(r[1], r[2], r[3], r[4], r[5], r[6])
    end
end
function Trophies.AcceptResouce(id) end
function Trophies.setWarId(id) end
function Trophies.getRemainsInfo() end

-- What the player gains (a battle's plunder), added up to the store's capacity and
-- shown on the screen that follows the resources.
HomeSample = HomeSample or {}
function HomeSample.earn(name, amount)
    local held = player[name]
    if type(held) ~= "table" or amount <= 0 then return end
    held[1] = math.min(held[2], held[1] + amount)
    ResouceMgr.visitResouce(ResouceMgr.visitor, false)
end
