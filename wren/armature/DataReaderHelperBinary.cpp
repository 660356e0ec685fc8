// The binary form of armature files (".lbin"): the binary layout container, holding
// the keys of the JSON form as texts. A few objects are read by position, not by key;
// those positions are only read when the object has them.

#include <cstring>
#include <string>
#include <vector>

#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/math/MathUtil.h"

namespace wrenkit {

namespace {

// The members of an object or the elements of an array.
struct Members {
    // Both stay at null and 0 for a missing node, so an absent object and an empty one look the
    // same to callers.
    const BinaryLayoutNode* first = nullptr;
    int count = 0;

    // A null node is accepted so that lookups can be chained: the result of at() may go straight
    // into another Members, which is then empty, and one test at the end of the chain is enough.
    Members(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) {
        if (!node) return;
        first = node->getChildArray(loader);
        // The node's own count is used only when there is a child array, so no loop or at() can
        // step through a null pointer.
        count = first ? node->getChildCount() : 0;
    }
    // Null past the end.
    const BinaryLayoutNode* at(int index) const { return index >= 0 && index < count ? &first[index] : nullptr; }
    // Without children both ends are null, so a range-for over the object runs no iteration.
    const BinaryLayoutNode* begin() const { return first; }
    const BinaryLayoutNode* end() const { return first + count; }
};

// A member's name against a key known when compiling: compared inline, stopping at the
// first difference (the name's end included), since every member of every key frame
// is tried against a dozen keys.
template <size_t N>
bool is(const char* name, const char (&key)[N]) {
    // N counts the key's closing zero, so the whole name has to match: "xy" fails against "x" at
    // index 1, where the key has its zero. A shorter name fails at its own zero ("c" against "cX"
    // at index 1), so nothing past the name's end is read.
    for (size_t i = 0; i < N; ++i) {
        if (name[i] != key[i]) return false;
    }
    return true;
}

// Serves the objects where few keys are tried; the longer key chains of nodes, frames, movements
// and textures use is() instead.
bool named(const BinaryLayoutLoader* loader, const BinaryLayoutNode& node, const char* key) {
    return std::strcmp(node.getName(loader), key) == 0;
}

// Linear search in file order: of duplicate keys the first wins. Null when the key is absent or
// the node itself is null. The result points into the node's child array and is not a copy.
const BinaryLayoutNode* member(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, const char* key) {
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        if (named(loader, child, key)) return &child;
    }
    return nullptr;
}

// Numbers in this form are held as texts. Float fields are converted here, integer fields by
// textToIntClamped.
float binaryTextToFloat(const char* text) { return static_cast<float>(wren::atofTruncated(text)); }

// Booleans of this form are true unless they hold a text other than "1".
bool flag(const char* text) { return text[0] == '\0' || std::strcmp(text, "1") == 0; }

// Hands `decode` a pointer to each child in file order. An array without children makes no call.
template <typename Decode>
void forEachBinaryElement(const BinaryLayoutLoader* loader, const BinaryLayoutNode& array, Decode decode) {
    for (const BinaryLayoutNode& element : Members(loader, &array)) decode(&element);
}

}  // namespace

