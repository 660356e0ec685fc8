// The building animations (datafiles/BuildingAnimator.xml) arrive with the asset
// update: named effects of three types with their shaders, textures, node files,
// colours, layers and times. The input is written where a download lands and read by
// name, as the world reads it; every effect is then started on an object, advanced
// and stopped.
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "fuzz/ScratchFiles.h"
#include "src/world/animations/BuildingAnimator.h"
#include "src/world/animations/CircleRangeAnimation.h"
#include "src/world/animations/SpriteNodeAnimation.h"
#include "src/world/objects/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = BuildingAnimator::kFile;
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    BuildingAnimator& animator = *BuildingAnimator::instance();
    animator.load(path.c_str());
    // A record's object without nodes: what can start without a scene does.
    GameObject* object = GameObject::proxyFor(1, 0, OBJC_DEFENSES, nullptr);
    for (const char* name : {"attackRange", "circle_red", "ctlfire", "edge", ""}) {
        if (const auto* circle = dynamic_cast<const CircleRangeAnimationPrototype*>(animator.prototype(name))) {
            if (skyfort::fuzz::leadsOut(circle->texture)) __builtin_trap();
        }
        if (const auto* sprite = dynamic_cast<const SpriteAnimationPrototype*>(animator.prototype(name))) {
            if (skyfort::fuzz::leadsOut(sprite->file)) __builtin_trap();
        }
        animator.play(object, name);
    }
    for (int i = 0; i < 4; ++i) animator.onTimer(600);
    animator.stop(object, "edge");
    animator.clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("animations", std::string(R"(<Animators>
  <a name="attackRange" animator="CircleRangeAnimation" texture="datafiles/texture/c.png" layer="7" color="255,0,0"/>
  <a name="edge" animator="ShaderChangeAnimation" shader="a" shaderto="b" frameDelta="0" life="1000"/>
  <a name="ctlfire" animator="SpriteNodeAnimation" node="fire" file="datafiles/scene/fire.x" pos="BOX" life="4294967295"/>
  <a name="edge" animator="SpriteNodeAnimation"/>
  <b animator="Unknown"/><c/>
</Animators>)"));
    seeds.add("outside", std::string("<x><a name='circle_red' animator='CircleRangeAnimation' texture='../../x.png' "
                                     "color='-5,999999999999,x'/><a name='ctlfire' animator='SpriteNodeAnimation' "
                                     "file='/etc/passwd' layer='-2147483649' frameDelta='-1'/></x>"));
}
