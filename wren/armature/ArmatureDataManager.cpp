/*
 * Holds decoded armature, animation and texture records in tables keyed by name, each paired with
 * a map that says which file's record a name holds now. A further index lists, per file, the names
 * and sheets it brought in. Adding a record writes to all three; unloading a file walks its list
 * and asks the owner map before it erases, so files that share a name do not undo each other.
 */
#include "wren/armature/ArmatureDataManager.h"

#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/SpriteFrameCacheHelper.h"
#include "wren/nodes/SpriteFrameCache.h"

namespace wrenkit {

namespace {
ArmatureDataManager* s_manager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_manager) {
        s_manager = new ArmatureDataManager();
        if (!s_manager->init()) {
            delete s_manager;
            s_manager = nullptr;
        }
    }
    return s_manager;
}

void ArmatureDataManager::destroyInstance() {
    SpriteFrameCacheHelper::purge();
    // The reader keeps its own list of loaded files. Left in place, it would make a new manager
    // skip those files and stay without their records.
    DataReaderHelper::purge();
    wren::safeRelease(s_manager);
}

ArmatureDataManager::~ArmatureDataManager() {
    armatureDatas_.clear();
    animationDatas_.clear();
    textureDatas_.clear();
    relativeDatas_.clear();
}

bool ArmatureDataManager::init() {
    armatureDatas_.clear();
    animationDatas_.clear();
    textureDatas_.clear();
    armatureOwners_.clear();
    animationOwners_.clear();
    textureOwners_.clear();
    return true;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    addRelativeData(configFilePath);
    autoLoadSpriteFile_ = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

template <typename T>
void ArmatureDataManager::removeOwned(NamedRefTable<T>& table, Owners& owners, const std::vector<std::string>& names,
                                      const std::string& configFilePath) {
    // A name taken over by another file is skipped: if a.json and then b.json register "hero",
    // unloading a.json finds b.json as owner and leaves the record. A name listed twice loses its
    // owner on the first pass and is skipped on the second.
    for (const std::string& name : names) {
        auto owner = owners.find(name);
        if (owner == owners.end() || owner->second != configFilePath) continue;
        owners.erase(owner);
        table.erase(name);
    }
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    // An unknown path gets an empty entry here, so no names are removed for it and the entry is
    // erased again below.
    const RelativeData data = *getRelativeData(configFilePath);
    removeOwned(armatureDatas_, armatureOwners_, data.armatures, configFilePath);
    removeOwned(animationDatas_, animationOwners_, data.animations, configFilePath);
    removeOwned(textureDatas_, textureOwners_, data.textures, configFilePath);
    for (const std::string& plist : data.plistFiles) {
        wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
    relativeDatas_.erase(configFilePath);
    // Without this the next load of the path would return early as already loaded.
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

// The list only grows while the owner entry is overwritten, so the newest file to register a name
// owns it. The member pointer picks the list that matches the table.
template <typename T>
void ArmatureDataManager::store(NamedRefTable<T>& table, Owners& owners, std::vector<std::string> RelativeData::*list,
                                const std::string& id, T* data, const std::string& configFilePath) {
    (getRelativeData(configFilePath)->*list).push_back(id);
    table.insert(id, data);
    owners[id] = configFilePath;
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* data,
                                          const std::string& configFilePath) {
    store(armatureDatas_, armatureOwners_, &RelativeData::armatures, id, data, configFilePath);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* data,
                                           const std::string& configFilePath) {
    store(animationDatas_, animationOwners_, &RelativeData::animations, id, data, configFilePath);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* data,
                                         const std::string& configFilePath) {
    store(textureDatas_, textureOwners_, &RelativeData::textures, id, data, configFilePath);
}

void ArmatureDataManager::removeArmatureData(const std::string& id) {
    // The file's list keeps the name; with the owner gone, a later unload of that file passes over
    // it.
    armatureDatas_.erase(id);
    armatureOwners_.erase(id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id) {
    animationDatas_.erase(id);
    animationOwners_.erase(id);
}

void ArmatureDataManager::removeTextureData(const std::string& id) {
    textureDatas_.erase(id);
    textureOwners_.erase(id);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath) {
    relativeDatas_.try_emplace(configFilePath);
}

RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) {
    // Elements of an unordered_map do not move on a rehash, so the pointer holds until this file's
    // entry is erased.
    return &relativeDatas_[configFilePath];
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    getRelativeData(configFilePath)->plistFiles.push_back(plistPath);
    SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

}  // namespace wrenkit