// Works in two passes over the root's members: the first decodes and registers the records, the
// second loads sprite sheets. The nodes are reached through the local loader, so no node pointer
// may be kept after the return.
bool DataReaderHelper::decodeBinaryFile(const unsigned char* bytes, size_t length, DataInfo* dataInfo) {
    BinaryLayoutLoader loader;
    if (!loader.readBinary(bytes, length)) return false;
    const BinaryLayoutNode* root = loader.getRootNode();
    // Both failures return before dataInfo is touched or anything is registered, so a rejected
    // file leaves no trace here.
    if (!root || root->getType(&loader) != kBinaryObject) return false;

    // Set back to 1 so that a file without the key does not take over the scale that dataInfo came
    // with.
    dataInfo->contentScale = 1.0f;
    const Members members(&loader, root);
    // Members are handled in file order, and that order matters: the scale applies to records
    // decoded after it, and an animation is decoded with the version left by the last armature
    // before it.
    for (const BinaryLayoutNode& child : members) {
        if (named(&loader, child, "content_scale")) {
            dataInfo->contentScale = binaryTextToFloat(child.getValue(&loader));
        } else if (named(&loader, child, "armature_data")) {
            forEachBinaryElement(&loader, child, [&](const BinaryLayoutNode* element) {
                // The register functions drop the decoder's reference themselves, so there is no
                // release() here, unlike in the nested decoders below that add a child to its
                // parent.
                registerArmature(decodeArmatureBinary(&loader, element, dataInfo), dataInfo);
            });
        } else if (named(&loader, child, "animation_data")) {
            forEachBinaryElement(&loader, child, [&](const BinaryLayoutNode* element) {
                registerAnimation(decodeAnimationBinary(&loader, element, dataInfo), dataInfo);
            });
        } else if (named(&loader, child, "texture_data")) {
            forEachBinaryElement(&loader, child, [&](const BinaryLayoutNode* element) {
                registerTexture(decodeTextureBinary(&loader, element), dataInfo);
            });
        }
    }

    // Sheets are loaded only after the loop above has registered the file's records, wherever the
    // list stands in the file.
    if (!ArmatureDataManager::getInstance()->isAutoLoadSpriteFile() || members.count == 0) return true;
    for (const BinaryLayoutNode& child : members) {
        if (!named(&loader, child, "config_file_path")) continue;
        for (const BinaryLayoutNode& element : Members(&loader, &child)) {
            const char* path = element.getValue(&loader);
            // An empty path ends the whole list. The result is still true, since the records have
            // been registered by now, and sheets added before it stay.
            if (path[0] == '\0') return true;
            addSpriteSheet(path, dataInfo);
        }
    }
    return true;
}

// Reads the version ahead of the bones, because decoding them depends on it. Each position is
// tested on its own, so a short object gives an armature with fewer fields filled rather than a
// failure.
ArmatureData* DataReaderHelper::decodeArmatureBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                     DataInfo* dataInfo) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    // By position: (not read, version, name, bones).
    const Members members(loader, node);
    // A missing or empty name leaves the one the record was created with.
    if (const BinaryLayoutNode* name = members.at(2)) {
        const char* value = name->getValue(loader);
        if (value[0] != '\0') armatureData->name = value;
    }
    if (const BinaryLayoutNode* version = members.at(1)) armatureData->dataVersion = binaryTextToFloat(version->getValue(loader));
    // Has to come before the bones: decodeNodeBinary chooses where to look for a colour by this
    // value. It also stays in force for the animations that follow, until another armature is
    // decoded.
    dataInfo->lastArmatureVersion = armatureData->dataVersion;
    if (const BinaryLayoutNode* bones = members.at(3)) {
        forEachBinaryElement(loader, *bones, [&](const BinaryLayoutNode* element) {
            BoneData* boneData = decodeBoneBinary(loader, element, dataInfo);
            armatureData->addBoneData(boneData);
            // Gives up the reference that the decoder returned, once the armature has been handed
            // the bone. The other nested decoders follow the same pattern.
            boneData->release();
        });
    }
    return armatureData;
}

// Goes over the same members twice: decodeNodeBinary picks out the transform and colour, then the
// loop here takes the names and displays. Each pass ignores the other's keys.
BoneData* DataReaderHelper::decodeBoneBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                             DataInfo* dataInfo) {
    auto* boneData = new BoneData();
    boneData->init();
    decodeNodeBinary(loader, node, boneData, dataInfo);
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        if (named(loader, child, "name")) {
            boneData->name = child.getValue(loader);
        } else if (named(loader, child, "parent")) {
            boneData->parentName = child.getValue(loader);
        } else if (named(loader, child, "display_data")) {
            forEachBinaryElement(loader, child, [&](const BinaryLayoutNode* element) {
                // An element that is not a display gives null; it is skipped and the remaining
                // ones are still read.
                if (DisplayData* displayData = decodeBoneDisplayBinary(loader, element, dataInfo)) {
                    boneData->addDisplayData(displayData);
                    displayData->release();
                }
            });
        }
    }
    return boneData;
}

