-- The asset update, run by the loading screen before anything else: when
-- UpdateServer.lua names a server, its version file is fetched, newer files download
-- into the writable folder and the game boots once every one of them is in place and
-- verified; the loading screen reports the update's outcome to the handlers below.
-- Without a server the game boots at once on the files it ships.

require("datafiles.script.UpdateServer")

AssetUpdater = {
    -- An update runs: the loading screen, not the boot, opens the home base.
    online = false,
    booted = false,
}

local updater = cppAssetUpdater

-- A text of the language table, in the player's language.
local function text(id)
    return kestrel.Kestrel:text(kestrel.HashString(id):u_id())
end

-- A translated format filled in; a table (perhaps downloaded) whose format does not
-- take these values shows its text as it stands.
local function formatted(id, ...)
    local ok, shown = pcall(string.format, text(id), ...)
    return ok and shown or text(id)
end

local function boot()
    if AssetUpdater.booted then
        return
    end
    AssetUpdater.booted = true
    client:notifyAssetupdaterFinish(0)
end

local function notice(title, content, sure)
    systemPrompts:openDialog(sure or "AssetUpdater.closeNotice", "AssetUpdater.closeNotice", false)
    systemPrompts:setTitle(title, true)
    systemPrompts:setContent(content)
end

-- Once for each verified file, then once for the whole update: every file is in
-- place by the first call.
function AssetUpdater.notifyFinish()
    boot()
end

-- A transfer failed, or a file was not as listed: nothing of the update runs until a
-- retry has brought every file.
function AssetUpdater.notifyUpdaterError(code)
    local reason = "TID_UPDATE_FAILED"
    if code == UpdateManager.kCreateFile then
        reason = "TID_UPDATE_NOT_STORED"
    end
    notice(text("TID_UPDATE_TITLE"), text(reason), "AssetUpdater.retry")
end

function AssetUpdater.retry()
    -- Refused while files of the failed update still download: their errors follow.
    updater:update()
    return 0
end

function AssetUpdater.needDownloadNewApp(link)
    notice(text("TID_UPDATE_NEW_VERSION"), formatted("TID_UPDATE_NEW_VERSION_INFO", tostring(link)))
end

function AssetUpdater.serverUnderMaintenance(start, period)
    local minutes = math.ceil(period / 60)
    notice(text("TID_UPDATE_MAINTENANCE"), formatted("TID_UPDATE_MAINTENANCE_INFO", minutes))
end

function AssetUpdater.closeNotice()
    return 0
end

local server = UpdateServer
if server and server.base and server.branch and server.channel then
    AssetUpdater.online = true
    updater:start(server.base, server.branch, server.channel)
    updater:setVersion(updater:getVersion())
    updater:update()
else
    boot()
end
