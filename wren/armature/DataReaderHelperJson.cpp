// The JSON form of armature files (".json", ".ejson").

#include <rapidjson/document.h>

#include <vector>

#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"
#include "wren/layout-readers/JsonHelper.h"

namespace wrenkit {

namespace {

// Callers have to expect null for a member that is missing. decodeJsonFile has a parameter of the
// same name, which hides this function inside it.
const char* text(const rapidjson::Value& json, const char* key) {
    return JsonHelper::getInstance()->getStringValue(json, key);
}

// Leaves `field` as it is when the member is missing.
void readString(std::string& field, const rapidjson::Value& json, const char* key) {
    // Only null leaves the field alone; an empty string is assigned like any other.
    if (const char* value = text(json, key)) field = value;
}

// Takes the count once, then fetches the elements one by one by key and index, in file order. A
// count of 0 makes no call.
template <typename Decode>
void forEachJsonElement(const rapidjson::Value& json, const char* key, Decode decode) {
    JsonHelper* helper = JsonHelper::getInstance();
    const int count = helper->getArrayCount(json, key);
    for (int i = 0; i < count; ++i) decode(helper->getDictionaryFromArray(json, key, i));
}

}  // namespace

// Reads by key in a fixed order (scale, armatures, animations, textures, sheets), so the order of
// the members in the file does not matter, unlike in the binary form.
bool DataReaderHelper::decodeJsonFile(const char* text, size_t length, DataInfo* dataInfo) {
    // Steps over a UTF-8 byte order mark, which is not part of the JSON text. The casts are needed
    // because char may be signed, in which case the byte 0xEF would read as -17 and never match.
    // The length test makes sure that three bytes are there.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    // Owns the parsed values, so the references handed to the decoders below are good only during
    // this call.
    rapidjson::Document document;
    // Returns before dataInfo is changed or anything is registered.
    if (!parseJsonDocument(document, text, length)) return false;

    JsonHelper* json = JsonHelper::getInstance();
    // Must come first, as the node and skin decoders multiply positions by it. Without the key it
    // becomes 1, whatever dataInfo held before.
    dataInfo->contentScale = json->getFloatValue(document, "content_scale", 1.0f);

    // Armatures come before animations because the animations are decoded with the version of the
    // last one. In a file with armatures of versions 0.2 and 1.0, in that order, its animations
    // are all read as 1.0.
    forEachJsonElement(document, "armature_data", [dataInfo](const rapidjson::Value& element) {
        registerArmature(decodeArmatureJson(element, dataInfo), dataInfo);
    });
    forEachJsonElement(document, "animation_data", [dataInfo](const rapidjson::Value& element) {
        registerAnimation(decodeAnimationJson(element, dataInfo), dataInfo);
    });
    forEachJsonElement(document, "texture_data", [dataInfo](const rapidjson::Value& element) {
        registerTexture(decodeTextureJson(element), dataInfo);
    });

    // Runs after the records are registered, and only when the manager is set to load sheets.
    if (ArmatureDataManager::getInstance()->isAutoLoadSpriteFile()) {
        const int count = json->getArrayCount(document, "config_file_path");
        for (int i = 0; i < count; ++i) {
            const char* path = json->getStringValueAt(document, "config_file_path", i);
            // The first entry without a text ends the list. Sheets added before it stay, and the
            // file still counts as decoded.
            if (!path) break;
            addSpriteSheet(path, dataInfo);
        }
    }
    return true;
}

ArmatureData* DataReaderHelper::decodeArmatureJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    readString(armatureData->name, json, "name");
    // A missing version means 0.1, which selects the oldest rules throughout: durations instead of
    // frame indexes, unwrapped skews and a closing frame.
    const float version = JsonHelper::getInstance()->getFloatValue(json, "version", 0.1f);
    armatureData->dataVersion = version;
    // Set before the bones are decoded, since decodeNodeJson looks for the colour according to it.
    dataInfo->lastArmatureVersion = version;
    forEachJsonElement(json, "bone_data", [armatureData, dataInfo](const rapidjson::Value& element) {
        BoneData* boneData = decodeBoneJson(element, dataInfo);
        armatureData->addBoneData(boneData);
        // Gives up the decoder's reference after the armature has been handed the bone; the nested
        // decoders below do the same with their records.
        boneData->release();
    });
    return armatureData;
}

