/*
 * Loads an armature file unless its path is already listed as loaded. The extension picks the
 * decoder, and the path is listed only if decoding succeeds. The remaining methods are steps for
 * decoded data: they place frames, unwrap rotations, build display records, load sheets and
 * register results with ArmatureDataManager under their names, passing references on as they go.
 */
#include "wren/armature/DataReaderHelper.h"

#include <algorithm>
#include <cmath>

#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/Datas.h"
#include "wren/base/Data.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/platform/FileUtils.h"

namespace wrenkit {

namespace {

DataReaderHelper* s_helper = nullptr;
// Separate from the instance: purge empties it.
std::vector<std::string> s_configFileList;

constexpr double kReaderPi = 3.141592653589793;

// Moves `previous` by a whole turn towards `current` when they lie more than half a
// turn apart.
float unwrapTowards(float previous, float current) {
    // With previous 3.0 and current -3.0 the difference is -6, so previous becomes 3.0 - 6.283 =
    // -3.283 and the two lie 0.283 apart. At most one turn is moved.
    const double difference = static_cast<double>(current) - previous;
    if (difference < -kReaderPi || difference > kReaderPi) {
        return static_cast<float>(difference < 0 ? previous - 2 * kReaderPi : previous + 2 * kReaderPi);
    }
    return previous;
}

}  // namespace

DataReaderHelper* DataReaderHelper::getInstance() {
    if (!s_helper) s_helper = new DataReaderHelper();
    return s_helper;
}

void DataReaderHelper::purge() {
    s_configFileList.clear();
    wren::safeRelease(s_helper);
}

bool DataReaderHelper::isLoaded(const std::string& filePath) const {
    return std::find(s_configFileList.begin(), s_configFileList.end(), filePath) != s_configFileList.end();
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
    if (isLoaded(filePath)) return;

    const size_t slash = filePath.rfind('/');
    const size_t dot = filePath.rfind('.');
    // For "ui/hero.json" this is ".json", and the base path below is "ui/". A path without a dot
    // matches no type and is ignored without a log line, as is ".XML", since case counts.
    const std::string extension = dot == std::string::npos ? filePath : filePath.substr(dot);
    const bool xml = extension == ".xml";
    const bool json = extension == ".json" || extension == ".ejson";
    const bool binary = extension == ".lbin";
    if (!xml && !json && !binary) return;

    const wren::Data data = wren::FileUtils::getInstance()->getDataFromFile(filePath);
    if (data.isNull()) {
        wren::log("armature file \"%s\" cannot be read", filePath.c_str());
        return;
    }

    DataInfo info;
    info.filename = filePath;
    info.baseFilePath = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    const auto* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    bool decoded = false;
    if (xml) {
        decoded = decodeXmlFile(reinterpret_cast<const char*>(bytes), size, &info);
    } else if (json) {
        decoded = decodeJsonFile(reinterpret_cast<const char*>(bytes), size, &info);
    } else {
        decoded = decodeBinaryFile(bytes, size, &info);
    }
    if (decoded) {
        // Listed only now, so a file that could not be read or decoded is tried again on the next
        // call.
        s_configFileList.push_back(filePath);
    } else {
        wren::log("armature file \"%s\" is not a valid %s file", filePath.c_str(), extension.c_str());
    }
}

void DataReaderHelper::removeConfigFile(const std::string& filePath) {
    auto last = std::find(s_configFileList.rbegin(), s_configFileList.rend(), filePath);
    // The base of a reverse iterator lies one past its element, hence the std::next to erase the
    // match itself.
    if (last != s_configFileList.rend()) s_configFileList.erase(std::next(last).base());
}

void DataReaderHelper::unwrapRotations(MovementBoneData* movementBoneData) {
    wren::Vector<FrameData*>& frames = movementBoneData->frameList;
    // Runs from the end so that each frame is compared with a neighbour already moved: -3, 3, -3
    // becomes -3, -3.283, -3. The signed index lets an empty list, which starts at -1, skip the
    // loop.
    for (ssize_t i = frames.size() - 1; i > 0; --i) {
        const FrameData* current = frames.at(i);
        FrameData* previous = frames.at(i - 1);
        previous->skewX = unwrapTowards(previous->skewX, current->skewX);
        previous->skewY = unwrapTowards(previous->skewY, current->skewY);
    }
}

void DataReaderHelper::addFrame(MovementBoneData* movementBoneData, FrameData* frameData, float version) {
    movementBoneData->addFrameData(frameData);
    // Older data places frames by adding up durations: from 0, lengths 5 and 3 give indices 0 and
    // 5 and a total of 8. The index must be set before the duration grows.
    if (version < 0.3f) {
        frameData->frameIndex = truncateToInt(movementBoneData->duration);
        movementBoneData->duration += static_cast<float>(frameData->duration);
    }
    frameData->release();
}

// Call this after the last addFrame, since it repeats the final pose at the total length: index 8
// for lengths 5 and 3.
void DataReaderHelper::appendClosingFrame(MovementBoneData* movementBoneData) {
    if (movementBoneData->frameList.empty()) return;
    auto* closing = new FrameData();
    closing->copy(movementBoneData->frameList.back());
    closing->frameIndex = truncateToInt(movementBoneData->duration);
    movementBoneData->addFrameData(closing);
    closing->release();
}

DisplayData* DataReaderHelper::newDisplayData(int type, const char* name, const char* plist, DataInfo* dataInfo) {
    DisplayData* displayData = nullptr;
    switch (type) {
    case SPRITE_DISPLAY:
        displayData = new SpriteDisplayData();
        if (name) displayData->displayName = name;
        break;
    case ARMATURE_DISPLAY:
        displayData = new ArmatureDisplayData();
        if (name) displayData->displayName = name;
        break;
    case PARTICLE_DISPLAY:
        displayData = new ParticleDisplayData();
        if (plist) displayData->displayName = dataInfo->baseFilePath + plist;
        break;
    // An unknown type gets a sprite record with no name filled in, yet keeps its own type number,
    // set after the switch.
    default:
        displayData = new SpriteDisplayData();
        break;
    }
    displayData->displayType = type;
    return displayData;
}

void DataReaderHelper::addSpriteSheet(const std::string& configFileText, DataInfo* dataInfo) {
    // Without a dot, rfind gives npos and substr keeps the whole text. Base "ui/" and text
    // "hero0.png" lead to "ui/hero0.plist" and "ui/hero0.png"; if either lookup comes back empty,
    // nothing is loaded or noted.
    const size_t dot = configFileText.rfind('.');
    const std::string stem = dataInfo->baseFilePath + configFileText.substr(0, dot);
    const std::string plist =
        wren::FileUtils::getInstance()->checkedDataFilePath(stem + ".plist", "armature sprite sheet");
    const std::string image =
        wren::FileUtils::getInstance()->checkedDataFilePath(stem + ".png", "armature sprite sheet");
    if (plist.empty() || image.empty()) return;
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, image, dataInfo->filename);
}

void DataReaderHelper::registerArmature(ArmatureData* data, DataInfo* dataInfo) {
    // The name is read from the record, so it must be set before this call. The caller's reference
    // is used up here, and the table's keeps the record alive.
    ArmatureDataManager::getInstance()->addArmatureData(data->name, data, dataInfo->filename);
    data->release();
}

void DataReaderHelper::registerAnimation(AnimationData* data, DataInfo* dataInfo) {
    ArmatureDataManager::getInstance()->addAnimationData(data->name, data, dataInfo->filename);
    data->release();
}

void DataReaderHelper::registerTexture(TextureData* data, DataInfo* dataInfo) {
    ArmatureDataManager::getInstance()->addTextureData(data->name, data, dataInfo->filename);
    data->release();
}

}  // namespace wrenkit
