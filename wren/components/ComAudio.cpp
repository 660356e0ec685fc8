/*
 * Sets up a sound from scene data and drives the shared audio engine with it. serialize reads the
 * header, resolves the file and branches on the class name: background music is preloaded and
 * started at once, an effect is only preloaded. The stored path and loop flag describe what was
 * set up, and onExit silences the engine.
 */
#include "wren/components/ComAudio.h"

#include <rapidjson/document.h>

#include <cstdlib>

#include "wren/audio/SimpleAudioEngine.h"
#include "wren/base/ObjectFactory.h"
#include "wren/components/SerializeData.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"

namespace wrenkit {

namespace {
const wren::ObjectFactory::TypeEntry s_ComAudioRegistration("ComAudio", &ComAudio::createInstance);
}

ComAudio::ComAudio() { name_ = "WRComAudio"; }

ComAudio* ComAudio::create() {
    auto* component = new ComAudio();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

wren::Ref* ComAudio::createInstance() { return create(); }

void ComAudio::onExit() {
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    // The engine is shared, so this stops music and effects started elsewhere too, not just this
    // component's sound.
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
}

bool ComAudio::serialize(void* data) {
    auto* description = static_cast<const SerializeData*>(data);
    ComponentHeader header;
    if (!readComponentHeader(description, 4, true, false, header)) return false;
    if (header.resourceType != 0) return false;
    setName(header.name);
    // The flag is a number in both formats, and anything but 0 means looping; in binary data it is
    // the text of child 5, so "1" loops and "0" does not.
    const bool loop = header.fromJson ? JsonHelper::getInstance()->getIntValue(*description->json, "loop") != 0
                                      : textToIntClamped(binaryChildValue(description->loader, description->node, 5)) != 0;
    // Binary scene data reports a component without a sound as set up; JSON does not.
    if (header.path.empty()) return !header.fromJson;

    const std::string path = wren::FileUtils::getInstance()->fullPathForFilename(header.path);
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    if (header.className == "WRBackgroundAudio") {
        audio->preloadBackgroundMusic(path.c_str());
        filePath_ = path;
        loop_ = loop;
        audio->playBackgroundMusic(path.c_str(), loop);
        return true;
    }
    if (header.className == "WRComAudio") {
        // The effect is not played here. Its resolved path stays available through getFile, and
        // looping is off whatever the description says.
        audio->preloadEffect(path.c_str());
        filePath_ = path;
        loop_ = false;
        return true;
    }
    // An unknown class name leaves the path and loop flag unset, and like an empty path it counts
    // as success for binary data only.
    return !header.fromJson;
}

}  // namespace wrenkit
