-- The sample home base, as the server would describe it: each building's record, level
-- and cell, rebuilt through the map builder.

local map = cppmapSeralizer

local function key(name)
    return kestrel.HashString(name):u_id()
end

local layout = {
    { "TownHall", 2, 20, 20 },
    { "Tower", 1, 14, 23 },
    { "Tower", 0, 26, 16 },
    { "Mine", 1, 15, 14 },
    { "ShipYard", 0, 27, 26 },
    { "WorkerHut", 0, 11, 28 },
    { "PracticeField", 1, 10, 20 },
    { "MagicAssociation", 0, 31, 20 },
    { "Laboratory", 0, 20, 31 },
    { "DefenseFacility", 1, 20, 10 },
}
-- A wall along the town hall's north-west side.
for x = 16, 24 do
    layout[#layout + 1] = { "Wall", 2, x, 17 }
end

-- The camp of the account that loads it; the base scenes load it on its own, as mankind.
local race = Account and Account.current or MANKIND
map:beginSeralize(race)
for _, building in ipairs(layout) do
    local name, level, x, y = building[1], building[2], building[3], building[4]
    map:newBuilding(race, key(name), 0, level, x, y, false)
end
map:endSeralize()