// Shared by bones and key frames. A field whose key is absent keeps the value the record was
// created with, so the caller must pass an initialised record. Only x and y take the content
// scale: with a scale of 0.5 an x of 10 is stored as 5, while skews and scales are stored as read.
void DataReaderHelper::decodeNodeBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, BaseData* data,
                                        DataInfo* dataInfo) {
    // A colour object holds a, r, g, b in that order; its keys are not compared.
    auto readColour = [&](const BinaryLayoutNode& colour) {
        const Members channels(loader, &colour);
        // Anything but an object of exactly four members leaves the channels alone. This test is
        // also what allows the four at() results below to be used without a null check.
        if (colour.getType(loader) != kBinaryObject || channels.count != 4) return;
        // The members "255", "128", "0", "64" in this order give a = 255, r = 128, g = 0 and b =
        // 64.
        data->a = textToIntClamped(channels.at(0)->getValue(loader));
        data->r = textToIntClamped(channels.at(1)->getValue(loader));
        data->g = textToIntClamped(channels.at(2)->getValue(loader));
        data->b = textToIntClamped(channels.at(3)->getValue(loader));
    };

    const Members members(loader, node);
    // Decides between the two places of a colour: for an armature version of 1.0 it is the node's
    // first member, for 1.5 the member named "color". Only one of the two is looked at.
    const bool colourByKey = dataInfo->lastArmatureVersion >= 1.1f;
    for (const BinaryLayoutNode& child : members) {
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (is(key, "x")) {
            data->x = binaryTextToFloat(value) * dataInfo->contentScale;
        } else if (is(key, "y")) {
            data->y = binaryTextToFloat(value) * dataInfo->contentScale;
        } else if (is(key, "z")) {
            data->zOrder = textToIntClamped(value);
        } else if (is(key, "kX")) {
            data->skewX = binaryTextToFloat(value);
        } else if (is(key, "kY")) {
            data->skewY = binaryTextToFloat(value);
        } else if (is(key, "cX")) {
            data->scaleX = binaryTextToFloat(value);
        } else if (is(key, "cY")) {
            data->scaleY = binaryTextToFloat(value);
        } else if (colourByKey && is(key, "color")) {
            data->isUseColorInfo = true;
            readColour(child);
        }
    }
    // Older files kept the colour in the node's first member.
    if (!colourByKey && members.count > 0) {
        const BinaryLayoutNode& first = *members.at(0);
        // A first member that is a plain value, such as a position, has no children and so does
        // not switch colour on. readColour makes its own check of type and count.
        if (first.getChildCount() > 0) data->isUseColorInfo = true;
        readColour(first);
    }
}

// Type and name come by position, the plist by key. The common record is built by newDisplayData,
// and only sprites have more to read here: the transform of their skin.
DisplayData* DataReaderHelper::decodeBoneDisplayBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                       DataInfo* dataInfo) {
    // By position: (name, displayType, skin_data).
    const Members members(loader, node);
    const BinaryLayoutNode* typeMember = members.at(1);
    // The name of the second member is what tells a display from other elements. Once it is known
    // to exist, the first member exists too, which the unchecked at(0) below relies on.
    if (!typeMember || !named(loader, *typeMember, "displayType")) return nullptr;
    const int type = textToIntClamped(typeMember->getValue(loader));
    const char* name = members.at(0)->getValue(loader);

    // Looked up by key because it need not be present; null is passed on when it is absent.
    const BinaryLayoutNode* plist = member(loader, node, "plist");
    DisplayData* displayData =
        newDisplayData(type, name, plist ? plist->getValue(loader) : nullptr, dataInfo);
    if (type == SPRITE_DISPLAY) {
        // If the third member is missing, at(2) is null, `skins` is empty and at(0) gives null, so
        // the skin keeps its initial values. Further skins after the first are not read.
        const Members skins(loader, members.at(2));
        if (const BinaryLayoutNode* skin = skins.at(0)) {
            // The cast depends on newDisplayData returning a SpriteDisplayData for SPRITE_DISPLAY;
            // the two must change together.
            BaseData& skinData = static_cast<SpriteDisplayData*>(displayData)->skinData;
            for (const BinaryLayoutNode& child : Members(loader, skin)) {
                const char* key = child.getName(loader);
                const float value = binaryTextToFloat(child.getValue(loader));
                if (is(key, "x")) skinData.x = value * dataInfo->contentScale;
                else if (is(key, "y")) skinData.y = value * dataInfo->contentScale;
                else if (is(key, "cX")) skinData.scaleX = value;
                else if (is(key, "cY")) skinData.scaleY = value;
                else if (is(key, "kX")) skinData.skewX = value;
                else if (is(key, "kY")) skinData.skewY = value;
            }
        }
    }
    return displayData;
}