// The transform and colour come from decodeNodeJson, which key frames use too; what is read here
// is particular to bones.
BoneData* DataReaderHelper::decodeBoneJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    auto* boneData = new BoneData();
    boneData->init();
    decodeNodeJson(boneData, json, dataInfo);
    readString(boneData->name, json, "name");
    readString(boneData->parentName, json, "parent");
    forEachJsonElement(json, "display_data", [boneData, dataInfo](const rapidjson::Value& element) {
        DisplayData* displayData = decodeBoneDisplayJson(element, dataInfo);
        boneData->addDisplayData(displayData);
        displayData->release();
    });
    return boneData;
}

DisplayData* DataReaderHelper::decodeBoneDisplayJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    JsonHelper* helper = JsonHelper::getInstance();
    // A display without a type is taken as a sprite and so goes on to the skin step below.
    const int type = helper->getIntValue(json, "displayType", SPRITE_DISPLAY);
    DisplayData* displayData = newDisplayData(type, text(json, "name"), text(json, "plist"), dataInfo);
    if (type == SPRITE_DISPLAY) {
        const rapidjson::Value& skin = helper->getDictionaryFromArray(json, "skin_data", 0);
        // Only the first skin is used. If there is none, skinData keeps its initial values.
        if (skin.IsObject()) {
            BaseData& data = static_cast<SpriteDisplayData*>(displayData)->skinData;
            data.x = helper->getFloatValue(skin, "x") * dataInfo->contentScale;
            data.y = helper->getFloatValue(skin, "y") * dataInfo->contentScale;
            data.scaleX = helper->getFloatValue(skin, "cX", 1.0f);
            data.scaleY = helper->getFloatValue(skin, "cY", 1.0f);
            data.skewX = helper->getFloatValue(skin, "kX", 1.0f);
            data.skewY = helper->getFloatValue(skin, "kY", 1.0f);
        }
    }
    return displayData;
}

AnimationData* DataReaderHelper::decodeAnimationJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    auto* animationData = new AnimationData();
    readString(animationData->name, json, "name");
    forEachJsonElement(json, "mov_data", [animationData, dataInfo](const rapidjson::Value& element) {
        MovementData* movementData = decodeMovementJson(element, dataInfo);
        animationData->addMovement(movementData);
        movementData->release();
    });
    return animationData;
}

MovementData* DataReaderHelper::decodeMovementJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    JsonHelper* helper = JsonHelper::getInstance();
    auto* movementData = new MovementData();
    // A movement loops unless the file says otherwise.
    movementData->loop = helper->getBooleanValue(json, "lp", true);
    movementData->durationTween = helper->getIntValue(json, "drTW");
    movementData->durationTo = helper->getIntValue(json, "to");
    movementData->duration = helper->getIntValue(json, "dr");
    movementData->scale = helper->hasMember(json, "dr") ? helper->getFloatValue(json, "sc", 1.0f) : 1.0f;
    movementData->tweenEasing = helper->getIntValue(json, "twE", 0);
    readString(movementData->name, json, "name");
    forEachJsonElement(json, "mov_bone_data", [movementData, dataInfo](const rapidjson::Value& element) {
        MovementBoneData* movementBoneData = decodeMovementBoneJson(element, dataInfo);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    });
    return movementData;
}

MovementBoneData* DataReaderHelper::decodeMovementBoneJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    JsonHelper* helper = JsonHelper::getInstance();
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    movementBoneData->delay = helper->getFloatValue(json, "dl");
    readString(movementBoneData->name, json, "name");
    // Read once for the whole list. It decides how addFrame places the frames and which of the two
    // steps after the loop are run.
    const float version = dataInfo->lastArmatureVersion;
    forEachJsonElement(json, "frame_data", [movementBoneData, dataInfo, version](const rapidjson::Value& element) {
        // addFrame takes over the reference returned by the decoder, so nothing is released here.
        addFrame(movementBoneData, decodeFrameJson(element, dataInfo), version);
    });
    // Runs after the last frame is in, because each frame is compared with the next. The closing
    // frame is added afterwards and copies skews that are already unwrapped. Version 0.5 gets the
    // first step only, 0.2 both.
    if (version < 1.0f) unwrapRotations(movementBoneData);
    if (version < 0.3f) appendClosingFrame(movementBoneData);
    return movementBoneData;
}

