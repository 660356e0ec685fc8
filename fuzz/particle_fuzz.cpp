// Particle description files arrive with downloaded data: a property list whose
// values size the pool, name the texture and may embed it as Base64 of a gzip'd image.
// The texture's name is fuzzed like the rest: whatever it says, no file outside the
// program's folders is opened. A folder beside them, watched for opens, holds an image
// that the seeds try to reach. What a file makes is drawn.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzGL.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "tests/support/EmbeddedData.h"
#include "wren/base/Ref.h"
#include "wren/nodes/ParticleSystem.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/PropertyList.h"

namespace {

class FuzzedSystem : public wren::ParticleSystem {
public:
    FuzzedSystem() = default;
};

std::string starImage() {
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    return skyfort::embedded::encodePNG(4, 4, pixels);
}

// The program's folders inside the scratch folder (its bundle and writable folder), an
// image in the bundle, and the same image in a folder outside both.
class Folders {
public:
    static Folders& get() {
        static Folders folders;
        return folders;
    }

    const std::string& outside() const { return outside_; }

    // Whether a file of the outside folder was opened since the last call.
    bool outsideOpened() const {
        bool opened = false;
        alignas(inotify_event) char events[4096];
        while (read(watch_, events, sizeof events) > 0) opened = true;
        return opened;
    }

private:
    Folders() {
        const std::string& root = skyfort::fuzz::ScratchFiles::folder();
        wren::FileUtilsLinux::setBundleRoot(root + "/bundle");
        wren::FileUtils::destroyInstance();
        const std::string image = starImage();
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
        skyfort::fuzz::ScratchFiles::write("bundle/fx/star.png", bytes, image.size());
        skyfort::fuzz::ScratchFiles::write("outside/star.png", bytes, image.size());
        outside_ = root + "/outside";
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Without the watch the property cannot be checked: say so rather than pass.
        if (watch_ < 0 || inotify_add_watch(watch_, outside_.c_str(), IN_OPEN) < 0) std::abort();
    }

    std::string outside_;
    int watch_ = -1;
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

wren::ValueMap named(const std::string& textureFileName) {
    wren::ValueMap map = base(0);
    map["textureFileName"] = wren::Value(textureFileName);
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::headlessDirector();
    const Folders& folders = Folders::get();
    wren::Value root;
    if (!wren::platform::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    if (root.getType() != wren::Value::Type::MAP) return 0;
    auto* system = new FuzzedSystem();
    if (system->initWithDictionary(root.asValueMap(), "")) {
        for (int i = 0; i < 3; ++i) system->update(0.1f);
        if (skyfort::fuzz::drawOnce(system) != 0) __builtin_trap();
    }
    system->release();
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    if (folders.outsideOpened()) std::abort();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("gravity.plist", plist(base(0)));
    seeds.add("radius.plist", plist(base(1)));
    wren::ValueMap configured = base(1);
    configured["configName"] = wren::Value("fire");
    seeds.add("configured.plist", plist(configured));
    wren::ValueMap embedded = base(0);
    embedded["textureImageData"] =
        wren::Value(skyfort::embedded::base64(skyfort::embedded::gzip(starImage())));
    seeds.add("embedded.plist", plist(embedded));
    seeds.add("inside.plist", plist(named("fx/star.png")));
    seeds.add("climbing.plist", plist(named("../outside/star.png")));
    seeds.add("absolute.plist", plist(named(Folders::get().outside() + "/star.png")));
    wren::ValueMap climbingWithImage = named("fx/../../outside/star.png");
    climbingWithImage["textureImageData"] = embedded["textureImageData"];
    seeds.add("climbing-embedded.plist", plist(climbingWithImage));
}
