#pragma once

#include <pugixml.hpp>

#include <string>

// One named effect of datafiles/BuildingAnimator.xml: its animation type ("animator")
// and the attributes that type reads.
class AnimationPrototype {
public:
    virtual ~AnimationPrototype() = default;

    // Reads "animator" and the type's own attributes; names of files inside go through
    // the data-file rules (a refused one reads as none).
    virtual bool parse(const pugi::xml_node& element);

    const std::string& animator() const { return animator_; }

    // The prototype for an "animator" text; null for an unknown one.
    static AnimationPrototype* create(const char* animator);

protected:
    // A file the effect file names, or empty when it would leave the data files.
    static std::string checkedFile(const pugi::xml_node& element, const char* attribute, const char* what);

private:
    std::string animator_;
};
