-- The sample player's account on this device, as the server would keep it: the camp
-- chosen at the first start, the fortress's name, the resources and the login reward
-- collected. A player without a camp is new and chooses first.

local cjson = require "cjson"

-- `current`: the camp of the base loaded in this run.
Account = Account or { file = "account.json", current = nil }

-- The whole saved record; an empty table for a new player or an unreadable file.
function Account.load()
    if not fileSystem:exists(Account.file) then return {} end
    local ok, saved = pcall(cjson.decode, fileSystem:readString(Account.file))
    if not ok or type(saved) ~= "table" then return {} end
    return saved
end

-- One field of the record; nil when it was never saved.
function Account.get(field)
    return Account.load()[field]
end

-- Saves one field beside the others.
function Account.put(field, value)
    local saved = Account.load()
    saved[field] = value
    fileSystem:writeString(Account.file, cjson.encode(saved))
end

-- The saved camp (MANKIND or ORC); nil for a new player or an unreadable file.
function Account.camp()
    local camp = Account.get("camp")
    if camp == MANKIND or camp == ORC then return camp end
    return nil
end

-- The camp is chosen once, by a new player: `isNew` tells the rest of this run.
function Account.saveCamp(camp)
    fileSystem:writeString(Account.file, cjson.encode({ camp = camp }))
    Account.isNew = true
end
