-- The scripts' sample: a module, JSON settings, a hashed name, a timer that counts
-- seconds through the engine layer's log, a function that fails when called, the
-- device's identity, a reminder through the device's notifications, and a request to
-- a port where nothing listens.

local settings = require "datafiles.script.sample.settings"

local config = settings.load("datafiles/script/sample/settings.json")

Sample = { count = 0 }

local timerName = kestrel.HashString("Sample.onSecond")
xlog:log("sample", "timer " .. timerName:s_str() .. " has the id " .. timerName:u_id(),
         kestrel.Logger.LOG_LEVEL_INFO)

-- Called by the time system every period; true ends the timer.
function Sample.onSecond(milliseconds)
    Sample.count = Sample.count + 1
    xlog:log("sample", "tick " .. Sample.count .. " after " .. milliseconds .. " ms", kestrel.Logger.LOG_LEVEL_INFO)
    return Sample.count >= config.ticks
end

function Sample.ticks()
    return Sample.count
end

function Sample.colour()
    return config.colour
end

-- Reads a field of something that is not there.
function Sample.broken()
    local missing = config.missing
    return missing.field
end

-- Called in the frame loop once the request has ended.
function Sample.onRequest(state, request)
    xlog:log("sample", "request ended: state " .. state .. ", error " .. request:getErrorCode() .. " (" ..
             request:getErrorMessage() .. ")", kestrel.Logger.LOG_LEVEL_INFO)
end

kestrel.Kestrel:timeSystem():addTimer("Sample.onSecond", config.period, true)

xlog:log("sample", "device id " .. network:deviceId() .. " on " .. network:deviceName(),
         kestrel.Logger.LOG_LEVEL_INFO)
-- The game reminds the player of what finishes while it is closed.
local reminders = kestrel.NotificationCenter:get()
if reminders then
    reminders:addNotification("The sample is waiting for you", config.reminder)
    xlog:log("sample", "reminder set for " .. config.reminder .. " s", kestrel.Logger.LOG_LEVEL_INFO)
end

network:createHTTPRequestLua("Sample.onRequest", config.request, "sample", kestrel.kWRHTTPRequestMethodGET)
