#pragma once

#include <string>

#include "wren/base/Component.h"

namespace wrenkit {

// Background music or a sound effect named by scene data. The music starts while the
// component is set up; removing the component stops music and effects.
class ComAudio : public wren::Component {
public:
    static ComAudio* create();
    static wren::Ref* createInstance();

    ~ComAudio() override = default;

    bool init() override { return true; }
    void onEnter() override {}
    void onExit() override;
    bool serialize(void* data) override;

    const std::string& getFile() const { return filePath_; }
    bool isLoop() const { return loop_; }

protected:
    ComAudio();

    std::string filePath_;
    bool loop_ = false;
};

}  // namespace wrenkit
