-- The small screens' side of the sample game: daily tasks, login rewards, the notice
-- board, settings and help answer from the local tables below; there is no server.

local function hash(name)
    return kestrel.HashString(name):u_id()
end

-- ---- daily tasks ------------------------------------------------------------------
-- id, kind (0 recommended, 1 research and upgrade, 2 infrastructure, 3 battle), the
-- record of the task table it reads, what it counts and how many (the record's
-- NeedNum), and its reward (as the record's TaskCrystal, TaskMagicspring and Taskgem
-- give it). A task's reward waits once the player has done what it asks today; what
-- was done and the rewards collected are kept with the account for the day. The
-- sample has no guild, reinforcements or campaign to count.
DailyTask = {
    tasks = {
        { id = 1, kind = 0, record = "Infantry", counts = "trained", need = 10, reward = { crystal = 200 } },
        { id = 2, kind = 2, record = "Reinforce", reward = { crystal = 100, magicspring = 100 } },
        { id = 3, kind = 2, record = "JojnGuild", reward = { Diamond = 5 } },
        { id = 4, kind = 1, record = "Infantry", counts = "trained", need = 30, reward = { magicspring = 300 } },
        { id = 5, kind = 3, record = "SingleBattle", reward = { crystal = 300 } },
        { id = 6, kind = 3, record = "OnlineBattle", counts = "wins", need = 3, reward = { Diamond = 10 } },
    },
}

local DAY_MS = 24 * 60 * 60 * 1000
local EVENT_TASK_NUM = 47

local function today()
    return math.floor(client:getTime() / DAY_MS)
end

local function isCount(n)
    return type(n) == "number" and n >= 0 and n == math.floor(n) and n < 2 ^ 31
end

