#pragma once

// What the fuzz targets of the layer's scene files share: a scene manager with a
// root but no renderer, camera, timer or layer queues, whose node files come from
// memory (so that a name in a fuzzed file never reaches the disk) or, for the targets
// that read their input as a download, from the scratch folders through the game's
// own file rules.

#include <pugixml.hpp>

#include <map>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/SceneManager.h"

namespace skyfort::fuzz {

class FuzzSceneManager : public kestrel::SceneManager {
public:
    FuzzSceneManager() {
        kestrel::Logger::instance()->setEnabled(false);
        // The targets update the root directly, with no tick to empty the layers' draw
        // queues: queued, every update of every input would stay listed.
        setLayerQueueing(false);
        root_ = new kestrel::Node2D();
        root_->setId(kestrel::HashString(kRootName));
        root_->setSceneManager(this);
    }

    kestrel::Node2D* rootNode() override { return root_.get(); }

    using kestrel::SceneManager::createNode2D;
    // A node file of memory; an unknown name builds nothing, as a missing file would.
    kestrel::ref_ptr<kestrel::Node2D> createNode2D(const std::string& nodeFile) override {
        if (fromDisk_) return kestrel::SceneManager::createNode2D(nodeFile);
        auto it = files_.find(nodeFile);
        if (it == files_.end()) return {};
        pugi::xml_document doc;
        if (!doc.load_string(it->second.c_str())) return {};
        return loadNode2D(doc.document_element());
    }
    void setFile(const std::string& name, const std::string& xml) { files_[name] = xml; }
    // From now on node files are read from the files, as the game reads them.
    void readNodeFilesFromDisk() { fromDisk_ = true; }

    // Drops what the last input left in the scene.
    void clearScene() { root_->removeChildren(); }

private:
    kestrel::ref_ptr<kestrel::Node2D> root_;
    std::map<std::string, std::string> files_;
    bool fromDisk_ = false;
};

// A small emitter of plain nodes and a sprite, the node files fuzzed files may name.
inline std::map<std::string, std::string> sampleNodeFiles() {
    return {
        {"burst.x", R"(<p t="scene2d.particle" id="burst" layer="1"><Gravity value="0, -2"/>
        <emitor life="200" numPerMs="5" box="-1, -1, 1, 1"><ParticleLifeRange min="50" max="300"/>
        <SpeedRange min="1" max="2"/><DirRange min="-90" max="90"/><AccRange min="0, 0" max="1, 1"/></emitor>
        <ParitlceInfo poolSize="8"><node t="scene2d.node" id="spark"/></ParitlceInfo></p>)"},
        {"pop.x", R"(<n t="scene2d.sprite" id="pop"><sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0">
        <animation ref="pop"/></sprite></n>)"},
    };
}

inline void addSampleNodeFiles(FuzzSceneManager& manager) {
    for (const auto& [name, xml] : sampleNodeFiles()) manager.setFile(name, xml);
}

}  // namespace skyfort::fuzz
