-- The player's resources, as the server last reported them: one store that every
-- screen reads and that rewards, purchases and costs change. It is kept with the
-- account, so the next start shows what the player had.

ResouceMgr = ResouceMgr or {}

local function key(name)
    return kestrel.HashString(name):u_id()
end

-- By key: the amount and the storage's capacity (0: no storage limit).
local stock = {
    [key("crystal")] = { 500, 1000 },
    [key("magicspring")] = { 750, 1000 },
    [key("Diamond")] = { 250, 0 },
}
-- The names they are saved under.
local saveNames = { crystal = key("crystal"), magicspring = key("magicspring"), gems = key("Diamond") }

do
    local saved = Account and Account.get and Account.get("resources")
    if type(saved) == "table" then
        for name, id in pairs(saveNames) do
            local amount = saved[name]
            if type(amount) == "number" and amount >= 0 and amount == math.floor(amount) then
                stock[id][1] = amount
            end
        end
    end
end

local function save()
    if not (Account and Account.put) then return end
    local record = {}
    for name, id in pairs(saveNames) do record[name] = stock[id][1] end
    Account.put("resources", record)
end

-- How much of a resource (by its key) the player has; 0 for one never heard of.
function ResouceMgr.getResouceWithId(id)
    local entry = stock[id]
    return entry and entry[1] or 0
end

-- The storage's capacity of a resource; 0 for none.
function ResouceMgr.capacityOf(id)
    local entry = stock[id]
    return entry and entry[2] or 0
end

-- Adds (or, negative, takes) an amount, within the storage's capacity and never below
-- nothing; the screen that shows the resources hears of it, and the account keeps it.
-- The amount really added.
function ResouceMgr.addResource(id, amount)
    local entry = stock[id]
    if entry == nil then return 0 end
    local before = entry[1]
    local after = math.max(0, before + amount)
    if entry[2] > 0 and amount > 0 then after = math.max(before, math.min(after, entry[2])) end
    entry[1] = after
    save()
    local visitor = ResouceMgr.visitor
    if visitor ~= nil then visitor:onUpdateResource(id, after, entry[2]) end
    return after - before
end