FrameData* DataReaderHelper::decodeFrameJson(const rapidjson::Value& json, DataInfo* dataInfo) {
    JsonHelper* helper = JsonHelper::getInstance();
    auto* frameData = new FrameData();
    decodeNodeJson(frameData, json, dataInfo);
    frameData->tweenEasing = helper->getIntValue(json, "twE", 0);
    frameData->displayIndex = helper->getIntValue(json, "dI", 0);
    // Without factors a frame gets ordinary alpha blending: source alpha over one minus source
    // alpha.
    frameData->blendFunc.src = static_cast<GLenum>(helper->getIntValue(json, "bd_src", GL_SRC_ALPHA));
    frameData->blendFunc.dst = static_cast<GLenum>(helper->getIntValue(json, "bd_dst", GL_ONE_MINUS_SRC_ALPHA));
    frameData->isTween = helper->getBooleanValue(json, "tweenFrame", true);
    readString(frameData->eventName, json, "evt");
    // One of the two timing fields is read, never both. The limit has to match the one used by
    // addFrame and for the closing frame. A frame without "dr" lasts 1.
    if (dataInfo->lastArmatureVersion < 0.3f) {
        frameData->duration = helper->getIntValue(json, "dr", 1);
    } else {
        frameData->frameIndex = helper->getIntValue(json, "fi", 0);
    }
    const int count = helper->getArrayCount(json, "twEP");
    // setEasingParams is called only when there is at least one parameter; the vector it is given
    // lasts until the end of this block.
    if (count > 0) {
        std::vector<float> params(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) params[static_cast<size_t>(i)] = helper->getFloatValueAt(json, "twEP", i, 0.0f);
        frameData->setEasingParams(params.data(), count);
    }
    return frameData;
}

// Sizes and pivots are kept as read: no DataInfo is passed in, so the content scale does not apply
// to them.
TextureData* DataReaderHelper::decodeTextureJson(const rapidjson::Value& json) {
    JsonHelper* helper = JsonHelper::getInstance();
    auto* textureData = new TextureData();
    textureData->init();
    readString(textureData->name, json, "name");
    textureData->width = helper->getFloatValue(json, "width");
    textureData->height = helper->getFloatValue(json, "height");
    textureData->pivotX = helper->getFloatValue(json, "pX");
    textureData->pivotY = helper->getFloatValue(json, "pY");
    forEachJsonElement(json, "contour_data", [textureData](const rapidjson::Value& element) {
        ContourData* contourData = decodeContourJson(element);
        textureData->addContourData(contourData);
        contourData->release();
    });
    return textureData;
}

ContourData* DataReaderHelper::decodeContourJson(const rapidjson::Value& json) {
    JsonHelper* helper = JsonHelper::getInstance();
    auto* contourData = new ContourData();
    contourData->init();
    const int count = helper->getArrayCount(json, "vertex");
    // Walks backwards, so points A, B, C are added as C, B, A. With a count of 0 the index starts
    // at -1 and nothing is added.
    for (int i = count - 1; i >= 0; --i) {
        const rapidjson::Value& point = helper->getDictionaryFromArray(json, "vertex", i);
        contourData->addVertex(wren::Vec2(helper->getFloatValue(point, "x"), helper->getFloatValue(point, "y")));
    }
    return contourData;
}

// Assigns each transform field even when its key is absent, with 1 for the scales, where the
// binary form leaves the field alone. The colour is different: without one, the channels and
// isUseColorInfo are not touched.
void DataReaderHelper::decodeNodeJson(BaseData* node, const rapidjson::Value& json, DataInfo* dataInfo) {
    JsonHelper* helper = JsonHelper::getInstance();
    node->x = helper->getFloatValue(json, "x") * dataInfo->contentScale;
    node->y = helper->getFloatValue(json, "y") * dataInfo->contentScale;
    node->zOrder = helper->getIntValue(json, "z");
    node->skewX = helper->getFloatValue(json, "kX");
    node->skewY = helper->getFloatValue(json, "kY");
    node->scaleX = helper->getFloatValue(json, "cX", 1.0f);
    node->scaleY = helper->getFloatValue(json, "cY", 1.0f);

    // Older files kept the colour in a form that an object node never has.
    const rapidjson::Value* colour = nullptr;
    if (dataInfo->lastArmatureVersion < 1.1f) {
        // Indexing with [0] is valid only on a non-empty array, so both tests come first. For an
        // object node `colour` stays null.
        if (json.IsArray() && !json.Empty()) colour = &json[0];
    } else {
        const rapidjson::Value& member = helper->getSubDictionary(json, "color");
        if (!member.IsNull()) colour = &member;
    }
    if (colour) {
        // A channel that is missing counts as full: a colour holding only "r": 10 gives a = 255, r
        // = 10, g = 255, b = 255.
        node->a = helper->getIntValue(*colour, "a", 255);
        node->r = helper->getIntValue(*colour, "r", 255);
        node->g = helper->getIntValue(*colour, "g", 255);
        node->b = helper->getIntValue(*colour, "b", 255);
        node->isUseColorInfo = true;
    }
}

}  // namespace wrenkit
