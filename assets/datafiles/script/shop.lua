-- The shop's side of the sample game: purchases, energy, shield cooldowns, the corner
-- marks of the building tabs, decoration limits and the travelling merchant answer
-- from the local tables below. Standing for the server, the purchases work out amount
-- and price again from these tables and refuse what does not match; the screens never
-- take anything themselves.

local function key(name)
    return kestrel.HashString(name):u_id()
end

local EVENT_SHIELD_CD_OK = 37

-- The gems are the player's (ResouceMgr, world/resources.lua); the energy and its
-- refill are world/energy.lua's.
local GEMS = key("Diamond")
local wallet = {
    -- Seconds of cooldown left per shield offer (the catalogue's order).
    shieldCooldowns = { 0, 3600, 0 },
    shieldPrices = { 100, 150, 250 },
}

local function log(text)
    xlog:log("shop", text, kestrel.Logger.LOG_LEVEL_INFO)
end

ResouceMgr = ResouceMgr or {}

FuncUtil = FuncUtil or {}
-- One gem per ten units, at least one.
function FuncUtil.resourceToGems(amount)
    if amount <= 0 then return 0 end
    return math.max(1, math.floor(amount / 10))
end

Buy = Buy or {}
function Buy.buyRes(type, amount, gems)
    local stored = ResouceMgr.getResouceWithId(type)
    local cap = ResouceMgr.getResouceCapsWithId(type)
    if amount <= 0 or stored + amount > cap or FuncUtil.resourceToGems(amount) ~= gems then
        log("refused: " .. amount .. " for " .. gems .. " gems")
        return
    end
    if not ResouceMgr.spend(GEMS, gems) then return end
    log("bought " .. amount .. " for " .. gems .. " gems")
    ResouceMgr.earn(type, amount)
end

function Buy.initShiledCD() client:postUserEvent(EVENT_SHIELD_CD_OK, 0, 0, 0) end

-- An offer's cooldown: the one the player's purchase started (kept with the shield in
-- the sample state, world/standing.lua), else the sample's own.
local function cooldownOf(index)
    local bought = Standing and Standing.offerCooldown(index) or 0
    if bought > 0 then return bought end
    return wallet.shieldCooldowns[index] or 0
end

function Buy.getShiledCD(index, cd)
    return cooldownOf(index)
end

-- A shield bought: the gems go, the base is shielded for its days (the home screen
-- shows the time left), and the offer waits that long before it sells again.
function Buy.buyShiled(days, price, name)
    local index
    for i, p in ipairs(wallet.shieldPrices) do
        if p == price then index = i end
    end
    if index == nil or cooldownOf(index) > 0 or days <= 0 then
        log("shield refused: " .. tostring(name))
        return
    end
    if not ResouceMgr.spend(GEMS, price) then return end
    local seconds = days * 86400
    wallet.shieldCooldowns[index] = 0
    if Standing then
        Standing.setOfferCooldown(index, seconds)
        Standing.addShield(seconds)
    end
    client:postUserEvent(EVENT_SHIELD_CD_OK, 0, 0, 0)
end

CornerMark = CornerMark or {}
function CornerMark.getBuildResMark() return 0 end
function CornerMark.getBuildDefenseMark() return 2 end
function CornerMark.getBuildArmyMark() return 0 end
function CornerMark.getBuildDecorationsMark() return 0 end

DecorationsLimit = DecorationsLimit or {}
function DecorationsLimit.maxCanBuildNum(id) return 0 end
function DecorationsLimit.canBuildLv(id) return 3 end

Texture = Texture or {}
-- By the number the shop sends: its building categories from 1, its goods pages by type.
local tabs = { [1] = "buildingRes", [2] = "buildingDecorations", [3] = "buildingArmy", [4] = "buildingDefenses",
               [6] = "btn_res", [7] = "btn_gems", [9] = "btn_shiled" }
function Texture.getShopMenuName(n) return tabs[n] or "" end
function Texture.getShopMenuSelected(which) return which == 1 and "shop_tab_on.png" or "shop_tab.png" end

-- ---- the travelling merchant ------------------------------------------------------
GharryShopMgr = {
    goods = {
        { id = key("shiled"), count = 1, costType = key("Diamond"), preCost = 0, discount = false, cost = 30 },
        { id = key("crystal"), count = 500, costType = key("Diamond"), preCost = 80, discount = true, cost = 50 },
        { id = key("magicspring"), count = 300, costType = key("crystal"), preCost = 0, discount = false, cost = 900 },
    },
    freshCost = 20,
    freeFresh = true,
    screen = nil,
}

-- The goods' names: text ids, shown in the player's language.
local names = { [key("shiled")] = "TID_GOODS_SHIELD", [key("crystal")] = "TID_GOODS_CRYSTAL",
                [key("magicspring")] = "TID_GOODS_MAGICSPRING", [key("Diamond")] = "TID_GOODS_GEMS" }

-- A resource's goods and prices show the resource's own picture (home.lua's); the
-- shield its own.
function GharryShopMgr.getIcon(id, count)
    local picture = Texture.getRes and Texture.getRes(id) or ""
    if picture ~= "" then return picture end
    return "dlg_shield.png"
end
function GharryShopMgr.getText(id)
    if names[id] == nil then return "" end
    return kestrel.Kestrel:text(key(names[id]))
end

local function fill(screen)
    screen:clearList()
    for _, g in ipairs(GharryShopMgr.goods) do
        screen:onRecieveItem(g.id, g.count, g.costType, g.preCost, g.discount, g.cost)
    end
    if GharryShopMgr.freeFresh then
        screen:updateFreshTime(nil, 0)
    else
        screen:updateFreshTime("05:59:59", GharryShopMgr.freshCost)
    end
end

function GharryShopMgr.showGharryShop(screen)
    GharryShopMgr.screen = screen
    fill(screen)
    screen:notifyShow()
end

function GharryShopMgr.fresh(paid)
    if paid == 1 then
        if not ResouceMgr.spend(GEMS, GharryShopMgr.freshCost) then return end
    end
    GharryShopMgr.freeFresh = false
    if GharryShopMgr.screen then fill(GharryShopMgr.screen) end
end

function GharryShopMgr.buy(index)
    local g = GharryShopMgr.goods[index + 1]
    if g == nil then return end
    log("merchant sells " .. (names[g.id] or "?") .. " x" .. g.count)
    table.remove(GharryShopMgr.goods, index + 1)
    if GharryShopMgr.screen then fill(GharryShopMgr.screen) end
end

function GharryShopMgr.closeShop() GharryShopMgr.screen = nil end
