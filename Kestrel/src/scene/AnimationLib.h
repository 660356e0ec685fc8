#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

// A named sequence of frames. Every frame names its texture file and its duration
// and has the same number of texture coordinates and quad positions (positions are
// normalised: (0, 0) is the sprite's corner 0, x runs towards corner 3, y towards 1).
class AnimationFrameSet : public virtual IBase {
public:
    static constexpr int32_t kDefaultFrameTime = 200;

    struct Frame {
        HashString texture;
        int32_t time = kDefaultFrameTime;
        Vector2F* texcoords = nullptr;  // pointCount entries, inside the set's block
        Vector2F* positions = nullptr;  // pointCount entries, inside the set's block
    };

    // Frames and points in one block, made once.
    AnimationFrameSet(const HashString& id, int32_t frameCount, int32_t pointCount);
    ~AnimationFrameSet() override = default;

    const HashString& id() const { return id_; }
    int32_t period() const { return period_; }
    int32_t frameCount() const { return frameCount_; }
    int32_t pointCount() const { return pointCount_; }
    Frame& frame(int32_t i) { return frames_[size_t(i)]; }
    const Frame& frame(int32_t i) const { return frames_[size_t(i)]; }

    // The summed duration of frames first to end - 1 (the whole set for negative or
    // out-of-range bounds).
    void updatePeriod(int32_t first, int32_t end);
    // The frame shown `time` milliseconds into the range; a frame ends inclusively at
    // its last millisecond.
    int32_t frameIndexAt(int64_t time, int32_t first, int32_t end) const;

private:
    void range(int32_t first, int32_t end, int32_t& from, int32_t& limit) const;

    HashString id_;
    int32_t period_ = 0;
    int32_t frameCount_;
    int32_t pointCount_;
    std::vector<Frame> frames_;
    std::unique_ptr<Vector2F[]> points_;
};

// Every frame set by name, read from the animation library files.
class AnimationLib : public virtual IBase {
public:
    AnimationLib() = default;
    ~AnimationLib() override = default;

    // False only when the file does not load as XML.
    bool load(const std::string& path);
    // Reads the sets of a parsed library; texture files are relative to `folder`.
    // `source` names the library in log lines.
    void loadDocument(const pugi::xml_node& document, const std::string& folder, const std::string& source);
    // An id already present keeps its first set (false).
    bool add(AnimationFrameSet* set);
    AnimationFrameSet* find(const HashString& name) const;
    size_t size() const { return sets_.size(); }

private:
    // Null (logged) for a set whose frames do not all have the set's point count.
    ref_ptr<AnimationFrameSet> readSet(const pugi::xml_node& element, const std::string& folder,
                                       const std::string& source);

    std::map<uint32_t, ref_ptr<AnimationFrameSet>> sets_;
};

}  // namespace kestrel
