/*
 * Reads the list of design resolutions from the UI configuration and picks the one whose shape is
 * nearest the frame's. loadSettings fills the list and set then chooses from it, building the
 * layout folder's path from the chosen entry. The choice is a pointer into the list, so set has to
 * be called again after every load.
 */
#include "src/app/DesignResolutionsSupport.h"

#include <pugixml.hpp>

#include <cmath>

#include "Kestrel/src/common/Logger.h"

namespace {

constexpr const char* kDesignLogTag = "gui";

// A language names a folder under the layouts: nothing that could leave it.
bool isFolderWord(const std::string& text) {
    // An empty language passes and gives a folder name that ends in "_".
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool DesignResolutionsSupport::loadSettings(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children()) {
        // Comments and text between the elements are skipped; an element's own name is not looked
        // at.
        if (child.type() != pugi::node_element) continue;
        design_t design;
        // A missing or unreadable number becomes 0, which the size check below turns away.
        design.width = child.attribute("width").as_int(0);
        design.height = child.attribute("height").as_int(0);
        design.language = child.attribute("language").as_string("");
        if (design.width <= 0 || design.height <= 0) {
            kestrel::Logger::instance()->warn(kDesignLogTag, "design resolution %d x %d left out: no size",
                                              design.width, design.height);
            continue;
        }
        if (!isFolderWord(design.language)) {
            kestrel::Logger::instance()->warn(kDesignLogTag, "design resolution %d x %d left out: language '%s'",
                                              design.width, design.height, design.language.c_str());
            continue;
        }
        designs_.push_back(std::move(design));
    }
    // The vector may have moved: nothing chosen before survives a load.
    chosen_ = nullptr;
    return true;
}

const DesignResolutionsSupport::design_t* DesignResolutionsSupport::set(int frameWidth, int frameHeight,
                                                                        const std::string&) {
    chosen_ = nullptr;
    folder_.clear();
    if (designs_.empty()) return nullptr;
    // Only the shape counts, not the size: a frame of 1136 by 640 is 1.775, so 960 by 640 (1.5,
    // off by 0.275) beats 1024 by 768 (1.333, off by 0.442). A frame without height counts as
    // ratio 0, and the narrowest design wins.
    const float ratio = frameHeight > 0 ? static_cast<float>(frameWidth) / static_cast<float>(frameHeight) : 0.0f;
    float best = 100.0f;
    chosen_ = &designs_.front();
    // From the last: of equal distances the one later in the file stays chosen.
    for (auto it = designs_.rbegin(); it != designs_.rend(); ++it) {
        const float distance =
            std::fabs(ratio - static_cast<float>(it->width) / static_cast<float>(it->height));
        // Must stay strictly less: with "or equal" the walk from the back would let the earlier of
        // two equal entries win.
        if (distance < best) {
            best = distance;
            chosen_ = &*it;
        }
    }
    folder_ = "datafiles/ui/layout/" + std::to_string(chosen_->width) + "_" + std::to_string(chosen_->height) + "_" +
              chosen_->language + "/";
    return chosen_;
}
