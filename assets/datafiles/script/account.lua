-- The sample player's account on this device, as the server would keep it: the camp
-- chosen at the first start. A player without one is new and chooses first.

local cjson = require "cjson"

-- `current`: the camp of the base loaded in this run.
Account = Account or { file = "account.json", current = nil }

-- The saved camp (MANKIND or ORC); nil for a new player or an unreadable file.
function Account.camp()
    if not fileSystem:exists(Account.file) then return nil end
    local ok, saved = pcall(cjson.decode, fileSystem:readString(Account.file))
    if not ok or type(saved) ~= "table" then return nil end
    if saved.camp == MANKIND or saved.camp == ORC then return saved.camp end
    return nil
end

-- The camp is chosen once, by a new player: `isNew` tells the rest of this run.
function Account.saveCamp(camp)
    fileSystem:writeString(Account.file, cjson.encode({ camp = camp }))
    Account.isNew = true
end
