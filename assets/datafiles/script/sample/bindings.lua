-- The game's classes as the scripts reach them: the list below is what this game's
-- scripts call on each class; Bindings.check compares every class table with it.
-- The bindings scene draws a square per class from the answer, and hands itself over
-- as a troop visitor, which TroopMgr.visitSoldier answers.

Bindings = {}

-- Class, then the methods the scripts call on it.
local classes = {
    { "AchievementVisitor", "onReceiveAchievement", "onReceiveUpdateState",
      "onReceiveVipAchievement", "onUpdateAchievement" },
    { "AppGame", "getAppLanguange", "getPlatform", "getPlatformName", "getReconmmedTask",
      "initGame", "initLogic", "initializeStates", "popState", "toUtf8", "translateStateTo" },
    { "BattleCenter", "addHarriableResouce", "buildingDestoryJson", "harriedResouce",
      "harriedResouceAtStorer", "isShileding", "isWaitDefense", "notifyStatBattleResoult",
      "notifyUploadVideoOk", "onReceiveBattleResult", "onReceivedAddShiledTime",
      "onReceivedDeployedData", "onReceivedDeployedState", "onReceivedShiledTime",
      "setDeployMethod", "setDeployedState", "setWaitDefense", "startBattle", "stopShiled" },
    { "BattleDefendVistor", "onReceiveAttackerHarriableArmy", "onReceiveAttackerLoseArmy",
      "onReceiveBattleStars", "onReceiveDeadSoldier", "onReceiveDefenderHarriableArmy",
      "onReceiveDefenderLoseArmy", "onReceiveIsAttacker", "onReceiveLoseArmy",
      "onReceiveRemainResouces", "onReceiveStar", "onReceivedAttacker", "onReceivedDefender",
      "onReceivedHarriableResouce", "onReceivedHarriableRing", "onReceivedResultCellData",
      "onReceiverResouces" },
    { "BattleTrophiesVistor", "onOpponentInfo", "onReceiveGuildInfo", "onSearchFinish",
      "onTrophiesResouce", "onTrophiesRing" },
    { "BigMapMatchVisitor", "onReceiveCondition" },
    { "BigMapState", "firstGuideNotifyUnLockState", "goHomeState", "initTipDialog",
      "notifyShowArrow", "onClearTrackInfo", "onEnterInitEnd", "onLoadSelfTownMapFinish",
      "onReceiveAllPerResInfo", "onReceiveClear", "onReceiveDefenseTower", "onReceiveResTownInfo",
      "onReceiveResoureInfo", "onUpdateResource", "onUpdateTrackInfo", "setClickPosition",
      "updateBuildingState" },
    { "BuildingClickEffector", "disableEffector", "updateHeadState", "updateText" },
    { "BuildingOperateVisitor", "onReceiveResetTrap", "onReceiveTaskBoostUp",
      "onReceiveTaskBoostUping", "onReceiveTaskFinishNow" },
    { "BuildingTaskCenter", "backTaskDisplayer", "getBuildtaskListener", "notifyNewTaskOk",
      "notifyTaskEnd", "notifyTaskStart", "taskDisplayer" },
    { "BuildtaskListener", "notifyTargetStored", "notifyTaskEnd", "notifyTaskstatus",
      "notifyTasktime", "startUpdateTargetInfo", "taskSingleTarget" },
    { "CampRankVisitor", "onReceiveBuff", "onReceiveHumanCampRank", "onReceiveOrcCampRank",
      "onReceiveOtherData", "onUpdataCount" },
    { "ChatVisitor", "onChatInform", "onChatReceiveGuildApply", "onChatReceivedBattleVideo",
      "onChatReceivedGuild", "onChatReceivedTroopRequest", "onChatReceivedUser",
      "onChatReceivedWords" },
    { "Coord", "delete", "getX", "getY", "new", "new_local", "set", "toScene" },
    { "DailyTaskState" },
    { "DailyTaskVisitor", "onReceiveDailyTask", "onUpdateDailyTask" },
    { "DataCenter", "calcTatolCanBuildTower", "data" },
    { "EmbattleRoreworVisitor", "onReceiveDialog" },
    { "FightAndArmNumVisitor", "onReceiveFightAndArmNum" },
    { "FirstGuide", "donateFreeTroop", "isEmptyCoord", "notifyCreateBuildingEnd",
      "notifyEvtGuideLevel", "notifyVisiblePlayerInfo" },
    { "FirstGuideVisitor", "donateFreeTroop", "notifyArrowAtDefenseInfoTable",
      "notifyArrowAtDefenseNow", "notifyBeginSingle", "notifyReturnToHome",
      "onReceiveArrowArmyCell", "onReceiveDialog", "onReceiveEnableKnapsack",
      "onReceiveGuideArrowCtrTower", "onReceiveGuideArrowDefenseOfStone",
      "onReceiveGuideArrowPracticeField", "onReceiveGuideArrowTeam", "onReceiveGuideArrowTownHall",
      "onReceiveGuideBattleSearch", "onReceiveGuideBuidArcherTower", "onReceiveGuideBuidBuiding",
      "onReceiveGuideBuidCrystalStorage", "onReceiveGuideBuidMoat", "onReceiveGuideBuidMoatAll",
      "onReceiveGuideBuidPracticeField", "onReceiveGuideBuidWaterStorage",
      "onReceiveGuideBuidWorkerHut", "onReceiveGuideBuildingFinishNow", "onReceiveGuideClickTask",
      "onReceiveGuideDefense", "onReceiveGuideDefenseArmyAni", "onReceiveGuideDefenseStone",
      "onReceiveGuideDrawAirShipNormal", "onReceiveGuideDrawAirShipStone",
      "onReceiveGuideDrawAirShipStoneAndTower", "onReceiveGuideDropAttackArmy",
      "onReceiveGuideDropDefenseArmy", "onReceiveGuideFinishTask", "onReceiveGuideFireMoat",
      "onReceiveGuideNeedFinishTask", "onReceiveGuideStartDefense", "onReceiveGuideToHome",
      "onReceiveGuideTroopArmys", "onReceiveGuideUpdateNickname", "onReceiveLoveAttackType",
      "onReceiveMoveScene", "onReceiveMoveToBuilding", "onReceiveRunPrelude",
      "onReceiveUpdateNicknameFinish", "onReceiveVisibleFireMoat" },
    { "GameClient", "addNotification", "addSoliderToGuildCastle", "buildSoliderToCompsite",
      "buildVisitSoliderToCompsite", "calcCornerMark", "cleanUpForReconnectNet", "destroyPercent",
      "disappearSolider", "emptyStoredCampsite", "endInitBattleWorld", "getGameMode", "getTime",
      "hashVal", "lanText", "lanTextTid", "loadHomeland", "notifyAssetupdaterFinish",
      "notifyCreateOrUpgrageBuildingEnd", "notifyRePickBuilding", "notifySureBuildBuildingFinish",
      "notifySysncTime", "objIdToObjClass", "pauseSomeThing", "postUserEvent",
      "removeUnusedSpriteFrames", "requestTextAnimation", "resumeSomeThing", "setCameraLookAt",
      "setCastleRebuildState", "setGameMode", "setWorldBox", "startHearbeat",
      "startInitBattleWorld", "stopHearbeat", "translateShop", "translateVipView" },
    { "GameController", "buildingPickerEffector", "showCollectResouceEffect", "toScene", "toScreen" },
    { "GameHelp", "onReceiveGameHelp" },
    { "GameObject", "ID", "addAgentNode", "addBody", "addStoredObject", "attachAI",
      "attachEffectNode", "bodyNode", "box", "clearAllStoredObject", "database",
      "destroyAgentNodes", "distanceTo", "emptyAtAgentNode", "getClassType",
      "getCreatedByDefenseFacility", "getRace", "getStatus", "getTypeName", "level",
      "nitifyBuiltStart", "node", "notfyUpgradeOk", "notifyBuiltOk", "objInfo", "playBodyFrame",
      "position", "removeAllAgentNode", "resouceStored", "resouceStoredCaps", "setAble", "setNode",
      "setPositon", "setStatus", "setUserData", "showAttachSolider", "showBodyFrame", "tagOffset",
      "updateResouceStored" },
    { "GameSet", "onReceiveGameSetBound", "onReceiveGameSetLanguage", "onUpdateGameSetLanguage" },
    { "GameWorld", "battleCenter", "beginBuilding", "buildingAt", "buildingById",
      "buildingByState", "builtNum", "builtNumByClass", "canbuildMaxNum", "cleanTroop",
      "createBarrier", "createTroop", "dateCenter", "destroyObject", "idleBuilding",
      "raceDateCenter", "sceneCreator", "setRace", "shareDataCenter", "taskCenter", "toolNode",
      "troopByState", "upgradeTroop", "workerBuilding", "workerTaskEnd" },
    { "GharryShopState", "clearList", "closeShop", "notifyShow", "onRecieveItem", "updateFreshTime" },
    { "GuildRankVisitor", "onReceiveGuildRank" },
    { "GuildVisitor", "onFreshSelfGuild", "onReceiveEnd", "onReceiveGuildBaseInfo",
      "onReceiveMeCareer", "onReceiveMemberInfo" },
    { "IDatabaseObject", "constValue" },
    { "LoadingBarState", "updateStatus" },
    { "LoginRewardVisitor", "loadListCell" },
    { "MailVisitor", "onReceiveEnermyInfo", "onReceiveIsNext", "onReceiveMailBaseInfo",
      "onReceiveNewMailNum", "onReceiveNormalMail", "onReceiveNormalMailArmy",
      "onReceiveNormalMailRes", "onReceiveOperateState", "onReceiveResult", "onReceiveWarMailBase",
      "onReceiveWarMailGuild", "onReceiveWarMailResult", "onReceiveWarMailSoldier" },
    { "MapSeralizer", "beginSeralize", "endSeralize", "newBuilding", "seralizeBuildingSolider" },
    { "OtherPlayerInfoVisitor", "onReceiveOtherPlayerGuildInfo", "onReceiveOtherPlayerInfo" },
    { "PlayerRankVisitor", "onReceivePlayerRank" },
    { "RemainsVisitor", "onReceiveRemains" },
    { "ResouceVisitor", "onUpdateResource" },
    { "RouteController", "bindRoute", "bindRouteAperture", "cleanUp", "costTroop", "deSerialize",
      "isHaveGuildArmyInRouteController", "serialize", "startState", "translateShips", "unBindRoute" },
    { "SceneCreator", "getBackGround" },
    { "SceneIconMan", "appendAtWren" },
    { "SingleBattleVisitor", "onReceiveChapter", "onReceiveLevelDetails", "onReceiveLevelInfo",
      "onReceiveSearchTexture", "onReceiveStars" },
    { "SoundController", "isPlayAudio", "isPlayMusic", "play", "playBySystemLanguage",
      "setMusicVolume", "setSoundVolume", "stop", "stopAll" },
    { "SystemPrompt", "closePrompt", "goWorkHouse", "openDialog", "openNetBusy", "setContent",
      "setData", "setSureText", "setTitle" },
    { "TaskProgressDisplayer", "newHeader", "notifyTaskRunning" },
    { "Tips", "addTips" },
    { "TrackServer", "getInstance", "start", "trackEvent" },
    { "TroopVisitor", "onReceiveDefenseTower", "onReceiveHoursespaceAtCastle",
      "onReceiveHoursespaceAtCompiste", "onReceiveSoldier", "onReceiveSpell" },
    { "TrophiesVisitor", "onReceiveTrophiesInfo", "onReceiveTrophiesResult" },
    { "UpdateManager", "checkUpdate", "clear", "deleteVersion", "getAllRestart",
      "getConnectionTimeout", "getPackageUrl", "getVersion", "getVersionFileUrl",
      "getdownfileName", "getlistfileName", "setAllRestart", "setConnectionTimeout", "setDelegate",
      "setPackageUrl", "setVerSionMaxDif", "setVersion", "setVersionFileUrl", "setdownfileName",
      "setlistfileName", "start", "update" },
    { "VideoMgr", "addVideo", "downloadVideo", "isExistVideo", "notifyVideoDownloadOK", "playVideo",
      "stopPlayVideo" },
    { "vector_GameObject__", "clear", "delete", "new", "new_local", "push_back", "size" },
}

