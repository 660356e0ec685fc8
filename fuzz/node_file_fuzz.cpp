// Node files (".x") arrive with the asset update and build scene trees by type. The
// input is written where a download lands and loaded by name, as the game loads it:
// node files and textures it names go through the same file rules.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kestrel::SceneManager* manager = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        // The factory and the readers need no renderer, camera or library.
        return new kestrel::SceneManager();
    }();
    const std::string name = "datafiles/scene/nodes/fuzz.x";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + name, data, size).empty()) return 0;
    kestrel::ref_ptr<kestrel::Node2D> node = manager->createNode2D(name);
    if (node) {
        // What a tick and a pick ask of the tree must hold for anything that loaded.
        node->update(40);
        node->worldBox(true);
        manager->pickNode(node.get(), kestrel::Vector2F(0, 0));
        node->clone(true);
    }
    return 0;
}

namespace {

std::string nested(int levels) {
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<node t=\"scene2d.node\" id=\"n\">";
    for (int i = 0; i < levels; ++i) xml += "</node>";
    return xml;
}

}  // namespace

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("tree", std::string(R"(<n t="scene2d.node" id="root" p="10, 0" s="2, 2" r="0.5" layer="2" pick="1">
  <node t="scene2d.sprite" id="s"><sprite keepFrameParent="1" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" color="255,0,0,255"><animation ref="walk"/></sprite>
    <node t="scene2d.sprite" id="kid" pick="1"><sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"/></node></node>
  <node t="scene2d.image" id="i"/>
  <node t="scene2d.progress" id="p"/>
  <node t="scene2d.uvimage" id="u"><UVImage v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" v4="2, 2" enable="1" speed="0.5, 0"/></node>
  <node t="scene2d.streaknode" id="k"/>
  <node t="scene2d.node" id="a"><animator time="100" s="1, 1" e="2, 2"/></node>
</n>)"));
    seeds.add("no id", std::string(R"(<n t="scene2d.node"/>)"));
    seeds.add("three corners", std::string(R"(<n t="scene2d.sprite" id="s"><sprite v0="0, 0" v1="0, 1" v2="1, 1"/></n>)"));
    // Particles naming this very file, a file outside the program's folders and the
    // name of a folder.
    seeds.add("names", std::string(R"(<n t="scene2d.node" id="root">
  <node t="scene2d.particle" id="self"><ParitlceInfo poolSize="4"><node ref="datafiles/scene/nodes/fuzz.x"/></ParitlceInfo></node>
  <node t="scene2d.particle" id="out"><ParitlceInfo poolSize="4"><node ref="../../../../etc/hostname"/></ParitlceInfo></node>
  <node t="scene2d.particle" id="abs"><ParitlceInfo poolSize="4"><node ref="/etc/hostname"/></ParitlceInfo></node>
  <node t="scene2d.particle" id="dir"><ParitlceInfo poolSize="4"><node ref="datafiles"/></ParitlceInfo></node>
</n>)"));
    // Nested past the limit: refused whole before the stack runs out.
    seeds.add("nested 257 deep", nested(257));
    seeds.add("nested 20000 deep", nested(20000));
}
