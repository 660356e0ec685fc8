-- The player's resources, as the server last reported them.

ResouceMgr = ResouceMgr or {}

local function key(name)
    return kestrel.HashString(name):u_id()
end

local stock = {
    [key("crystal")] = 2500,
    [key("magicspring")] = 1800,
    [key("Diamond")] = 40,
}

-- How much of a resource (by its key) the player has; 0 for one never heard of.
function ResouceMgr.getResouceWithId(id)
    return stock[id] or 0
end