-- Today's record: the ids whose reward was collected and what was done ("trained",
-- "wins"); a record of another day, or one that does not read as such, is a new day.
local function todays()
    local saved = Account and Account.get and Account.get("dailyTasks")
    local day = { day = today(), collected = {}, done = {} }
    if type(saved) ~= "table" or saved.day ~= day.day then return day end
    if type(saved.collected) == "table" then
        for _, id in ipairs(saved.collected) do
            if isCount(id) then day.collected[#day.collected + 1] = id end
        end
    end
    if type(saved.done) == "table" then
        for _, what in ipairs({ "trained", "wins" }) do
            if isCount(saved.done[what]) then day.done[what] = saved.done[what] end
        end
    end
    return day
end

local function keep(day)
    if Account and Account.put then Account.put("dailyTasks", day) end
end

local function findTask(id)
    for _, task in ipairs(DailyTask.tasks) do
        if task.id == id then return task end
    end
    return nil
end

local function progressOf(task, day)
    return task.counts and (day or todays()).done[task.counts] or 0
end

-- 2 collected today, 1 done and its reward waiting, 0 not done yet.
local function stateOf(task, day)
    day = day or todays()
    for _, id in ipairs(day.collected) do
        if id == task.id then return 2 end
    end
    if task.need and progressOf(task, day) >= task.need then return 1 end
    return 0
end

-- The tasks whose reward waits: the home screen's badge.
function DailyTask.getShowNum()
    local day = todays()
    local n = 0
    for _, task in ipairs(DailyTask.tasks) do
        if stateOf(task, day) == 1 then n = n + 1 end
    end
    return n
end

-- Something a task counts was done (troops trained, an attack won); the home screen's
-- badge follows.
function DailyTask.count(what, n)
    local day = todays()
    local before = DailyTask.getShowNum()
    day.done[what] = (day.done[what] or 0) + n
    keep(day)
    if DailyTask.getShowNum() ~= before then client:postUserEvent(EVENT_TASK_NUM, 0, 0, 0) end
end

function DailyTask.visit(visitor)
    local day = todays()
    for _, t in ipairs(DailyTask.tasks) do
        visitor:onReceiveDailyTask(t.id, t.kind, progressOf(t, day), stateOf(t, day), t.need or 0, 0, 0)
    end
end

function DailyTask.getHashID(id)
    local task = findTask(id)
    if task == nil then return 0 end
    return hash(task.record)
end

function DailyTask.getStatebyID(id)
    local task = findTask(id)
    return task and stateOf(task) or 0
end

-- The waiting reward goes to the player's resources, once; a task not done yet gives
-- nothing.
function DailyTask.getReward(id)
    local task = findTask(id)
    local day = todays()
    if task == nil or stateOf(task, day) ~= 1 then
        if tips then tips:addTips(kestrel.Kestrel:text(hash("TID_TASK_NOT_DONE")), true) end
        return false
    end
    day.collected[#day.collected + 1] = id
    keep(day)
    for name, amount in pairs(task.reward) do
        if ResouceMgr and ResouceMgr.addResource then ResouceMgr.addResource(hash(name), amount) end
    end
    if tips then tips:addTips(kestrel.Kestrel:text(hash("TID_ACCEPT_RESOUCE_SUCCESS")), false) end
    return true
end

function DailyTask.FirstGuideTask(step)
    return step == 1
end

-- ---- login rewards ------------------------------------------------------------------
-- Seven days of crystals, one a day: the next day's reward waits once the day of the
-- last one is over. What was collected is kept with the account, so a new start shows
-- it collected.
LoginReward = {
    -- Day, reward picture, crystals.
    days = {
        { 1, "home_crystal.png", 100 }, { 2, "home_crystal.png", 150 }, { 3, "home_crystal.png", 200 },
        { 4, "home_crystal.png", 250 }, { 5, "home_crystal.png", 300 }, { 6, "home_crystal.png", 400 },
        { 7, "home_crystal.png", 500 },
    },
    -- Days collected, and the day of the last, while the account keeps none: a new
    -- player has collected none, and the first day's reward waits.
    collectedDays = 0,
    lastDay = nil,
}

-- How many days are collected, and the day (of the client's clock) of the last one.
local function collected()
    local saved = Account and Account.get and Account.get("loginReward")
    if type(saved) == "table" and type(saved.count) == "number" then
        return saved.count, saved.day
    end
    return LoginReward.collectedDays, LoginReward.lastDay
end

-- A day's state: 2 collected, 1 waiting to be collected today, 0 later.
local function dayState(day)
    local count, last = collected()
    if day <= count then return 2 end
    if day == count + 1 and last ~= today() then return 1 end
    return 0
end

function loadLoginRewardList(visitor)
    for _, d in ipairs(LoginReward.days) do
        visitor:loadListCell(d[1], d[2], d[3], dayState(d[1]))
    end
end

function LoginReward.isVaild()
    for _, d in ipairs(LoginReward.days) do
        if dayState(d[1]) == 1 then return true end
    end
    return false
end

function LoginReward.get()
    for _, d in ipairs(LoginReward.days) do
        if dayState(d[1]) == 1 then
            -- Kept in memory too, for a run without the account's file.
            LoginReward.collectedDays, LoginReward.lastDay = d[1], today()
            if Account and Account.put then Account.put("loginReward", { count = d[1], day = today() }) end
            if ResouceMgr and ResouceMgr.addResource then ResouceMgr.addResource(hash("crystal"), d[3]) end
            client:postUserEvent(52, 0, 0, 0)
            return
        end
    end
    client:postUserEvent(52, 1, 0, 0)
end

-- ---- the notice board ---------------------------------------------------------------
NoticesBoard = { view = nil }

-- The news page in the player's language.
local function noticePage()
    local function text(id) return kestrel.Kestrel:text(hash(id)) end
    return '<html><body style="background:#202838;color:#e8e8e8;font-family:sans-serif">' ..
        "<h2>" .. text("TID_NOTICE_TITLE") .. "</h2><p>" .. text("TID_NOTICE_RAIDERS") .. "</p><p>" ..
        text("TID_NOTICE_LOGIN") .. "</p></body></html>"
end

function NoticesBoard.open(x, y, width, height, listener)
    if NoticesBoard.view == nil then
        -- Owned by the script: it goes with the script state if the board is never closed.
        NoticesBoard.view = kestrel.WebView:new_local()
    end
    local view = NoticesBoard.view
    view:setFrame(math.floor(x), math.floor(y), math.floor(width), math.floor(height))
    if listener ~= nil then view:setWebViewListener(listener) end
    view:loadHTMLString(noticePage())
    view:show()
end

function NoticesBoard.isOpened()
    return NoticesBoard.view ~= nil
end

function NoticesBoard.close()
    if NoticesBoard.view ~= nil then
        NoticesBoard.view:hide()
        NoticesBoard.view:delete()
        NoticesBoard.view = nil
    end
end

StepGuideDefend = {}
function StepGuideDefend.isGuide()
    return false
end

-- ---- settings -------------------------------------------------------------------------
GameSet = {
    -- Text id, button picture, language index (AppGame's table): the languages the
    -- sample ships texts for.
    languages = {
        { "TID_LANGUAGE_ENG", "lang_eng.png", 0 }, { "TID_LANGUAGE_ZHO", "lang_zho.png", 1 },
    },
}

function GameSet.LanguageVisitor(screen)
    for _, l in ipairs(GameSet.languages) do
        screen:onUpdateGameSetLanguage(hash(l[1]), l[2], l[3])
    end
    for _ = 1, math.ceil(#GameSet.languages / 4) do
        screen:onReceiveGameSetLanguage()
    end
end

function GameSet.BoundVisitor(screen)
    screen:onReceiveGameSetBound("dlg_grey.png", hash("TID_BOUND_GUEST"), 1)
end

function GameSet.getLanguageTexture(index)
    for _, l in ipairs(GameSet.languages) do
        if l[3] == index then return l[2] end
    end
    return "lang_eng.png"
end

UserAccout = { bound = false }
function UserAccout.checkBinded()
    return UserAccout.bound
end

-- This build has no account service to link the device's player to: the button says
-- so, and the player stays a guest.
UserProtocol = UserProtocol or {}
function UserProtocol.bind(start)
    if tips then tips:addTips(kestrel.Kestrel:text(hash("TID_NOT_IN_THIS_BUILD")), true) end
end

-- ---- help -------------------------------------------------------------------------------
GameHelp = {
    entries = {
        { "TID_HELP_Q1", "TID_HELP_A1" }, { "TID_HELP_Q2", "TID_HELP_A2" }, { "TID_HELP_Q3", "TID_HELP_A3" },
    },
}

function GameHelp.visit(screen)
    for _, e in ipairs(GameHelp.entries) do
        screen:onReceiveGameHelp(hash(e[1]), hash(e[2]))
    end
end

DataConfig = {}
function DataConfig.mail()
    return "Skyfort support&support@example.com&Describe what happened:"
end
