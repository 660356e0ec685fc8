-- The first-time tutorial's short course for a new player: the preface, the advisor's
-- word, then naming the home; and its attack part on the battle preparation screen. The
-- game calls FirstGuide.nextStep with the tutorial (v) each time the player has done
-- what a step asked; each step is one call on it.

FirstGuide = FirstGuide or {}
StepGuideDefend = StepGuideDefend or {}

local GUIDE_INIT = 25
local GUIDE_START = 26
local GUIDE_END = 27

-- The advisor's line (the hash of its text id in the language table) and the
-- dialog's pictures from the tutorial's sheet.
local ADVISOR_TEXT = kestrel.HashString("TID_GUIDE_ADVISOR_WELCOME"):u_id()
local ADVISOR_IMAGE = "guide_advisor.png"
local ADVISOR_FRAME = "guide_frame.png"

local course = {
    function(v) v:onReceiveRunPrelude() end,
    -- From the left, at once, and the tap goes on to the next step.
    function(v) v:onReceiveDialog(ADVISOR_IMAGE, ADVISOR_FRAME, ADVISOR_TEXT, true, 0, true) end,
    function(v) v:onReceiveGuideUpdateNickname() end,
}

-- The attack part: the battle part begins with the arrow on the first war team; once
-- a team is chosen a hand shows how its route is drawn, until the player touches the
-- base to draw it.
local attack = {
    function(v)
        v:onReceiveGuideBattleSearch()
        v:onReceiveGuideArrowTeam()
    end,
    function(v) v:onReceiveGuideDrawAirShipNormal() end,
}

local steps = course

FirstGuide.step = 0

-- The course runs: started and not finished.
function FirstGuide.isRunning()
    return FirstGuide.started == true and not FirstGuide.finished
end

-- Starts the course from its first step: the tutorial lays its overlay on the game,
-- then asks for the first step.
function FirstGuide.start()
    FirstGuide.started = true
    FirstGuide.step = 0
    steps = course
    client:postUserEvent(GUIDE_INIT, 0, 0, 0)
    client:postUserEvent(GUIDE_START, 0, 0, 0)
end

-- The attack part, from the battle preparation screen.
function FirstGuide.startAttack()
    FirstGuide.step = 0
    steps = attack
    client:postUserEvent(GUIDE_INIT, 0, 0, 0)
    client:postUserEvent(GUIDE_START, 0, 0, 0)
end

-- The home base asks once it has opened: a player who chose a camp in this run is new
-- and takes the course, unless it was taken (or passed over) already.
function FirstGuide.runGuideIfNeed()
    if Account and Account.isNew and not FirstGuide.finished then
        FirstGuide.start()
    end
end

-- A start that goes on past the course, as a player who has finished it.
function FirstGuide.skipCourse()
    FirstGuide.finished = true
end

function FirstGuide.initRouteController(routes)
    FirstGuide.routes = routes
end

-- The course is over: the game is told, and what waited for the player to see the
-- home base is told a moment later, once the course's overlay has gone.
local function endCourse()
    FirstGuide.finished = true
    client:postUserEvent(GUIDE_END, 0, 0, 0)
    if BattleDeployedUpdater and BattleDeployedUpdater.answerCheck then
        kestrel.Kestrel:timeSystem():addTimer("BattleDeployedUpdater.answerCheck", 500, false)
    end
end

function FirstGuide.nextStep(v)
    FirstGuide.visitor = v
    FirstGuide.step = FirstGuide.step + 1
    local step = steps[FirstGuide.step]
    if step then
        step(v)
    else
        endCourse()
    end
end

-- The home's name, checked by the game and kept with the account. The answer, as
-- the server's, hides the panel, shows the name on the home screen and goes on to the
-- next step: past the last one the course ends.
function FirstGuide.updateNickname(name)
    if Account and Account.textWidth and Account.textWidth(name) > Account.NAME_WIDTH then
        -- Refused: the panel asks again.
        local words = kestrel.Kestrel:text(kestrel.HashString("TID_NAME_TOO_LONG"):u_id())
        if tips then tips:addTips((words:gsub("%%d", tostring(Account.NAME_WIDTH), 1)), true) end
        if FirstGuide.visitor then FirstGuide.visitor:onReceiveGuideUpdateNickname() end
        return
    end
    FirstGuide.nickname = name
    if Account and Account.put then Account.put("name", name) end
    FirstGuide.step = #course
    if FirstGuide.visitor then
        FirstGuide.visitor:onReceiveUpdateNicknameFinish(name)
    else
        endCourse()
    end
end

-- The sample has no defence course.
function StepGuideDefend.isGuide()
    return false
end
