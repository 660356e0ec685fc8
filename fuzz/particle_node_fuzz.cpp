// Particle node files arrive with the asset update: they size the pool, name the
// particles' node files and set the ranges every emission draws from.
#include <pugixml.hpp>

#include <cstdlib>
#include <string>

#include "Kestrel/src/scene/ParticleNode.h"
#include "fuzz/FuzzScene.h"
#include "fuzz/FuzzTarget.h"

// Builds a node tree from each input, hangs it under the root node of a scene manager kept for the
// whole run, and ticks it. A root that is an emitter is also restarted before each round of ticks
// and has its particle settings copied to another node; any other root is just ticked and cloned.
// The scene is cleared at the end so that the next input starts without this tree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static skyfort::fuzz::FuzzSceneManager* manager = [] {
        auto* m = new skyfort::fuzz::FuzzSceneManager();
        skyfort::fuzz::addSampleNodeFiles(*m);
        return m;
    }();
    // Reseeding for each input restarts rand's sequence, so a result does not depend on how many
    // inputs ran before.
    std::srand(1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A particle may name this very file.
    manager->setFile("self.x", text);
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    kestrel::ref_ptr<kestrel::Node2D> node = manager->loadNode2D(doc.document_element());
    if (!node) return 0;
    manager->rootNode()->addChild(node.get());
    // The cast is made only once the type is known; null marks a root that is no emitter.
    auto* emitter = node->getType() == kestrel::Node2D::KIND_PARTICLE ? static_cast<kestrel::ParticleNode*>(node.get())
                                                                       : nullptr;
    for (int i = 0; i < 3; ++i) {
        if (emitter) emitter->restart(float(i) * 1.5f);
        // Every third tick passes no time and the others grow longer: 0, 40, 80, 0, 160, 200 and
        // so on, up to 760 at tick 19.
        for (int tick = 0; tick < 20; ++tick) manager->rootNode()->update(tick % 3 == 0 ? 0 : 40 * uint32_t(tick));
    }
    node->clone(true);
    if (emitter) {
        kestrel::ParticleNode copy;
        emitter->copyParticleTo(&copy);
    }
    manager->clearScene();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("sprites", std::string(R"(<p t="scene2d.particle" id="fx" layer="0" p="1, 2"><Gravity value="0, -9.8"/>
  <emitor life="500" numPerMs="7" box="-1, -1, 1, 1"><ParticleLifeRange min="100" max="400"/>
    <SpeedRange min="0.5" max="3"/><DirRange min="-45" max="45"/><AccRange min="-1, 0" max="1, 2"/></emitor>
  <ParitlceInfo poolSize="12"><node t="scene2d.sprite" id="s"><sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/>
    <node t="scene2d.image" id="glow"/></node></ParitlceInfo></p>)"));
    // No lifetime at all, set against a very high emission rate and a very large pool.
    seeds.add("by file", std::string(R"(<p t="scene2d.particle" id="fx"><emitor life="0" numPerMs="100000"/>
  <ParitlceInfo poolSize="99999"><node ref="pop.x"/></ParitlceInfo></p>)"));
    seeds.add("itself", std::string(R"(<p t="scene2d.particle" id="loop"><emitor life="100" numPerMs="3"/>
  <ParitlceInfo poolSize="4"><node ref="self.x"/></ParitlceInfo></p>)"));
    // Emitters nested both ways: one as a child of the outer emitter, one as the particle its pool
    // is filled with.
    seeds.add("nested", std::string(R"(<p t="scene2d.particle" id="outer"><emitor life="100" numPerMs="3"/>
  <node t="scene2d.particle" id="inner"><emitor life="50" numPerMs="9"/><ParitlceInfo poolSize="3"><node t="scene2d.node" id="x"/></ParitlceInfo></node>
  <ParitlceInfo poolSize="3"><node t="scene2d.particle" id="p"><ParitlceInfo poolSize="3"><node t="scene2d.node" id="y"/></ParitlceInfo></node></ParitlceInfo></p>)"));
}
