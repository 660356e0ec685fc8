// Node files (".x") arrive with the asset update and build scene trees by type.
#include <pugixml.hpp>

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kestrel::SceneManager* manager = [] {
        kestrel::Logger::instance()->setEnabled(false);
        // The factory and the readers need no renderer, camera or library.
        auto* m = new kestrel::SceneManager();
        return m;
    }();
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    kestrel::ref_ptr<kestrel::Node2D> node = manager->loadNode2D(doc.document_element());
    if (node) {
        // What a tick and a pick ask of the tree must hold for anything that loaded.
        node->update(40);
        node->worldBox(true);
        manager->pickNode(node.get(), kestrel::Vector2F(0, 0));
        node->clone(true);
    }
    return 0;
}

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
}
