#pragma once

#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// The design resolutions of the UI configuration and the choice among them: the one
// whose width-to-height ratio is nearest the frame's picks the layout folder.
class DesignResolutionsSupport {
public:
    struct design_t {
        std::string language;
        int width = 0;
        int height = 0;
    };

    // Appends one entry per child element, in order. The file may arrive by download:
    // an entry without a positive width and height, or whose "language" is more than
    // letters, digits and "_" (it names a folder), is left out (logged). True.
    bool loadSettings(const pugi::xml_node& node);
    // The entry of the nearest ratio, the later of equals, the first when none is
    // nearer than 100; null without entries. `language` plays no part: each entry
    // names its own folder.
    const design_t* set(int frameWidth, int frameHeight, const std::string& language);

    const std::vector<design_t>& designs() const { return designs_; }
    const design_t* chosen() const { return chosen_; }
    // "datafiles/ui/layout/<width>_<height>_<language>/" of the choice; empty before.
    const std::string& folder() const { return folder_; }

private:
    std::vector<design_t> designs_;
    const design_t* chosen_ = nullptr;
    std::string folder_;
};
