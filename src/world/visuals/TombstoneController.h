#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {
class Node2D;
}

// The tombstones of units that died on the scene. Units of one type falling close
// together share one tombstone that counts them; one tap collects every tombstone of
// every type, and the counts go to the scripts as "[{"gd":TYPE,"nm":COUNT},...]".
// Types come from the scene file's "TombstoneArrary" element. Collected nodes are
// kept and stand for the next deaths of their type. Main thread only.
class TombstoneController {
public:
    // A node file's name, the race name in place of the pattern's "%s", is at most this
    // long; a longer one loads nothing.
    static constexpr size_t kMaxNodeFile = 127;

    struct tombstonetype_t {
        // On the scene (children of the scene root), in the order they were placed.
        std::vector<kestrel::ref_ptr<kestrel::Node2D>> placed;
        // Collected, oldest first, in no scene.
        std::deque<kestrel::ref_ptr<kestrel::Node2D>> spare;
        // The dead units each placed node stands for.
        std::vector<int32_t> counts;
        // The node file, with one "%s" for the race name.
        std::string nodeFile;
    };

    static TombstoneController* instance();

    // One type per child: "type" (its text's hash id) and "node" (the file pattern). A
    // type already there keeps its first set.
    void load(const pugi::xml_node& settings);
    // One dead unit of the type and race at the scene point: counted on a tombstone of
    // its type within a distance below 1, else on a new one; false for an unknown type
    // or a node that does not load.
    bool addTombstone(const kestrel::Vector2F& point, uint32_t type, int32_t race);
    // Whether the point lies on a tombstone (its world box with children, edges in).
    bool hitTest(const kestrel::Vector2F& point);
    // Takes every tombstone off the scene; the counts of every type, or "" without types.
    std::string collect();
    // Every node let go, every type forgotten.
    void clear();

    // The node file of a pattern and race: "%s" replaced by the race name (once),
    // every other character as it is; empty when longer than kMaxNodeFile.
    static std::string nodeFileFor(const std::string& pattern, int32_t race);
    // The draw order of a tombstone at the scene point.
    static int32_t drawOrderAt(const kestrel::Vector2F& point);

    const std::map<uint32_t, std::unique_ptr<tombstonetype_t>>& types() const { return types_; }

private:
    TombstoneController() = default;

    std::map<uint32_t, std::unique_ptr<tombstonetype_t>> types_;
};
