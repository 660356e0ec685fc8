-- The player's standing as the server keeps it: the trophies (rings) that each
-- battle's result wins or loses, the attacks won, and the shield bought in the shop
-- with its time left. The sample state keeps them (world/state.lua), so a new start
-- shows them as they were; the screens hear of each change.

local EVENT_RING = 6
-- The sample player's trophies before the first battle.
local START_RINGS = 1280

Standing = Standing or {}

local function state()
    return SampleState and SampleState.get()
end

local function save()
    if SampleState then SampleState.save() end
end

function Standing.rings()
    local s = state()
    return s and s.rings or START_RINGS
end

-- Rings won (or, negative, lost) by a battle's result, never below none; the home
-- screen's counter follows.
function Standing.addRings(delta)
    local rings = math.max(0, Standing.rings() + math.floor(delta))
    local s = state()
    if s then
        s.rings = rings
        save()
    end
    if client then client:postUserEvent(EVENT_RING, rings, 0, 0) end
    return rings
end

-- Attacks won, for the achievements and the daily tasks.
function Standing.wins()
    local s = state()
    return s and s.wins or 0
end

function Standing.addWin()
    local s = state()
    if s then
        s.wins = Standing.wins() + 1
        save()
    end
    if DailyTask and DailyTask.count then DailyTask.count("wins", 1) end
end

-- ---- the shield --------------------------------------------------------------------

-- Seconds of shield left, by the wall clock (a shield goes on while the game is shut).
function Standing.shieldLeft()
    local s = state()
    if s == nil or type(s.shield) ~= "number" then return 0 end
    return math.max(0, math.floor(s.shield - os.time()))
end

-- The battle centre counts the shield down and tells the screens that follow it (the
-- home screen's shield line).
function Standing.tellShield()
    local battle = world and world:battleCenter()
    if battle == nil then return end
    local left = Standing.shieldLeft()
    if left > 0 then
        battle:onReceivedShiledTime(left)
    else
        battle:stopShiled()
    end
end

-- A shield bought: its time is added to what is left.
function Standing.addShield(seconds)
    local s = state()
    if s == nil or seconds <= 0 then return end
    s.shield = math.max(os.time(), s.shield or 0) + seconds
    save()
    Standing.tellShield()
    -- An attack announced meanwhile finds the shield up.
    if BattleDeployedUpdater and BattleDeployedUpdater.turnAway then BattleDeployedUpdater.turnAway() end
end

-- Seconds before a shield offer (by its place in the shop) can be bought again.
function Standing.offerCooldown(index)
    local s = state()
    local offers = s and s.shieldOffers
    local ends = offers and offers[index]
    if type(ends) ~= "number" then return 0 end
    return math.max(0, math.floor(ends - os.time()))
end

function Standing.setOfferCooldown(index, seconds)
    local s = state()
    if s == nil then return end
    s.shieldOffers = s.shieldOffers or {}
    for i = #s.shieldOffers + 1, index - 1 do s.shieldOffers[i] = 0 end
    s.shieldOffers[index] = os.time() + seconds
    save()
end

-- The base is loaded: the shield goes on counting.
function Standing.start()
    Standing.tellShield()
end
