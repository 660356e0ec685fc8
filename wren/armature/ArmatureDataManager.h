#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "wren/armature/Datas.h"
#include "wren/armature/NamedRefTable.h"
#include "wren/base/Ref.h"

namespace wrenkit {

// What one armature file brought in, so that the whole file can be unloaded again.
// Names are listed in registration order, repeats kept.
struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

// The process-wide store of decoded skeletons, clips and images by name. Screens load
// a file with addArmatureFileInfo and then create armatures of the names it defines.
class ArmatureDataManager : public wren::Ref {
public:
    static ArmatureDataManager* getInstance();
    // Also forgets which files were loaded, so that each may be read again.
    static void destroyInstance();

    ~ArmatureDataManager() override;

    virtual bool init();

    // Reads the file once (by its extension: ".json"/".ejson", ".xml", ".lbin") and
    // from then on loads the sprite sheets that armature files list.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Drops every name the file registered that still holds the file's own record
    // (a later file that reused a name keeps it), and the frames of its sheets; the
    // file may then be loaded again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    // Store a record under `id` (replacing and releasing an earlier one) and note
    // the name against the file.
    void addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath = "");
    void addAnimationData(const std::string& id, AnimationData* data, const std::string& configFilePath = "");
    void addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const { return armatureDatas_.at(id); }
    AnimationData* getAnimationData(const std::string& id) const { return animationDatas_.at(id); }
    TextureData* getTextureData(const std::string& id) const { return textureDatas_.at(id); }
    void removeArmatureData(const std::string& id);
    void removeAnimationData(const std::string& id);
    void removeTextureData(const std::string& id);

    void addRelativeData(const std::string& configFilePath);
    // Made empty when missing.
    RelativeData* getRelativeData(const std::string& configFilePath);

    // Notes the sheet against the file and loads its frames.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");
    bool isAutoLoadSpriteFile() const { return autoLoadSpriteFile_; }

    const NamedRefTable<ArmatureData>& getArmatureDatas() const { return armatureDatas_; }
    const NamedRefTable<AnimationData>& getAnimationDatas() const { return animationDatas_; }
    const NamedRefTable<TextureData>& getTextureDatas() const { return textureDatas_; }

protected:
    ArmatureDataManager() = default;

private:
    // Which file registered the record a name holds now.
    using Owners = std::unordered_map<std::string, std::string>;

    template <typename T>
    void store(NamedRefTable<T>& table, Owners& owners, std::vector<std::string> RelativeData::*list,
               const std::string& id, T* data, const std::string& configFilePath);
    template <typename T>
    void removeOwned(NamedRefTable<T>& table, Owners& owners, const std::vector<std::string>& names,
                     const std::string& configFilePath);

    NamedRefTable<ArmatureData> armatureDatas_;
    NamedRefTable<AnimationData> animationDatas_;
    NamedRefTable<TextureData> textureDatas_;
    Owners armatureOwners_;
    Owners animationOwners_;
    Owners textureOwners_;
    bool autoLoadSpriteFile_ = false;
    std::unordered_map<std::string, RelativeData> relativeDatas_;
};

}  // namespace wrenkit