// The version and scale in dataInfo pass from here through movements and movement bones down to
// the key frames, where they are used.
AnimationData* DataReaderHelper::decodeAnimationBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                       DataInfo* dataInfo) {
    auto* animationData = new AnimationData();
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        if (named(loader, child, "name")) {
            animationData->name = child.getValue(loader);
        } else if (named(loader, child, "mov_data")) {
            forEachBinaryElement(loader, child, [&](const BinaryLayoutNode* element) {
                MovementData* movementData = decodeMovementBinary(loader, element, dataInfo);
                animationData->addMovement(movementData);
                movementData->release();
            });
        }
    }
    return animationData;
}

// Keys may come in any order, and an absent one leaves the field at the record's initial value.
MovementData* DataReaderHelper::decodeMovementBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                                     DataInfo* dataInfo) {
    auto* movementData = new MovementData();
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (is(key, "name")) {
            movementData->name = value;
        } else if (is(key, "lp")) {
            movementData->loop = flag(value);
        } else if (is(key, "drTW")) {
            movementData->durationTween = textToIntClamped(value);
        } else if (is(key, "to")) {
            movementData->durationTo = textToIntClamped(value);
        } else if (is(key, "dr")) {
            movementData->duration = textToIntClamped(value);
        } else if (is(key, "twE")) {
            movementData->tweenEasing = textToIntClamped(value);
        } else if (is(key, "sc")) {
            // An empty text stands for the neutral scale 1 and is not converted.
            movementData->scale = value[0] == '\0' ? 1.0f : binaryTextToFloat(value);
        } else if (is(key, "mov_bone_data")) {
            forEachBinaryElement(loader, child, [&](const BinaryLayoutNode* element) {
                MovementBoneData* movementBoneData = decodeMovementBoneBinary(loader, element, dataInfo);
                movementData->addMovementBoneData(movementBoneData);
                movementBoneData->release();
            });
        }
    }
    return movementData;
}

MovementBoneData* DataReaderHelper::decodeMovementBoneBinary(const BinaryLayoutLoader* loader,
                                                             const BinaryLayoutNode* node, DataInfo* dataInfo) {
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    // Taken once: decoding frames does not change it, and the same value decides how frames are
    // placed, unwrapped and closed.
    const float version = dataInfo->lastArmatureVersion;
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        if (named(loader, child, "name")) {
            movementBoneData->name = child.getValue(loader);
        } else if (named(loader, child, "dl")) {
            movementBoneData->delay = binaryTextToFloat(child.getValue(loader));
        } else if (named(loader, child, "frame_data")) {
            forEachBinaryElement(loader, child, [&](const BinaryLayoutNode* element) {
                // addFrame takes over the decoder's reference, so there is no release(). Before
                // version 0.3, frames lasting 5, 3 and 4 are placed one after another, the second
                // starting 5 after the first and the third 8 after it.
                addFrame(movementBoneData, decodeFrameBinary(loader, element, dataInfo), version);
            });
        }
    }
    // Both steps wait until the frames are all in, since unwrapping compares a frame with the next
    // one. The closing frame comes last and so copies skews that are already unwrapped. Version
    // 0.2 gets both steps, 0.5 only the unwrapping, 1.0 neither.
    if (version < 1.0f) unwrapRotations(movementBoneData);
    if (version < 0.3f) appendClosingFrame(movementBoneData);
    return movementBoneData;
}

