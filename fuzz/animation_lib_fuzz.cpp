// Animation libraries arrive with the asset update: frame sets of sprite frames. The
// input is written where a download lands and loaded by name, as the scene manager
// loads the libraries its configuration names.
#include <pugixml.hpp>

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/AnimationLib.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/anim/fuzz.xml";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::ref_ptr<kestrel::AnimationLib> lib(new kestrel::AnimationLib());
    if (!lib->load(path)) return 0;
    // The set names to ask for, from the same bytes.
    pugi::xml_document doc;
    doc.load_buffer(data, size);
    // Every set that was kept must answer for every time and range.
    for (const pugi::xml_node& set : doc.child("AnimationLib").children()) {
        kestrel::AnimationFrameSet* frames = lib->find(kestrel::HashString(set.attribute("id").value()));
        if (!frames) continue;
        for (int32_t first = -1; first <= frames->frameCount(); ++first) {
            frames->updatePeriod(first, frames->frameCount());
            const int32_t at = frames->frameIndexAt(frames->period() / 2, first, -1);
            if (at >= 0 && at < frames->frameCount() && frames->pointCount() > 0) {
                volatile float sink = frames->frame(at).positions[frames->pointCount() - 1].x;
                (void)sink;
            }
        }
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const std::string quad = R"(v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0")";
    seeds.add("library", "<AnimationLib><set id=\"walk\"><frame file=\"a.png\" time=\"120\" " + quad +
                             "/><frame " + quad + "/><frame file=\"b.png\" time=\"0\" " + quad +
                             "/></set><set id=\"idle\"><frame file=\"c.png\" " + quad + "/></set></AnimationLib>");
    seeds.add("short frame", "<AnimationLib><set id=\"x\"><frame " + quad +
                                 "/><frame v0=\"1, 1\" p0=\"0, 0\"/></set></AnimationLib>");
    seeds.add("no frames", std::string("<AnimationLib><set id=\"empty\"/><set/></AnimationLib>"));
}
