/*
 * Reads an image's outline, texture and scroll speed from XML, then shifts all its texture
 * coordinates by the same amount at each update, so the picture slides without stretching.
 */
#include "Kestrel/src/scene/UVImageNode.h"

#include <cstdio>

#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {

bool UVImageNode::load(const pugi::xml_node& element) {
    if (!Node2D::load(element)) return false;
    const pugi::xml_node image = element.child("UVImage");
    char name[16];
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "v%d", i);
        Vector2F v;
        // The first missing number ends the list: v0, v1, v3 gives two vertices.
        if (!xml::attrVector(image, name, v)) break;
        vertices_.push_back(v);
    }
    // Without the attribute a loaded node stands still, although the constructor enables
    // scrolling.
    enabled_ = xml::attrBool(image, "enable", false);
    xml::attrVector(image, "speed", speed_);
    if (const pugi::xml_attribute file = image.attribute("file")) setTexture(HashString(file.value()));
    // Only the first four vertices have texture coordinates: the rest are never drawn.
    texcoords_ = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return true;
}

void UVImageNode::update(uint32_t ms) {
    const bool moving = speed_.x <= -1e-7f || speed_.x >= 1e-7f || speed_.y <= -1e-7f || speed_.y >= 1e-7f;
    if (enabled_ && moving) {
        // The speed is per second and the step in milliseconds: 16 ms at speed 0.5 adds 0.008.
        const float du = static_cast<float>(ms) * speed_.x * 0.001f;
        const float dv = static_cast<float>(ms) * speed_.y * 0.001f;
        for (Vector2F& uv : texcoords_) {
            uv.x += du;
            uv.y += dv;
        }
    }
    ImageNode::update(ms);
}

}  // namespace kestrel
