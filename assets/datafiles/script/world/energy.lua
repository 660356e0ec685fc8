-- The player's energy, as the server would keep it: what a search and an attack on a
-- town of the world map cost (the screens show the cost: 3 a search, 6 an attack), a
-- point back every five minutes of the client's clock up to the most, the shop's
-- refill bought with gems a few times a day (it may fill above the most), and the
-- imperial banquet's, served free at its hours (from 12 to 14 and from 18 to 20 local
-- time, once each a day). Kept in the sample state (world/state.lua, as "energy"), so
-- a restart finds the same figure.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local MOST = 100
local START = 30
local PER_SEARCH = 3
-- A point comes back each five minutes (ms of the client's clock).
local EVERY = 5 * 60 * 1000
local PRICE = 12
local BUYS_A_DAY = 3
local DAY_MS = 24 * 60 * 60 * 1000
local EVT_SEARCH_ANSWER = 7
local EVT_SHOP_RELOAD = 37
local EVT_ENERGY_CHANGED = 65
local LOW_ENERGY = 8

Energy = Energy or {}
UserManage = UserManage or {}
Buy = Buy or {}
BattleSearch = BattleSearch or {}

local function clock()
    return client and client:getTime() or 0
end

local function today()
    return math.floor(clock() / DAY_MS)
end

-- The state's record, made for a new player; the points that came back since it was
-- last counted are added (a clock that went back counts from now).
local function record()
    local state = SampleState and SampleState.get() or {}
    local e = state.energy
    local now = clock()
    if e == nil then
        e = { now = START, at = now, day = today(), bought = 0 }
        state.energy = e
    end
    if e.at > now then e.at = now end
    if e.now >= MOST then
        e.at = now
    else
        local back = math.floor((now - e.at) / EVERY)
        if back > 0 then
            e.now = math.min(MOST, e.now + back)
            e.at = e.now >= MOST and now or e.at + back * EVERY
        end
    end
    if e.day ~= today() then
        e.day = today()
        e.bought = 0
    end
    return e
end

local function save()
    if SampleState then SampleState.save() end
end

-- The screens that show the figure hear of a change: the world map's line and the
-- shop's energy offer.
local function tell()
    if client then
        client:postUserEvent(EVT_ENERGY_CHANGED, 0, 0, 0)
        client:postUserEvent(EVT_SHOP_RELOAD, 0, 0, 0)
    end
end

local function tellShort()
    if tips then tips:addTips(kestrel.Kestrel:text(key("TID_USER_LOW_ENERGY")), true) end
end

function Energy.getEveryMax() return MOST end
-- A search costs 3; an attack on a town (2) twice as much.
function Energy.getEveryCost(times) return PER_SEARCH * (times or 1) end
function UserManage.getUserPow() return record().now end

-- Whether the energy the kind of battle costs is there; an attack on a town (2) that
-- lacks it is told so. The battle preparation tells the player itself before it asks
-- about a search (1).
function Energy.message(kind)
    local enough = record().now >= Energy.getEveryCost(kind)
    if not enough and kind ~= 1 then tellShort() end
    return enough
end

-- Takes the cost when it is there (true); otherwise tells the player (unless the
-- caller does), takes nothing.
function Energy.spend(amount, quiet)
    local e = record()
    if e.now < amount then
        if not quiet then tellShort() end
        return false
    end
    -- A full bar starts counting back from now.
    if e.now >= MOST then e.at = clock() end
    e.now = e.now - amount
    save()
    tell()
    return true
end

-- The shop's refill: its price in gems and the buys left today.
function Energy.caclGemNum() return PRICE end
function Energy.caclCanBuyTimes() return math.max(0, BUYS_A_DAY - record().bought) end

-- The refill bought: the gems go, the energy comes, and the shop and the world map
-- show it. A price or amount other than the offer's is refused.
function Buy.BuyPow(gems, amount)
    local e = record()
    if e.bought >= BUYS_A_DAY or gems ~= PRICE or amount ~= MOST then return end
    if not ResouceMgr.spend(key("Diamond"), gems) then return end
    e.now = e.now + amount
    e.bought = e.bought + 1
    save()
    tell()
end

-- A search for an opponent: from the opponent search screen (its mode given; the
-- answer comes as its event) or the battle preparation's next opponent. Each costs a
-- search's energy; without it nothing is searched.
function BattleSearch.trySearch(fromSearchScreen, mode)
    if not Energy.spend(Energy.getEveryCost(1)) then return false end
    if fromSearchScreen and client then client:postUserEvent(EVT_SEARCH_ANSWER, 5, mode or 0, 0) end
    return true
end

-- The attack on a town of the world map costs the attack's energy as its opponent is
-- loaded; without it the preparation is told so and goes back.
local loadTown = BattleSearch.loadBigMapTownData
function BattleSearch.loadBigMapTownData(visitor)
    if not Energy.spend(Energy.getEveryCost(2), true) then
        if visitor then visitor:onSearchFinish(LOW_ENERGY) end
        return
    end
    if loadTown then loadTown(visitor) end
end

-- The banquets of a day, by their first and last local hour.
local BANQUETS = { { 12, 13 }, { 18, 19 } }

local function banquetAt(hour)
    for index, hours in ipairs(BANQUETS) do
        if hour >= hours[1] and hour <= hours[2] then return index end
    end
    return nil
end

-- A banquet by the local day of the client's clock and its index: later banquets
-- have greater numbers.
local function banquetNumber(index)
    local day = os.date("*t", math.floor(clock() / 1000))
    if type(day) ~= "table" then return index end
    return (day.year * 1000 + day.yday) * 10 + index
end

-- The banquet the energy box last offered, served by its OK.
local offered = nil

-- Whether the banquet of the hour (0 to 23, local time) can be served: one is on, and
-- it is later than the last one the player had (a clock put back serves none twice).
-- The energy box's OK is live only then; its texts name the hours.
function Energy.isShowPow(hour)
    local index = banquetAt(tonumber(hour) or -1)
    if index == nil then return false end
    local served = banquetNumber(index)
    local had = record().banquet
    if had ~= nil and served <= had then return false end
    offered = served
    return true
end

-- The banquet's energy (as its popup shows it, "Energy.getEveryMax"), served once: the
-- one the box offered, unless it or a later one was had meanwhile.
function Buy.ReceviePow()
    local e = record()
    if offered == nil or (e.banquet ~= nil and offered <= e.banquet) then return end
    e.banquet = offered
    offered = nil
    e.now = e.now + MOST
    save()
    tell()
end

if SampleState then
    -- The points that came back are counted into the record before it is saved.
    SampleState.onSave(function(data)
        if data.energy ~= nil then record() end
    end)
end
