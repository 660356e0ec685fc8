// Particle description files arrive with downloaded data: a property list whose
// values size the pool and may embed the texture as Base64 of a gzip'd image.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "tests/support/EmbeddedData.h"
#include "wren/base/Ref.h"
#include "wren/nodes/ParticleSystem.h"
#include "wren/platform/linux/PropertyList.h"

namespace {

class FuzzedSystem : public wren::ParticleSystem {
public:
    FuzzedSystem() = default;
};

std::string plist(const wren::ValueMap& map) { return wren::platform::serializePropertyList(wren::Value(map)); }

wren::ValueMap base(int emitterType) {
    wren::ValueMap map;
    map["maxParticles"] = wren::Value(40);
    map["emitterType"] = wren::Value(emitterType);
    map["particleLifespan"] = wren::Value(0.5);
    map["particleLifespanVariance"] = wren::Value(0.25);
    map["duration"] = wren::Value(-1.0);
    map["speed"] = wren::Value(50.0);
    map["gravityy"] = wren::Value(-30.0);
    map["maxRadius"] = wren::Value(99.9);
    map["minRadius"] = wren::Value(-1);
    map["rotatePerSecond"] = wren::Value(90.0);
    map["startParticleSize"] = wren::Value(12.0);
    map["finishParticleSize"] = wren::Value(-1.0);
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wren::Value root;
    if (!wren::platform::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    if (root.getType() != wren::Value::Type::MAP) return 0;
    wren::ValueMap map = root.asValueMap();
    // Named textures are files on this machine, not bytes of the input.
    map.erase("textureFileName");
    auto* system = new FuzzedSystem();
    if (system->initWithDictionary(map, "")) {
        for (int i = 0; i < 3; ++i) system->update(0.1f);
    }
    system->release();
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("gravity.plist", plist(base(0)));
    seeds.add("radius.plist", plist(base(1)));
    wren::ValueMap named = base(1);
    named["configName"] = wren::Value("fire");
    seeds.add("configured.plist", plist(named));
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    wren::ValueMap embedded = base(0);
    embedded["textureImageData"] = wren::Value(skyfort::embedded::base64(skyfort::embedded::gzip(
        skyfort::embedded::encodePNG(4, 4, pixels))));
    seeds.add("embedded.plist", plist(embedded));
}
