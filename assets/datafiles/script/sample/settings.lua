-- Settings files of the sample, as JSON in the game's folders.

local cjson = require "cjson"

local settings = {}

function settings.load(name)
    return cjson.decode(fileSystem:readString(name))
end

return settings
