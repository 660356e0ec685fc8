#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "wren/base/Ref.h"

namespace tinyxml2 {
class XMLElement;
}

namespace wrenkit {

class AnimationData;
class ArmatureData;
class BaseData;
class BinaryLayoutLoader;
class BinaryLayoutNode;
class BoneData;
class ContourData;
class DisplayData;
class FrameData;
class MovementBoneData;
class MovementData;
class TextureData;

// The context of decoding one file.
struct DataInfo {
    // Multiplies positions in the JSON and binary forms ("content_scale").
    float contentScale = 1.0f;
    // The path as given to the load: the key of what the file registers.
    std::string filename;
    // The path up to and including its last "/"; names inside the file are read
    // against it.
    std::string baseFilePath;
    // XML files: the root's "version".
    float xmlFormatVersion = 0.0f;
    // JSON and binary files: the "version" of the armature decoded last. A file's
    // animations before any armature read as the oldest form, as an armature
    // without a version does.
    float lastArmatureVersion = 0.1f;
};

// Reads armature files and hands what they hold to the ArmatureDataManager. Files
// are read on the calling thread; each path is read once, until it is unloaded.
class DataReaderHelper : public wren::Ref {
public:
    static DataReaderHelper* getInstance();
    // Forgets the loaded paths and drops the instance.
    static void purge();

    // Reads and decodes the file unless it is already loaded. A path counts as loaded
    // only once it has been read and decoded, so a file that is missing now (not yet
    // downloaded, say) is read when it arrives.
    void addDataFromFile(const std::string& filePath);
    // The path may be loaded again.
    void removeConfigFile(const std::string& filePath);
    bool isLoaded(const std::string& filePath) const;

    // The three file forms. Each registers every armature, animation and texture of
    // the file and, in the JSON and binary forms, loads the listed sprite sheets when
    // the manager does that. False when the bytes are not a document of that form.
    static bool decodeJsonFile(const char* text, size_t length, DataInfo* dataInfo);
    static bool decodeXmlFile(const char* text, size_t length, DataInfo* dataInfo);
    static bool decodeBinaryFile(const unsigned char* bytes, size_t length, DataInfo* dataInfo);

    // Record decoders of the JSON form: each returns a new record (one reference,
    // the caller's).
    static ArmatureData* decodeArmatureJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static BoneData* decodeBoneJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static DisplayData* decodeBoneDisplayJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static AnimationData* decodeAnimationJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static MovementData* decodeMovementJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static MovementBoneData* decodeMovementBoneJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static FrameData* decodeFrameJson(const rapidjson::Value& json, DataInfo* dataInfo);
    static TextureData* decodeTextureJson(const rapidjson::Value& json);
    static ContourData* decodeContourJson(const rapidjson::Value& json);
    static void decodeNodeJson(BaseData* node, const rapidjson::Value& json, DataInfo* dataInfo);

    // Record decoders of the XML form.
    static ArmatureData* decodeArmatureXml(const tinyxml2::XMLElement* element);
    static BoneData* decodeBoneXml(const tinyxml2::XMLElement* element);
    static DisplayData* decodeBoneDisplayXml(const tinyxml2::XMLElement* element);
    // Null when no armature of the animation's name is known.
    static AnimationData* decodeAnimationXml(const tinyxml2::XMLElement* element, DataInfo* dataInfo);
    static MovementData* decodeMovementXml(const tinyxml2::XMLElement* element, ArmatureData* armatureData,
                                           DataInfo* dataInfo);
    static MovementBoneData* decodeMovementBoneXml(const tinyxml2::XMLElement* element,
                                                   const tinyxml2::XMLElement* parentElement, BoneData* boneData,
                                                   DataInfo* dataInfo);
    static FrameData* decodeFrameXml(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* parentElement,
                                     BoneData* boneData, DataInfo* dataInfo);
    static TextureData* decodeTextureXml(const tinyxml2::XMLElement* element, DataInfo* dataInfo);
    static ContourData* decodeContourXml(const tinyxml2::XMLElement* element);
    // 0 when the attribute is there and converts (the target then takes it); the
    // target is left alone otherwise.
    static int queryFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float* value);
    static int queryIntAttribute(const tinyxml2::XMLElement* element, const char* name, int* value);
    static int queryBoolAttribute(const tinyxml2::XMLElement* element, const char* name, bool* value);

    // Record decoders of the binary form.
    static ArmatureData* decodeArmatureBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                              DataInfo* dataInfo);
    static BoneData* decodeBoneBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                      DataInfo* dataInfo);
    static void decodeNodeBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, BaseData* data,
                                 DataInfo* dataInfo);
    // Null when the element is not a display.
    static DisplayData* decodeBoneDisplayBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                DataInfo* dataInfo);
    static AnimationData* decodeAnimationBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                DataInfo* dataInfo);
    static MovementData* decodeMovementBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                              DataInfo* dataInfo);
    static MovementBoneData* decodeMovementBoneBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                      DataInfo* dataInfo);
    static FrameData* decodeFrameBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                        DataInfo* dataInfo);
    static TextureData* decodeTextureBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node);
    static ContourData* decodeContourBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node);

    // What the forms share. Each key frame's skews are moved by whole turns towards
    // the next frame's, so that tweens turn the short way.
    static void unwrapRotations(MovementBoneData* movementBoneData);
    // Appends a decoded key frame (taking the decoder's reference); before version 0.3
    // it starts where the frames before it end.
    static void addFrame(MovementBoneData* movementBoneData, FrameData* frameData, float version);
    // A copy of the last key frame at the movement bone's duration closes the last
    // interval (forms that give durations instead of frame indexes).
    static void appendClosingFrame(MovementBoneData* movementBoneData);
    // The record for a display of `type` (the decoder's reference), named after `name`
    // or, for particles, the `plist` beside the file; an unknown type is read as an
    // image that keeps its number.
    static DisplayData* newDisplayData(int type, const char* name, const char* plist, DataInfo* dataInfo);
    // A "config_file_path" text: its sheet and image beside the file.
    static void addSpriteSheet(const std::string& configFileText, DataInfo* dataInfo);
    // The manager takes each record under its name, then the decoder's reference is
    // dropped.
    static void registerArmature(ArmatureData* data, DataInfo* dataInfo);
    static void registerAnimation(AnimationData* data, DataInfo* dataInfo);
    static void registerTexture(TextureData* data, DataInfo* dataInfo);

private:
    DataReaderHelper() = default;
};

}  // namespace wrenkit
