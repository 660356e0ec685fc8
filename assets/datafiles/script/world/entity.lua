-- How the sample's objects look: each body is the node file of its type under
-- datafiles/world/bodies/, hung on the object's scene node. Stores show nothing of
-- their filling yet.

GameEntity = GameEntity or {}

local bodies = "datafiles/world/bodies/"

function GameEntity.buildBody(object, firstBuild)
    local scene = kestrel.Kestrel:sceneMgr()
    if scene == nil then return end
    local holder = scene:createNode2D(bodies .. object:getTypeName() .. ".x")
    local body = holder:get()
    if body ~= nil then object:addBody(body) end
end

function GameEntity.updateStorage(object, ratio)
end
