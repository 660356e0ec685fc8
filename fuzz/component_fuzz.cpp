// Scene components are described by downloaded scene data, as JSON or as a node of the
// binary container, read partly by position.
#include <rapidjson/document.h>

#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/LayoutSeeds.h"
#include "tests/support/BinaryLayoutEncoder.h"
#include "wren/base/Ref.h"
#include "wren/components/ComAttribute.h"
#include "wren/components/ComAudio.h"
#include "wren/components/ComRender.h"
#include "wren/components/SerializeData.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"

namespace {

void serializeAll(wrenkit::SerializeData& data) {
    // The classes themselves, so that the linker keeps them and their registrations.
    wren::Component* components[] = {wrenkit::ComAttribute::create(), wrenkit::ComAudio::create(),
                                     wrenkit::ComRender::create()};
    for (wren::Component* component : components) component->serialize(&data);
}

}  // namespace

// First byte: 'J' for JSON, anything else for the binary container.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    skyfort::fuzz::scratchLayoutFile("unused");
    wrenkit::SerializeData description;
    if (data[0] == 'J') {
        rapidjson::Document document;
        if (wrenkit::parseJsonDocument(document, reinterpret_cast<const char*>(data + 1), size - 1)) {
            description.json = &document;
            serializeAll(description);
        }
    } else {
        wrenkit::BinaryLayoutLoader loader;
        if (loader.readBinary(data + 1, size - 1)) {
            description.node = loader.getRootNode();
            description.loader = &loader;
            serializeAll(description);
        }
    }
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const char* const kinds[] = {"WRSprite", "WRComAudio", "WRBackgroundAudio", "GUIComponent", "WRArmature"};
    for (const char* kind : kinds) {
        // Positions 1 class name, 2 name, 3 and 4 file data, 5 loop, 6 action name.
        const std::string json = std::string(R"({"__type":"c","classname":")") + kind +
                                 R"(","name":"n","fileData3":{"path":"a.png","plistFile":"a.plist","resourceType":0},)"
                                 R"("fileData":{"path":"a.ejson","plistFile":"","resourceType":0},"loop":1,)"
                                 R"("selectedactionname":"walk"})";
        seeds.add(std::string(kind) + ".json", "J" + json);
        seeds.add(std::string(kind) + ".lbin", "B" + wren::test::encodeBinaryLayout(json));
    }
}
