#pragma once

#include <pugixml.hpp>

#include <cstdlib>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/Vector2F.h"

// Attribute conversions of the node files, as the layer's XML readers have always
// made them: floats with strtod, integers with strtol in base 10, booleans true when
// the text starts with '1', 't', 'T', 'y' or 'Y'; the default when the attribute is
// absent.
namespace kestrel::xml {

inline float attrFloat(const pugi::xml_node& node, const char* name, float fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? static_cast<float>(std::strtod(a.value(), nullptr)) : fallback;
}

inline long attrInt(const pugi::xml_node& node, const char* name, long fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? std::strtol(a.value(), nullptr, 10) : fallback;
}

inline unsigned long attrUnsigned(const pugi::xml_node& node, const char* name, unsigned long fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? std::strtoul(a.value(), nullptr, 10) : fallback;
}

inline bool attrBool(const pugi::xml_node& node, const char* name, bool fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    const char c = a.value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Parses "x, y" into `out` when the attribute is present; a value the text does not
// give keeps what `out` held. False when the attribute is absent.
inline bool attrVector(const pugi::xml_node& node, const char* name, Vector2F& out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    out.fromStr(a.value());
    return true;
}

}  // namespace kestrel::xml
