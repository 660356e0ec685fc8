#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec2.h"
#include "wren/platform/Clock.h"

// The text translator of the layers above: turns a text key into the text of the
// current language. The returned reference must stay valid until the caller has
// copied it.
class IMutiLanguageVisitor {
public:
    virtual ~IMutiLanguageVisitor() = default;
    virtual const std::string& translate(const std::string& key) = 0;
};

namespace wren {

class ActionManager;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The director's render hook: called once per drawn frame after the scene graph
// was visited and before the queued render commands run, so what it draws with
// GL lies under everything the scene queued.
class ICustomRender {
public:
    virtual ~ICustomRender() = default;
    virtual void render() = 0;
};

// For a camera of the layers above; the director keeps none and never calls it.
class DirectorDelegate {
public:
    virtual ~DirectorDelegate() = default;
    virtual void updateProjection() = 0;
};

enum class MatrixStackType : int32_t {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

// Runs the engine: owns the per-frame services, the matrix stacks and the
// projection, the scene being drawn, and the frame loop the display link drives.
// One per process, created by the first getInstance.
class Director : public Ref {
public:
    enum Projection : int32_t {
        PROJECTION_2D = 0,
        PROJECTION_3D = 1,
        PROJECTION_CUSTOM = 2,
    };

    static const char* const EVENT_PROJECTION_CHANGED;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_AFTER_UPDATE;

    static Director* getInstance() {
        return s_sharedDirector ? s_sharedDirector : createInstance();
    }

    ~Director() override;
    virtual bool init();

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    Renderer* getRenderer() const { return renderer_; }
    TextureCache* getTextureCache() const { return textureCache_; }
    GLView* getOpenGLView() const { return openGLView_; }
    const Size& getWinSize() const { return winSizeInPoints_; }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    Projection getProjection() const { return projection_; }
    float getDeltaTime() const { return deltaTime_; }
    uint32_t getTotalFrames() const { return totalFrames_; }
    double getAnimationInterval() const { return animationInterval_; }
    IMutiLanguageVisitor* getMutiLanguageVisitor() const { return mutiLanguageVisitor_; }
    ICustomRender* getCustomRender() const { return customRender_; }
    Scene* getRunningScene() const { return runningScene_; }
    bool isPaused() const { return paused_; }
    bool isDisplayStats() const { return displayStats_; }
    float getFrameRate() const { return frameRate_; }
    float getSecondsPerFrame() const { return secondsPerFrame_; }
    // The frame-rate label of the statistics overlay; null until a view is installed.
    LabelAtlas* getStatsLabel() const { return fpsLabel_; }
    // The digits image of that label, in the program's data: 12 x 32 cells from '.' to '9'.
    static constexpr const char* kStatsDigitsFile = "wren/fps_images.png";

    void setDisplayStats(bool displayStats) { displayStats_ = displayStats; }
    void setOpenGLView(GLView* openGLView);
    virtual void setAnimationInterval(double interval) = 0;
    void setCustomRender(ICustomRender* customRender) { customRender_ = customRender; }
    void setMutiLanguageVisitor(IMutiLanguageVisitor* visitor) { mutiLanguageVisitor_ = visitor; }
    void runWithScene(Scene* scene);

    // One tick of the display link.
    virtual void mainLoop() = 0;
    // One frame.
    void drawScene();
    // A frame with a shorter delta time does nothing (two ticks with one clock
    // reading, a clock moved backwards, the first tick after a start or resume).
    static bool skipsFrame(float deltaTime) { return deltaTime < FLT_EPSILON; }
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
    void pause();
    void resume();
    void setNextScene();

    // The next main-loop tick tears the director and its services down instead of
    // drawing; nothing in the engine asks for it on its own.
    void requestPurge() { purgeDirectorInNextLoop_ = true; }

    // Projection, viewport and matrices.
    void setProjection(Projection projection);
    void setGLDefaultValues();
    void setDepthTest(bool on);
    void setViewport();
    void setViewportInPoints(float x, float y, float w, float h);

    void pushMatrix(MatrixStackType type);
    // pushMatrix and loadMatrix in one step: every node's visit does both.
    void pushMatrix(MatrixStackType type, const Mat4& mat);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    Mat4 getMatrix(MatrixStackType type) const;
    void initMatrixStack();
    void resetMatrixStack();
    void getGLToClipTransform(Mat4* transform) const;

    // A point of the view (origin top left) in GL coordinates; needs a GL view.
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 getVisibleOrigin() const;

    void purgeDirector();
    void destroyTextureCache();

    // The GL view calls this when its design resolution changes: the window size in
    // points follows it, with the statistics label and the GL defaults.
    void applyDesignResolution(const Size& designSize);

protected:
    Director();

    void setDefaultValues();
    void calculateDeltaTime();
    void showStats();
    // The frame-rate label over the built-in digits image; none when the image cannot
    // be read.
    void createStatsLabel();
    std::vector<Mat4>* stackFor(MatrixStackType type);

    std::vector<Mat4> modelViewMatrixStack_;
    std::vector<Mat4> projectionMatrixStack_;
    std::vector<Mat4> textureMatrixStack_;

    bool purgeDirectorInNextLoop_ = false;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    EventCustom* eventProjectionChanged_ = nullptr;
    EventCustom* eventAfterDraw_ = nullptr;
    EventCustom* eventAfterVisit_ = nullptr;
    EventCustom* eventAfterUpdate_ = nullptr;
    float deltaTime_ = 0.0f;
    GLView* openGLView_ = nullptr;
    TextureCache* textureCache_ = nullptr;
    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    float accumDt_ = 0.0f;
    float frameRate_ = 0.0f;
    LabelAtlas* fpsLabel_ = nullptr;
    bool paused_ = false;
    uint32_t totalFrames_ = 0;
    uint32_t frames_ = 0;
    float secondsPerFrame_ = 0.0f;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;  // not retained: scenesStack_ holds it
    Vector<Scene*> scenesStack_;
    TimeValue lastUpdate_;
    bool nextDeltaTimeZero_ = false;
    Projection projection_ = PROJECTION_3D;
    Size winSizeInPoints_;
    float contentScaleFactor_ = 1.0f;
    Renderer* renderer_ = nullptr;
    ICustomRender* customRender_ = nullptr;
    IMutiLanguageVisitor* mutiLanguageVisitor_ = nullptr;

private:
    static Director* createInstance();
    static Director* s_sharedDirector;
};

// The director driven by the display link.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(double interval) override;
    void startAnimation() override;
    void stopAnimation() override;

    bool isAnimationStopped() const { return invalid_; }

protected:
    friend class Director;
    bool invalid_ = false;
};

}  // namespace wren
