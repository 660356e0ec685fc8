/*
 * Codecs are kept in registration order in a list built on first use; null is refused on entry, so
 * null from getCodec means past the end.
 */
#include "Kestrel/src/scene/ImageCodec.h"

#include <vector>

namespace kestrel {
namespace {

std::vector<ref_ptr<ImageCodec>>& registeredCodecs() {
    static std::vector<ref_ptr<ImageCodec>> codecs;
    return codecs;
}

}  // namespace

void ImageCodec::registerCodec(ImageCodec* codec) {
    if (codec) registeredCodecs().emplace_back(codec);
}

ImageCodec* ImageCodec::getCodec(size_t index) {
    const auto& codecs = registeredCodecs();
    return index < codecs.size() ? codecs[index].get() : nullptr;
}

}  // namespace kestrel
