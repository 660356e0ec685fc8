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

-- The width of a text as the text fields count it: a character of the Latin alphabet 1,
-- any other character 2.
function Account.textWidth(text)
    local width = 0
    for i = 1, #text do
        local byte = text:byte(i)
        if byte < 0x80 then
            width = width + 1
        elseif byte >= 0xC0 then
            width = width + 2
        end
    end
    return width
end

-- The longest fortress name and chat message, in that width (the text fields of the
-- naming panel and the chat take no more).
Account.NAME_WIDTH = 16
Account.CHAT_WIDTH = 60
