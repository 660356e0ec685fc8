-- The player's resources, as the server last reported them: crystal and magic spring
-- up to their stores' capacity, and gems. Everything that spends or earns goes through
-- here, so the heads-up display hears of each change and the sample state keeps it.

ResouceMgr = ResouceMgr or {}

local function key(name)
    return kestrel.HashString(name):u_id()
end

local CRYSTAL, MAGICSPRING, GEMS = key("crystal"), key("magicspring"), key("Diamond")
-- The state's name of each resource.
local names = { [CRYSTAL] = "crystal", [MAGICSPRING] = "magicspring", [GEMS] = "gems" }

local stock = {
    [CRYSTAL] = 2500,
    [MAGICSPRING] = 1800,
    [GEMS] = 250,
}
local caps = {
    [CRYSTAL] = 5000,
    [MAGICSPRING] = 2400,
}

local state = SampleState and SampleState.load()
if state then
    for id, name in pairs(names) do stock[id] = math.min(state.resources[name], caps[id] or 2 ^ 31 - 1) end
end
if SampleState then
    SampleState.onSave(function(data)
        for id, name in pairs(names) do data.resources[name] = stock[id] end
    end)
end

-- How much of a resource (by its key) the player has; 0 for one never heard of.
function ResouceMgr.getResouceWithId(id)
    return stock[id] or 0
end

-- How much the stores hold at most; 0 for gems and for one never heard of.
function ResouceMgr.getResouceCapsWithId(id)
    return caps[id] or 0
end

-- The screen that follows the resources (the home screen's heads-up display) hears of
-- each change, and so does the popup that last asked for them (the shop's counters).
local function report(id)
    local visitor = ResouceMgr.visitor
    if visitor ~= nil then visitor:onUpdateResource(id, stock[id], caps[id] or 0) end
    local asked = ResouceMgr.asked
    if asked ~= nil and asked ~= visitor then asked:onUpdateResource(id, stock[id], caps[id] or 0) end
end

local function changed(id)
    report(id)
    if SampleState then SampleState.save() end
end

-- The text of "not enough" of a resource, in the player's language.
local shortTexts = { [CRYSTAL] = "TID_CRYSTAL_NOT_ENOUGH", [MAGICSPRING] = "TID_MAGICSPRING_NOT_ENOUGH",
                     [GEMS] = "TID_GEMS_NOT_ENOUGH" }

function ResouceMgr.tellShort(id)
    local text = shortTexts[id]
    if text and tips then tips:addTips(kestrel.Kestrel:text(key(text)), true) end
end

-- Takes the amount when the player has it (true); otherwise says so and takes nothing.
function ResouceMgr.spend(id, amount)
    if amount <= 0 then return true end
    if stock[id] == nil or stock[id] < amount then
        ResouceMgr.tellShort(id)
        return false
    end
    stock[id] = stock[id] - amount
    changed(id)
    return true
end

-- Adds what fits in the stores; the amount added.
function ResouceMgr.earn(id, amount)
    if stock[id] == nil or amount <= 0 then return 0 end
    local room = caps[id] and math.max(0, caps[id] - stock[id]) or amount
    local added = math.min(room, amount)
    if added > 0 then
        stock[id] = stock[id] + added
        changed(id)
    end
    return added
end

-- The room left in the store of a resource; gems have no store and take any amount.
function ResouceMgr.roomFor(id)
    if stock[id] == nil then return 0 end
    if caps[id] == nil then return 2 ^ 31 - 1 - stock[id] end
    return math.max(0, caps[id] - stock[id])
end

-- The name of a resource as the player reads it.
local resourceNames = { [CRYSTAL] = "TID_GOODS_CRYSTAL", [MAGICSPRING] = "TID_GOODS_MAGICSPRING",
                        [GEMS] = "TID_GOODS_GEMS" }
function ResouceMgr.nameOf(id)
    local text = resourceNames[id]
    return text and kestrel.Kestrel:text(key(text)) or ""
end

-- Whether the stores take that amount of a resource (by its key) whole; when they do
-- not, the player is told how much room there is, and false comes back: whatever was
-- to come in is not to be taken, so nothing of it is lost.
function ResouceMgr.holds(id, amount)
    local room = ResouceMgr.roomFor(id)
    if amount == nil or amount <= room then return true end
    if tips then
        local text = kestrel.Kestrel:text(key("TID_REWARD_NO_ROOM"))
        tips:addTips(string.format(text, room, ResouceMgr.nameOf(id)), true)
    end
    return false
end

-- The same for a whole reward, by resource name ({ crystal = 200, Diamond = 5 }):
-- crystal first, then magic water.
local REWARD_NAMES = { "crystal", "magicspring", "Diamond" }
function ResouceMgr.holdsAll(reward)
    for _, name in ipairs(REWARD_NAMES) do
        if not ResouceMgr.holds(key(name), reward[name]) then return false end
    end
    return true
end

-- The same capacity, by the name the rewards and the heads-up display use.
ResouceMgr.capacityOf = ResouceMgr.getResouceCapsWithId

-- Adds (or, negative, takes) an amount, within the store's capacity and never below
-- nothing, for rewards and refunds that are not a purchase; the amount really added.
function ResouceMgr.addResource(id, amount)
    if stock[id] == nil then return 0 end
    if amount >= 0 then return ResouceMgr.earn(id, amount) end
    local taken = math.min(stock[id], -amount)
    if taken > 0 then
        stock[id] = stock[id] - taken
        changed(id)
    end
    return -taken
end

-- The key of a resource as a record names it ("crystal"), or nil.
function ResouceMgr.keyOf(variant)
    if variant == nil or not variant:valid() then return nil end
    local name = variant:asString()
    if name ~= nil and name ~= "" then return key(name) end
    return variant:asUnsignedInt()
end
