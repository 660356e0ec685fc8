/*
 * Reads animation libraries from XML into frame sets kept by id, and works out which frame of a
 * set is due at a given time. load parses a file and hands it to loadDocument, which has readSet
 * build each set before add files it. readSet goes over the frames twice, first to count them and
 * then to fill them, because a set's points sit in one block whose size is fixed at construction.
 * updatePeriod and frameIndexAt both take their bounds through range, so they agree on which
 * frames a request covers.
 */
#include "Kestrel/src/scene/AnimationLib.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {
namespace {

// Reads "v0", "v1", ... (or "p0", ...) until the first missing index; each point
// starts from the last one parsed in the set. At most `room` points are stored;
// returns how many the element has.
int readPoints(const pugi::xml_node& element, char letter, Vector2F& last, Vector2F* out, int room) {
    // Room for the letter, the longest int (11 characters) and the terminator.
    char name[16];
    int count = 0;
    for (;; ++count) {
        std::snprintf(name, sizeof name, "%c%d", letter, count);
        const pugi::xml_attribute attribute = element.attribute(name);
        if (!attribute) break;
        last.fromStr(attribute.value());
        // Points past the room are still parsed and counted, so a room of 0 turns the call into a
        // pure count, and the caller can compare the result with what it expected.
        if (count < room) out[count] = last;
    }
    return count;
}

}  // namespace

// ---- AnimationFrameSet ---------------------------------------------------------------

AnimationFrameSet::AnimationFrameSet(const HashString& id, int32_t frameCount, int32_t pointCount)
    : id_(id),
      frameCount_(std::max(frameCount, 0)),
      pointCount_(std::max(pointCount, 0)),
      frames_(size_t(frameCount_)),
      points_(new Vector2F[size_t(frameCount_) * size_t(pointCount_) * 2]) {
    // Each frame owns its texture coordinates followed by its positions. With 4 points, frame 0
    // has elements 0 to 3 and 4 to 7, and frame 1 starts at 8. The block is never reallocated, so
    // these pointers hold for the life of the set.
    Vector2F* at = points_.get();
    for (Frame& f : frames_) {
        f.texcoords = at;
        f.positions = at + pointCount_;
        at += 2 * size_t(pointCount_);
    }
}

// Limit is exclusive. With 5 frames, (-1, 3) gives 0 to 3 and (2, 9) gives 2 to 5. An end of 0 is
// kept as it is and makes the range empty.
void AnimationFrameSet::range(int32_t first, int32_t end, int32_t& from, int32_t& limit) const {
    from = first >= 0 ? first : 0;
    limit = end >= 0 && end <= frameCount_ ? end : frameCount_;
}

void AnimationFrameSet::updatePeriod(int32_t first, int32_t end) {
    int32_t from = 0;
    int32_t limit = 0;
    range(first, end, from, limit);
    // Durations come from a file, so they are summed in 64 bits and clamped: two frames of
    // 2000000000 give 2147483647 instead of overflowing.
    int64_t sum = 0;
    for (int32_t i = from; i < limit; ++i) sum += frames_[size_t(i)].time;
    period_ = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Walks the range, taking off each duration that has passed. With two frames of 200, time 200 is
// still frame 0, 201 leaves 1 and gives frame 1, and 401 outlasts both and gives the first frame
// again. Time is not wrapped here, so a looping caller reduces it beforehand.
int32_t AnimationFrameSet::frameIndexAt(int64_t time, int32_t first, int32_t end) const {
    int32_t from = 0;
    int32_t limit = 0;
    range(first, end, from, limit);
    // An empty range has no duration to read, so this must come before the first access to
    // frames_.
    if (from >= limit) return from;
    if (time <= frames_[size_t(from)].time) return from;
    time -= frames_[size_t(from)].time;
    for (int32_t i = from + 1; i < limit; ++i) {
        if (time <= frames_[size_t(i)].time) return i;
        time -= frames_[size_t(i)].time;
    }
    return from;
}

// ---- AnimationLib ----------------------------------------------------------------------

bool AnimationLib::load(const std::string& path) {
    // The scene configuration names the libraries, and it may have been downloaded.
    XmlFile file;
    // A failed load returns before any set is touched, so those read earlier stay.
    if (!file.loadDataFile(path, "animation library")) return false;
    loadDocument(file.document(), dirName(path), path);
    return true;
}

// Any element below the root counts as a frame set, whatever its name; comments and text are
// passed over. A document without the root has no children to visit and adds nothing.
void AnimationLib::loadDocument(const pugi::xml_node& document, const std::string& folder,
                                const std::string& source) {
    for (const pugi::xml_node& element : document.child("AnimationLib").children()) {
        if (element.type() != pugi::node_element) continue;
        // The result of add is ignored: a set with a repeated id is dropped without a log line
        // when this reference ends.
        if (ref_ptr<AnimationFrameSet> set = readSet(element, folder, source)) add(set.get());
    }
}

ref_ptr<AnimationFrameSet> AnimationLib::readSet(const pugi::xml_node& element, const std::string& folder,
                                                 const std::string& source) {
    const pugi::xml_attribute id = element.attribute("id");
    if (!id) {
        Logger::instance()->error("sprite", "%s: a frame set without id is skipped", source.c_str());
        return {};
    }
    int32_t frameCount = 0;
    for (pugi::xml_node f = element.child("frame"); f; f = f.next_sibling("frame")) ++frameCount;
    Vector2F last;
    Vector2F scratch;
    // The first frame's texture coordinates decide the point count of the whole set. A separate
    // scratch vector keeps this counting pass from changing the starting point of the real one.
    // Without frames the count is 0.
    const int32_t pointCount = readPoints(element.child("frame"), 'v', scratch, &scratch, 0);
    ref_ptr<AnimationFrameSet> set(new AnimationFrameSet(HashString(id.value()), frameCount, pointCount));

    std::string texture;
    int32_t index = 0;
    for (pugi::xml_node f = element.child("frame"); f; f = f.next_sibling("frame"), ++index) {
        AnimationFrameSet::Frame& frame = set->frame(index);
        // A frame without a file shows the previous frame's.
        if (const pugi::xml_attribute file = f.attribute("file")) {
            texture = folder.empty() ? std::string(file.value()) : folder + "/" + file.value();
        }
        frame.texture = HashString(texture);
        frame.time = static_cast<int32_t>(xml::attrInt(f, "time", AnimationFrameSet::kDefaultFrameTime));
        // Texture coordinates must be read before positions: last runs on from one to the other
        // and into the next frame.
        const int uvs = readPoints(f, 'v', last, frame.texcoords, pointCount);
        const int positions = readPoints(f, 'p', last, frame.positions, pointCount);
        // Surplus points are ignored, but one missing point refuses the whole set: with a count of
        // 4, a frame with 4 texture coordinates and 3 positions is enough.
        if (uvs < pointCount || positions < pointCount) {
            Logger::instance()->error("sprite", "%s: frame set %s refused: frame %d has %d texture coordinates and %d "
                                      "positions where the set has %d",
                                      source.c_str(), id.value(), index, uvs, positions, pointCount);
            return {};
        }
    }
    // Negative bounds select every frame; the durations must have been read by now.
    set->updatePeriod(-1, -1);
    return set;
}

bool AnimationLib::add(AnimationFrameSet* set) {
    if (!set) return false;
    return sets_.emplace(set->id().id(), set).second;
}

// The library keeps the reference; the caller gets a plain pointer.
AnimationFrameSet* AnimationLib::find(const HashString& name) const {
    auto it = sets_.find(name.id());
    return it == sets_.end() ? nullptr : it->second.get();
}

}  // namespace kestrel