FrameData* DataReaderHelper::decodeFrameBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node,
                                               DataInfo* dataInfo) {
    auto* frameData = new FrameData();
    decodeNodeBinary(loader, node, frameData, dataInfo);
    // The same 0.3 limit is used by addFrame and for appendClosingFrame. They have to agree, or
    // frames would be read in one timing scheme and placed in the other.
    const bool durations = dataInfo->lastArmatureVersion < 0.3f;
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (is(key, "twE")) {
            frameData->tweenEasing = textToIntClamped(value);
        } else if (is(key, "dI")) {
            frameData->displayIndex = textToIntClamped(value);
        } else if (is(key, "bd_src")) {
            // Blend factors are stored as the numbers of the GL constants and are cast without a
            // check against the known ones.
            frameData->blendFunc.src = static_cast<GLenum>(textToIntClamped(value));
        } else if (is(key, "bd_dst")) {
            frameData->blendFunc.dst = static_cast<GLenum>(textToIntClamped(value));
        } else if (is(key, "tweenFrame")) {
            frameData->isTween = flag(value);
        } else if (is(key, "evt")) {
            frameData->eventName = value;
        } else if (durations && is(key, "dr")) {
            // An empty duration counts as 1, the value the JSON form uses for a missing one.
            frameData->duration = value[0] == '\0' ? 1 : textToIntClamped(value);
        } else if (!durations && is(key, "fi")) {
            frameData->frameIndex = textToIntClamped(value);
        } else if (is(key, "twEP")) {
            const Members params(loader, &child);
            // The buffer lasts only to the end of this branch. An empty "twEP" still makes the
            // call, with a count of 0, where the JSON form makes none.
            std::vector<float> values(static_cast<size_t>(params.count), 0.0f);
            for (int i = 0; i < params.count; ++i) values[static_cast<size_t>(i)] = binaryTextToFloat(params.at(i)->getValue(loader));
            frameData->setEasingParams(values.data(), params.count);
        }
    }
    return frameData;
}

// Takes no DataInfo: sizes and pivots are stored as read, without the content scale.
TextureData* DataReaderHelper::decodeTextureBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) {
    auto* textureData = new TextureData();
    textureData->init();
    for (const BinaryLayoutNode& child : Members(loader, node)) {
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (is(key, "name")) {
            textureData->name = value;
        } else if (is(key, "width")) {
            textureData->width = binaryTextToFloat(value);
        } else if (is(key, "height")) {
            textureData->height = binaryTextToFloat(value);
        } else if (is(key, "pX")) {
            textureData->pivotX = binaryTextToFloat(value);
        } else if (is(key, "pY")) {
            textureData->pivotY = binaryTextToFloat(value);
        } else if (is(key, "contour_data")) {
            forEachBinaryElement(loader, child, [&](const BinaryLayoutNode* element) {
                ContourData* contourData = decodeContourBinary(loader, element);
                textureData->addContourData(contourData);
                contourData->release();
            });
        }
    }
    return textureData;
}

// Without a "vertex" member the lookup gives null, the point list is empty and the contour comes
// back with no vertices.
ContourData* DataReaderHelper::decodeContourBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) {
    auto* contourData = new ContourData();
    contourData->init();
    // Points by position (x, y), kept from the last to the first as in the JSON form.
    const Members points(loader, member(loader, node, "vertex"));
    // Three points are added in the order 2, 1, 0. With none, i starts at -1 and the loop does not
    // run, which needs a signed index.
    for (int i = points.count - 1; i >= 0; --i) {
        const Members coordinates(loader, points.at(i));
        const BinaryLayoutNode* x = coordinates.at(0);
        const BinaryLayoutNode* y = coordinates.at(1);
        // A missing coordinate is taken as 0, so a malformed point still yields a vertex and the
        // number of vertices stays that of the list.
        contourData->addVertex(
            wren::Vec2(x ? binaryTextToFloat(x->getValue(loader)) : 0.0f, y ? binaryTextToFloat(y->getValue(loader)) : 0.0f));
    }
    return contourData;
}

}  // namespace wrenkit
