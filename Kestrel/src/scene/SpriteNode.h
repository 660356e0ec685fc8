#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

// A quad on which the frames of a named frame set play: each frame names its own
// texture, its duration and the part of the quad and of the texture it shows. The
// quad's four corners are the drawable's vertices.
class SpriteNode : public Node2D, public Renderable {
public:
    static constexpr int kCorners = 4;

    SpriteNode() = default;
    ~SpriteNode() override = default;

    void submitRender(ISceneRender* render) override;
    virtual bool copySpriteTo(SpriteNode* target, bool withChildren);

    void releaseTexture(bool recursive) override;
    // The "sprite" element (corners, colour, animation), then the base items. A
    // sprite element without exactly four corners is refused (logged).
    bool load(const pugi::xml_node& element) override;
    void update(uint32_t ms) override;
    void renderAll() override;
    void visit(ISceneRenderCull* culler) override;
    ref_ptr<Node2D> clone(bool withChildren) override;
    int getType() const override { return KIND_SPRITE; }
    // The engine program of that name, or the renderer's default when unknown.
    void applyShader(const char* programName) override;
    void updateBox() override;
    Renderable* asRenderable() override { return this; }

    // A frame set of the scene manager's library; an unknown name (logged) leaves the
    // sprite without one, and it draws nothing.
    void setAnimation(const std::string& name);
    void setAniSpeed(float speed) { speed_ = speed; }
    float getAniSpeed() const { return speed_; }
    // The played range [first, end), whose period all sprites of the set share.
    void setFrame(int first, int end);
    void setCurFrame(int index);
    // Only while stopped.
    void play(bool reverse, int playCount);
    void stop();
    void stopAt(int index) { stopFrame_ = index; }
    int frameNum() const;
    void setHideAtEndFrame(bool hide) { hideAtEnd_ = hide; }
    void setAutoRemoveAtEndFrame(bool remove) { removeAtEnd_ = remove; }

    AnimationFrameSet* frameSet() const { return frameSet_.get(); }
    ITextureSurface* getTexture() const { return texture_.get(); }
    int getCurFrame() const { return currentFrame_; }
    uint32_t getElapsed() const { return elapsed_; }
    int getPlayCount() const { return playCount_; }
    bool isPlaying() const { return playing_; }
    bool isReverse() const { return reverse_; }
    int getFirstFrame() const { return firstFrame_; }
    int getEndFrame() const { return endFrame_; }
    bool keepsFrameParent() const { return keepFrameParent_; }

private:
    void advance(uint32_t ms);

    // Held, so that a sprite a script keeps past the library's end draws nothing
    // instead of reading freed frames.
    ref_ptr<AnimationFrameSet> frameSet_;
    ref_ptr<ITextureSurface> texture_;
    float speed_ = 1.0f;
    uint32_t elapsed_ = 0;
    int32_t firstFrame_ = 0;
    int32_t endFrame_ = 0;
    int32_t currentFrame_ = 0;
    int32_t stopFrame_ = -1;
    int32_t playCount_ = -1;
    bool reverse_ = false;
    bool playing_ = false;
    bool frameDirty_ = true;
    bool hideAtEnd_ = false;
    bool removeAtEnd_ = false;
    bool keepFrameParent_ = false;
};

}  // namespace kestrel
