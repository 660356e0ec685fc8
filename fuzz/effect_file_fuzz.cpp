// Effect files arrive with the asset update: they size pools, name billboard sets
// and node files, and set the tracks every play steps through. The input is written
// where a download lands and loaded by name, as the game loads its effect file; the
// node files it names are read from the scratch folders through the same rules.
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "fuzz/FuzzScene.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"

namespace {

class NullRender : public kestrel::ISceneRender {
public:
    void init(uint32_t) override {}
    void drawTriangles(kestrel::ITextureSurface*, const kestrel::Vector2F*, const kestrel::Vector2F*,
                       const kestrel::ColorI&, int, int, wren::GLProgram*) override {}
    void drawQuad(kestrel::ITextureSurface*, const kestrel::Vector2F* positions, const kestrel::Vector2F* uvs,
                  const kestrel::ColorI&, int, wren::GLProgram*, float) override {
        // Whatever the file said, a quad reads four corners and four coordinates.
        float sum = sum_;
        for (int i = 0; i < 4; ++i) sum += positions[i].x + uvs[i].y;
        sum_ = sum;
    }
    void drawQuadEx(kestrel::ITextureSurface*, const kestrel::Vector2F*, const kestrel::Vector2F*,
                    const kestrel::ColorI*, int, wren::GLProgram*, float) override {}
    void drawLines(kestrel::ITextureSurface*, const kestrel::Vector2F*, const kestrel::ColorI&, int,
                   wren::GLProgram*) override {}
    void flush() override {}

private:
    volatile float sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static skyfort::fuzz::FuzzSceneManager* manager = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        for (const auto& [name, xml] : skyfort::fuzz::sampleNodeFiles()) {
            skyfort::fuzz::ScratchFiles::write("writable/" + name, reinterpret_cast<const uint8_t*>(xml.data()),
                                               xml.size());
        }
        auto* m = new skyfort::fuzz::FuzzSceneManager();
        m->readNodeFilesFromDisk();
        kestrel::EffectMan::instance()->setSceneManager(m);
        return m;
    }();
    const std::string path = "datafiles/effect/fuzz.eft";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    if (!effects->load(path)) return 0;
    // The names to play, from the same bytes.
    pugi::xml_document doc;
    doc.load_buffer(data, size);

    // Every named effect plays, aimed somewhere, for a second and a half of ticks.
    std::vector<std::string> names;
    for (const pugi::xml_node& entry : doc.document_element().child("EffectList").children()) {
        if (entry.attribute("name")) names.push_back(entry.attribute("name").value());
    }
    for (const std::string& name : names) {
        if (kestrel::Effect* effect = effects->newEffect(name)) {
            effect->setPosition({1, 2});
            effect->setTarget({30, -40});
            effect->startSiblings();
        }
    }
    NullRender render;
    for (int tick = 0; tick < 30; ++tick) {
        effects->onTimer(50);
        manager->rootNode()->update(40);
        for (const kestrel::ref_ptr<kestrel::BillboardSet>& set : effects->billboardSets()) {
            // Drawn without a texture: the file's texture names stay off the disk.
            set->setTextureName("");
            set->submitRender(&render);
        }
    }
    effects->freeAll();
    effects->clear();
    manager->clearScene();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("every kind", std::string(R"(<f>
  <SourceList>
    <s type="billboard" name="dots" file="dot.png" num="6" layer="2" size="0.5, 0.5">
      <texcoord value="0, 0, 0.5, 1"/><texcoord value="0.5, 0, 1, 1"/></s>
    <s type="Billboard" name="skipped"/>
  </SourceList>
  <EffectList>
    <e name="shot" num="3" enableListener="1" shake="1" delay="120">
      <TriggerArrary><i value="hit"/><i value="none"/></TriggerArrary><SiblingArrary><i value="smoke"/></SiblingArrary>
      <source type="Billboard" name="dots" color="255,128,0,255"/>
      <affector type="Translate" start="0, 0" end="10, 0" time="500" track="throw" height="3" rotate="1"/>
      <affector type="Frame" start="0" end="9" time="300" loop="2"/>
      <affector type="Color" start="255,255,255,255" end="255,255,255,0" time="400" delay="100"/>
      <affector type="Rotation" start="0" end="720" time="250"/>
      <affector type="Scale" start="1, 1" end="2, 3" time="200"/>
      <affector type="Stretch" size="1, 0.2" stretchX="0" time="150"/>
      <affector type="Null" time="600" wait="10"/>
    </e>
    <e name="hit" initAtTarget="1"><source type="Particle" file="burst.x"/><affector type="Null" time="300"/></e>
    <e name="smoke" num="0" translate="0" rotation="f"><source type="Particle" file="burst.x"/></e>
    <e name="number" num="2"><source type="node2d" name="n" z="3" layer="4"><text font="f.ttf" size="20" color="255,0,0,255" shadow="1"/></source>
      <affector type="Scale" start="1, 1" end="2, 2" time="100"/></e>
    <e name="pop" num="2"><source type="node2d" name="p"><sprite ref="pop.x" loop="2"/></source></e>
  </EffectList>
</f>)"));
    seeds.add("names outside", std::string(R"(<f><SourceList><s type="billboard" name="b" file="/etc/hostname" num="2"/></SourceList>
  <EffectList><e name="p" num="3"><source type="Particle" file="../../../../etc/hostname"/></e>
  <e name="s" num="3"><source type="node2d" name="s"><sprite ref="/etc/hostname"/></source></e>
  <e name="t" num="3"><source type="node2d" name="t"><text font="../../x.ttf"/></source></e>
  <e name="self" num="2"><source type="Particle" file="datafiles/effect/fuzz.eft"/></e></EffectList></f>)"));
    seeds.add("caps and zeros", std::string(R"(<f><SourceList><s type="billboard" name="b" num="99999"><texcoord value="1"/></s></SourceList>
  <EffectList><e name="z" num="9999"><source type="Billboard" name="b"/><affector type="Frame" end="99999999999"/>
  <affector type="Translate" start="2, 2" end="2, 2"/></e></EffectList></f>)"));
}