-- The methods of a class table: its functions, without the runtime's metamethods and
-- its hidden entries (the call form, the index readers).
local function methodsOf(class)
    local names = {}
    for name, value in pairs(class) do
        if type(name) == "string" and type(value) == "function" and name:sub(1, 2) ~= "__"
                and name:sub(1, 1) ~= "." then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    return names
end

local function matches(name, expected)
    local class = _G[name]
    if type(class) ~= "table" then
        return false
    end
    local have = methodsOf(class)
    if #have ~= #expected then
        return false
    end
    local wanted = {}
    for i = 1, #expected do
        wanted[expected[i]] = true
    end
    for i = 1, #have do
        if not wanted[have[i]] then
            return false
        end
    end
    return true
end

-- One character per class, in the list's order: "1" when it answers exactly its
-- methods, "0" otherwise.
function Bindings.check()
    local marks = {}
    for i = 1, #classes do
        local entry = classes[i]
        local expected = {}
        for j = 2, #entry do
            expected[#expected + 1] = entry[j]
        end
        marks[i] = matches(entry[1], expected) and "1" or "0"
        if marks[i] == "0" then
            xlog:log("bindings", "class " .. entry[1] .. " does not match its list", kestrel.Logger.LOG_LEVEL_ERROR)
        end
    end
    return table.concat(marks)
end

-- The sample army: a troop kind whose level and count the scene shows as the green
-- and blue of its last square.
local army = { type = kestrel.HashString("Archer"):u_id(), level = 120, count = 255 }

TroopMgr = {}

function TroopMgr.visitSoldier(visitor)
    visitor:onReceiveSoldier(army.type, army.level, army.count)
end
