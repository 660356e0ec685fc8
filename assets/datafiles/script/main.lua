-- The game's boot, run by the client once the asset update is done (with the files it
-- brought): the table of screens and the game start, and the loading screen is given
-- the boot's progress until the home base opens.

-- The players' screens answer from the local sample player.
require "datafiles.script.players"
-- The small screens (daily tasks, login reward, notices, settings, help) likewise.
require("datafiles.script.small_screens")
-- The guild castle's guilds likewise.
require "datafiles.script.sample.guilds"
-- The shop, the energy popup and the travelling merchant.
require("datafiles.script.shop")
-- The mail box answers from local sample mail.
require "datafiles.script.mail"
-- The chat and the rankings answer from a local sample feed.
require "datafiles.script.chat"
-- The replay screen answers about its sample video.
require "datafiles.script.replay"
-- The production buildings' queues and the troops, spells and towers they make.
require "datafiles.script.production"
-- The battle screen's sample defence.
require "datafiles.script.battle"
-- The battle preparation: the army, the air ships and a sample opponent.
require "datafiles.script.embattle"
-- The first-time tutorial's short course.
require "datafiles.script.tutorial"

Boost = {
    progress = 0,
    step = 25,
    -- Text ids, shown in the player's language.
    hints = { "TID_LOADING_HINT_1", "TID_LOADING_HINT_2", "TID_LOADING_HINT_3" },
}

require "datafiles.script.home"
require "datafiles.script.sample.worldmap"

require "datafiles.script.account"

-- The attack that follows the battle preparation, and the battles kept for replays (on
-- top of the mail box's, the battle log's and the replay screen's samples).
require "datafiles.script.attack"

LuaEntry = LuaEntry or {}

-- The client's heartbeat, once a minute of its clock: the server would be told the
-- player is still here; the sample has no server to tell.
Timer = Timer or {}
function Timer.hearbeat() end

-- The sample player's base in the camp's colours, as the server's answer to the login
-- would bring it, with its build tasks (at first the town hall's upgrade, half done),
-- its mines and the troops in its camp, as the sample state keeps them.
local function loadHomeBase(camp)
    Account.current = camp
    -- Logged in: the client's clock runs from now on, as the server's answer to the
    -- login starts it; the countdowns of the screens read it.
    client:startHearbeat()
    require "datafiles.script.world.entity"
    require "datafiles.script.world.homebase"
    client:loadHomeland(camp)
    require "datafiles.script.world.tasks"
    require "datafiles.script.world.mines"
    require "datafiles.script.world.camp"
    SampleState.save()
    -- The shield counts on, and the announced attack comes once a run.
    Standing.start()
    BattleDeployedUpdater.start()
end

function Boost.startWithAssetUpdateEnd()
    require("datafiles.script.world.state")
    require("datafiles.script.world.resources")
    require("datafiles.script.world.standing")
    require("datafiles.script.world.defence")
    require("datafiles.script.world.energy")
    cppgame:initLogic()
    cppgame:initGame()
    local camp = Account.camp()
    if camp == nil then
        -- A new player reads the preface and chooses a camp first.
        cppgame:translateStateTo("RegisterState")
        return
    end
    loadHomeBase(camp)
    -- Without an update the loading screen waits for none: the boot opens the home
    -- base itself.
    if not (AssetUpdater and AssetUpdater.online) then
        cppgame:translateStateTo("HomeState")
    end
end

-- Back home from a battle or a replay: the player's own base again, as it is kept.
function LuaEntry.buildHomeload()
    local camp = Account.current or Account.camp()
    if camp == nil then return end
    package.loaded["datafiles.script.world.homebase"] = nil
    package.loaded["datafiles.script.world.tasks"] = nil
    -- The mines watch the buildings of the base built now, not the base left.
    package.loaded["datafiles.script.world.mines"] = nil
    local campLoaded = package.loaded["datafiles.script.world.camp"] ~= nil
    loadHomeBase(camp)
    -- The army is the same; its troops stand in the new base's camp.
    if campLoaded then TroopMgr.standTrained() end
end

-- The camp choice's answer: the player's camp from now on, and its base.
function LuaEntry.chooseCamp(camp)
    if camp ~= MANKIND and camp ~= ORC then return end
    Account.saveCamp(camp)
    loadHomeBase(camp)
    cppgame:translateStateTo("HomeState")
end

-- Each call of the loading screen's timer: one step of the boot, shown on the bar.
function Boost.run(screen)
    if Boost.progress < 100 then
        Boost.progress = math.min(100, Boost.progress + Boost.step)
        screen:updateStatus("TID_ASSERT_LOADING_RES", Boost.step)
    end
    return Boost.progress
end

function Boost.setRemindInfo()
    local id = Boost.hints[math.random(#Boost.hints)]
    return kestrel.Kestrel:text(kestrel.HashString(id):u_id())
end
