-- The small screens' side of the sample game: daily tasks, login rewards, the notice
-- board, settings and help answer from the local tables below; there is no server.

local function hash(name)
    return kestrel.HashString(name):u_id()
end

-- ---- daily tasks ------------------------------------------------------------------
-- id, kind (0 recommended, 1 research and upgrade, 2 infrastructure, 3 battle),
-- state (1: the reward waits), and the record of the task table it reads.
DailyTask = {
    tasks = {
        { id = 1, kind = 0, state = 1, record = "Infantry" },
        { id = 2, kind = 2, state = 0, record = "Reinforce" },
        { id = 3, kind = 2, state = 0, record = "JojnGuild" },
        { id = 4, kind = 1, state = 0, record = "Infantry" },
        { id = 5, kind = 3, state = 1, record = "SingleBattle" },
        { id = 6, kind = 3, state = 0, record = "OnlineBattle" },
    },
}

local function findTask(id)
    for _, task in ipairs(DailyTask.tasks) do
        if task.id == id then return task end
    end
    return nil
end

function DailyTask.visit(visitor)
    for _, t in ipairs(DailyTask.tasks) do
        visitor:onReceiveDailyTask(t.id, t.kind, 0, t.state, 0, 0, 0)
    end
end

function DailyTask.getHashID(id)
    local task = findTask(id)
    if task == nil then return 0 end
    return hash(task.record)
end

function DailyTask.getStatebyID(id)
    local task = findTask(id)
    return task and task.state or 0
end

function DailyTask.getReward(id)
    local task = findTask(id)
    if task == nil or task.state ~= 1 then return false end
    task.state = 2
    return true
end

function DailyTask.FirstGuideTask(step)
    return step == 1
end

-- ---- login rewards ------------------------------------------------------------------
LoginReward = {
    -- Day, reward picture, amount, state (1 claimable, 2 claimed).
    days = {
        { 1, "dlg_gem.png", 10, 2 }, { 2, "dlg_gem.png", 20, 1 }, { 3, "dlg_gem.png", 30, 0 },
        { 4, "dlg_gem.png", 40, 0 }, { 5, "dlg_gem.png", 60, 0 }, { 6, "dlg_gem.png", 80, 0 },
        { 7, "dlg_gem.png", 120, 0 },
    },
    offered = true,
}

function loadLoginRewardList(visitor)
    for _, d in ipairs(LoginReward.days) do
        visitor:loadListCell(d[1], d[2], d[3], d[4])
    end
end

function LoginReward.isVaild()
    for _, d in ipairs(LoginReward.days) do
        if d[4] == 1 then return true end
    end
    return false
end

function LoginReward.get()
    for _, d in ipairs(LoginReward.days) do
        if d[4] == 1 then
            d[4] = 2
            client:postUserEvent(52, 0, 0, 0)
            return
        end
    end
    client:postUserEvent(52, 1, 0, 0)
end

-- ---- the notice board ---------------------------------------------------------------
NoticesBoard = { view = nil }

local noticePage = [[<html><body style="background:#202838;color:#e8e8e8;font-family:sans-serif">
<h2>Sky fortress news</h2><p>The orc raiders were seen near the eastern islands.</p>
<p>Log in seven days in a row for a chest of gems.</p></body></html>]]

function NoticesBoard.open(x, y, width, height, listener)
    if NoticesBoard.view == nil then
        -- Owned by the script: it goes with the script state if the board is never closed.
        NoticesBoard.view = kestrel.WebView:new_local()
    end
    local view = NoticesBoard.view
    view:setFrame(math.floor(x), math.floor(y), math.floor(width), math.floor(height))
    if listener ~= nil then view:setWebViewListener(listener) end
    view:loadHTMLString(noticePage)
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
    -- Text id, button picture, language index (AppGame's table).
    languages = {
        { "TID_LANGUAGE_ENG", "dlg_green.png", 0 }, { "TID_LANGUAGE_ZHO", "dlg_red.png", 1 },
        { "TID_LANGUAGE_FRE", "dlg_gem.png", 2 }, { "TID_LANGUAGE_ITA", "dlg_grey.png", 3 },
        { "TID_LANGUAGE_GER", "dlg_door.png", 4 }, { "TID_LANGUAGE_SPA", "dlg_shield.png", 5 },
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
    return "dlg_green.png"
end

UserAccout = { bound = false }
function UserAccout.checkBinded()
    return UserAccout.bound
end

UserProtocol = UserProtocol or {}
function UserProtocol.bind(start)
    UserAccout.bound = start == true
    client:postUserEvent(59, 0, 0, 0)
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
