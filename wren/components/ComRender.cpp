/*
 * Turns a scene-data description into a node and attaches it to the owner. serialize picks a maker
 * from the resource type and class name, and the node is stored through setNode, which retains it.
 * onEnter and onExit then add that node to the owner and remove it, so serialize has to succeed
 * before entering shows anything. Armatures take a longer route, because their name must first be
 * read from the file itself, as JSON or as a binary layout tree.
 */
#include "wren/components/ComRender.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/base/ObjectFactory.h"
#include "wren/components/SerializeData.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Widget.h"

namespace wrenkit {

namespace {

const wren::ObjectFactory::TypeEntry s_ComRenderRegistration("ComRender", &ComRender::createInstance);

// From the last "." on, upper-cased; a name without one is returned as it is.
std::string extensionOf(const std::string& path) {
    // The last dot of the whole path counts: "ui/panel.json" gives ".JSON" and "hero.pvr.wrz"
    // gives ".WRZ". A dot only in a folder name yields a string such as ".B/FILE", which matches
    // no known extension.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    std::string ext = path.substr(dot);
    // Taking the character as unsigned char matters, since std::toupper is undefined for negative
    // values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return ext;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The armature named by a binary armature file: "name" of the first "armature_data"
// element. Empty when the file has none.
std::string armatureNameInBinary(const std::string& path) {
    ssize_t size = 0;
    unsigned char* bytes = wren::FileUtils::getInstance()->getFileData(path, "rb", &size);
    std::string name;
    if (bytes && size > 0) {
        BinaryLayoutLoader loader;
        const BinaryLayoutNode* root = loader.readBinary(bytes, size_t(size)) ? loader.getRootNode() : nullptr;
        if (root && root->getType(&loader) == kBinaryObject) {
            const BinaryLayoutNode* children = root->getChildArray(&loader);
            // Stops at the first non-empty name. If a list's first armature has no name or an
            // empty one, the search moves on to the next "armature_data" list, not to that list's
            // second armature.
            for (int i = 0; i < root->getChildCount() && name.empty(); ++i) {
                const BinaryLayoutNode& list = children[i];
                // The child count is tested here because element 0 is read just below.
                if (std::strcmp(list.getName(&loader), "armature_data") != 0 || list.getChildCount() < 1) continue;
                const BinaryLayoutNode& armature = list.getChildArray(&loader)[0];
                const BinaryLayoutNode* members = armature.getChildArray(&loader);
                for (int m = 0; m < armature.getChildCount(); ++m) {
                    if (std::strcmp(members[m].getName(&loader), "name") != 0) continue;
                    if (members[m].getValue(&loader)[0]) name = members[m].getValue(&loader);
                    // Only the first "name" member is considered, even when its value is empty.
                    break;
                }
            }
        }
    }
    // Reached on each path through the function; a null buffer is harmless to free, and the name
    // is by now a copy of its own.
    std::free(bytes);
    return name;
}

}  // namespace

ComRender::ComRender() { name_ = "WRComRender"; }

// Drops the reference taken by setNode.
ComRender::~ComRender() { wren::safeRelease(render_); }

ComRender* ComRender::create() {
    auto* component = new ComRender();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

wren::Ref* ComRender::createInstance() { return create(); }

void ComRender::setNode(wren::Node* node) { wren::assignRetained(render_, node); }

void ComRender::onEnter() {
    // The node's own order and name are passed along, so values it was given beforehand survive
    // the attachment.
    if (owner_ && render_) owner_->addChild(render_, render_->getLocalZOrder(), render_->getName());
}

void ComRender::onExit() {
    // The component's reference keeps the node alive after the owner lets go of it, so a later
    // onEnter can add it again.
    if (owner_ && render_) owner_->removeChild(render_, true);
}

bool ComRender::readJson(const std::string& fileName, rapidjson::Document& document) {
    const std::string text = wren::FileUtils::getInstance()->getStringFromFile(fileName);
    if (text.empty() || !parseJsonDocument(document, text.data(), text.size())) {
        wren::log("read json file[%s] error!\n", fileName.c_str());
        return false;
    }
    return true;
}

// Finds the armature's name in the file, then the movement in the description, then registers the
// file and creates the armature. The early returns come before setNode, so a failure here leaves
// the current node in place.
bool ComRender::serializeArmature(const SerializeData* description, const ComponentHeader& header,
                                  const std::string& filePath) {
    const std::string ext = extensionOf(filePath);
    std::string name;
    std::string action;
    if (ext == ".JSON" || ext == ".EJSON") {
        rapidjson::Document document;
        if (!readJson(filePath, document)) return false;
        JsonHelper* json = JsonHelper::getInstance();
        // A file without armatures names none: nothing to show.
        const char* named = json->getStringValue(json->getDictionaryFromArray(document, "armature_data", 0), "name");
        if (!named) return false;
        // Copied out before the document goes out of scope at the end of this block.
        name = named;
    } else if (ext == ".LBIN") {
        name = armatureNameInBinary(filePath);
        if (name.empty()) return false;
    } else {
        return false;
    }
    if (header.fromJson) {
        // The movement is optional: a missing value leaves `action` empty, which starts nothing
        // below.
        if (const char* chosen = JsonHelper::getInstance()->getStringValue(*description->json, "selectedactionname"))
            action = chosen;
    } else {
        action = binaryChildValue(description->loader, description->node, 6);
    }
    // Must come before the creation, which receives only a name and so depends on the file's data
    // being registered.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
    Armature* armature = Armature::create(name);
    // An armature that cannot be made leaves the component without a node.
    if (!armature) return false;
    setNode(armature);
    // With no movement chosen the armature is still shown and the call still succeeds.
    if (!action.empty() && armature->getAnimation()) armature->getAnimation()->play(action, -1, -1);
    return true;
}

bool ComRender::serialize(void* data) {
    auto* description = static_cast<const SerializeData*>(data);
    ComponentHeader header;
    if (!readComponentHeader(description, 4, false, true, header)) return false;
    // Set before a node is made, so the name stays changed even when a later step returns false.
    setName(header.name);
    wren::FileUtils* files = wren::FileUtils::getInstance();
    // An empty path is kept empty instead of being resolved, so the extension and substring tests
    // below reject it.
    const std::string filePath = header.path.empty() ? std::string() : files->fullPathForFilename(header.path);
    const std::string plistPath = header.plist.empty() ? std::string() : files->fullPathForFilename(header.plist);
    const std::string& kind = header.className;

    if (header.resourceType == 0) {
        if (kind == "WRSprite") {
            // A case-sensitive search anywhere in the path: "hero.png" passes and "hero.PNG" does
            // not, unlike the upper-cased extension tests used for armatures and widgets.
            if (!contains(filePath, ".png") && !contains(filePath, ".pvr.wrz")) return false;
            setNode(wren::Sprite::create(filePath));
            // setNode also accepts null, so testing the stored node tells whether creation worked.
            // A failed creation has by then dropped any earlier node.
            return render_ != nullptr;
        }
        if (kind == "WRParticleSystemQuad") {
            if (!contains(filePath, ".plist")) return false;
            wren::ParticleSystemQuad* particles = wren::ParticleSystemQuad::create(filePath);
            // Guarded because creation can give null, which setNode and the test below then report
            // as failure.
            if (particles) particles->setPosition(wren::Vec2(0, 0));
            setNode(particles);
            return render_ != nullptr;
        }
        if (kind == "WRArmature") return serializeArmature(description, header, filePath);
        if (kind == "GUIComponent") {
            // The extension selects the reader. Another one returns before setNode, so a node set
            // earlier stays.
            const std::string ext = extensionOf(filePath);
            wren::ui::Widget* widget = nullptr;
            if (ext == ".JSON" || ext == ".EJSON") {
                widget = GUIReader::getInstance()->createWidgetFromJsonFile(filePath.c_str());
            } else if (ext == ".LBIN") {
                widget = GUIReader::getInstance()->createWidgetFromBinaryFile(filePath.c_str());
            } else {
                return false;
            }
            setNode(widget);
            return render_ != nullptr;
        }
        return false;
    }
    if (header.resourceType == 1 && kind == "WRSprite") {
        const size_t at = plistPath.find(".plist");
        if (at == std::string::npos) return false;
        // The texture is expected beside the sheet under the same base name: "ui/icons.plist"
        // gives "ui/icons.png". The cut is at the first ".plist", and anything after it is
        // dropped.
        const std::string texture = plistPath.substr(0, at) + ".png";
        // The sheet is added first because the frame is then looked up by name. For this resource
        // type `filePath` serves as that frame name, not as an image to open.
        wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile(plistPath, texture);
        // A frame the sheet does not hold leaves the component without a node.
        if (!frames->getSpriteFrameByName(filePath)) return false;
        setNode(wren::Sprite::createWithSpriteFrameName(filePath));
        return render_ != nullptr;
    }
    // Other resource types, and type 1 with a class other than "WRSprite", end here with the
    // current node untouched.
    return false;
}

}  // namespace wrenkit
