#include "Kestrel/src/scene/ImageCodec.h"

#include <vector>

namespace kestrel {
namespace {

std::vector<ref_ptr<ImageCodec>>& registry() {
    static std::vector<ref_ptr<ImageCodec>> codecs;
    return codecs;
}

}  // namespace

void ImageCodec::registerCodec(ImageCodec* codec) {
    if (codec) registry().emplace_back(codec);
}

ImageCodec* ImageCodec::getCodec(size_t index) {
    const auto& codecs = registry();
    return index < codecs.size() ? codecs[index].get() : nullptr;
}

}  // namespace kestrel
