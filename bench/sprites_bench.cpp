// Sprites of one sprite sheet per frame (1,000, 10,000 and 50,000): the visit (transforms
// and command queueing) and the render, self-rendered or in one sprite batch node; and
// beside them a plain GLES2 loop that draws the same quads (the same texture, positions
// and movement) with one program, one vertex buffer and the fewest draw calls, as the
// reference the engine's own overhead is measured against.
//
// Measure with an optimised build. BM_SpritesOverRawGL runs both in turn and prints the
// ratio of this thread's CPU time, engine over raw: run it with Mesa's rasteriser on its
// own threads (LP_NUM_THREADS unset), so that the figure is the main thread's work. For
// the others, LP_NUM_THREADS=0 keeps the rasteriser on the main thread too.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/BenchView.h"
#include "bench/ThreadTime.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/Value.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/GLExtensions.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/VertexTypes.h"

namespace {

using namespace wren;

constexpr int kFrames = 16;

// A 64 x 64 sheet of sixteen 16 x 16 frames "f0" ... "f15" in a 4 x 4 grid.
std::string writeSheet(const test::TempDir& dir) {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const size_t pixel = i / 4;
        rgba[i] = static_cast<uint8_t>(pixel % 64 * 4);
        rgba[i + 1] = static_cast<uint8_t>(pixel / 64 * 4);
        rgba[i + 2] = 128;
        rgba[i + 3] = 255;
    }
    platform::writePNG(dir.file("bench.png"), 64, 64, rgba.data());
    ValueMap frames;
    for (int i = 0; i < kFrames; ++i) {
        ValueMap frame;
        frame["frame"] = Value(formatString("{{%d,%d},{16,16}}", i % 4 * 16, i / 4 * 16));
        frame["offset"] = Value("{0,0}");
        frame["sourceSize"] = Value("{16,16}");
        frames[formatString("f%d", i)] = Value(frame);
    }
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(ValueMap{{"format", Value(2)}, {"textureFileName", Value("bench.png")}});
    FileUtils::getInstance()->writeToFile(sheet, dir.file("bench.plist"));
    return dir.file("bench.plist");
}

// The engine's side: `count` sprites of the sheet, self-rendered under a plain node or
// in one sprite batch node.
class SpriteScene {
public:
    SpriteScene(int count, bool batched) : pool_("sprites bench") {
        director_ = bench::directorOnHeadlessView();
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(writeSheet(dir_));
        root_ = Node::create();
        root_->retain();
        Node* parent = root_;
        if (batched) {
            parent = SpriteBatchNode::createWithTexture(cache->getSpriteFrameByName("f0")->getTexture(), count);
            root_->addChild(parent);
        }
        sprites_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(formatString("f%d", i % kFrames));
            sprite->setPosition(Vec2(static_cast<float>(i * 7 % (test::HeadlessGL::kWidth - 16) + 8),
                                     static_cast<float>(i * 13 % (test::HeadlessGL::kHeight - 16) + 8)));
            parent->addChild(sprite);
            sprites_.push_back(sprite);
        }
        pool_.clear();
    }
    ~SpriteScene() {
        root_->release();
        SpriteFrameCache::destroyInstance();
        director_->requestPurge();
        director_->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // One frame: every sprite moves a little, so every transform is rebuilt. Not inlined,
    // so that a profiler (callgrind --toggle-collect=*::frame*) can tell the two sides
    // apart and leave out the first frames.
    [[gnu::noinline]] void frame() { draw(); }
    // The first frame sorts the children, makes every command's material and has the
    // driver compile its shader variants: the benchmarks run it before they measure.
    void firstFrame() { draw(); }
    ssize_t drawCalls() const { return director_->getRenderer()->getDrawnBatches(); }

private:
    void draw() {
        const float dx = (frame_++ % 2) ? 1.0f : -1.0f;
        for (Sprite* sprite : sprites_) sprite->setPositionX(sprite->getPositionX() + dx);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer* renderer = director_->getRenderer();
        root_->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }

    AutoreleasePool pool_;
    test::TempDir dir_;
    Director* director_ = nullptr;
    Node* root_ = nullptr;
    std::vector<Sprite*> sprites_;
    int frame_ = 0;
};

void BM_SpritesVisitAndRender(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    SpriteScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    scene.firstFrame();
    for (auto _ : state) scene.frame();
    state.counters["draw_calls"] = static_cast<double>(scene.drawCalls());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpritesVisitAndRender)
    ->ArgNames({"sprites", "batched"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The same frames without the engine: quads computed from the sprite positions into one
// array, uploaded and drawn from one program, ten thousand quads a call (16-bit indices).
class RawQuads {
public:
    explicit RawQuads(size_t count) : positions_(count), quads_(kPerDraw) {
        unbindEngineVertexArray();
        std::vector<uint8_t> rgba(64 * 64 * 4, 200);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER,
                                         "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
                                         "uniform mat4 u_mvp; varying vec4 v_color; varying vec2 v_texCoord;\n"
                                         "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_texCoord = a_texCoord; }"));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER,
                                         "precision lowp float; varying vec4 v_color; varying vec2 v_texCoord;\n"
                                         "uniform sampler2D u_texture;\n"
                                         "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }"));
        glBindAttribLocation(program_, 0, "a_position");
        glBindAttribLocation(program_, 1, "a_color");
        glBindAttribLocation(program_, 2, "a_texCoord");
        glLinkProgram(program_);
        glUseProgram(program_);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, test::HeadlessGL::kWidth, 0, test::HeadlessGL::kHeight, -1024, 1024, &ortho);
        glUniformMatrix4fv(glGetUniformLocation(program_, "u_mvp"), 1, GL_FALSE, ortho.m);
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

        std::vector<GLushort> indices(kPerDraw * 6);
        for (size_t i = 0; i < kPerDraw; ++i) {
            const GLushort v = static_cast<GLushort>(i * 4);
            const GLushort quad[6] = {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 3), GLushort(v + 2), GLushort(v + 1)};
            std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
        }
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);

        for (size_t i = 0; i < count; ++i) {
            positions_[i] = Vec2(static_cast<float>(i * 7 % (test::HeadlessGL::kWidth - 16) + 8),
                                 static_cast<float>(i * 13 % (test::HeadlessGL::kHeight - 16) + 8));
        }
    }
    ~RawQuads() {
        unbind();
        glDeleteBuffers(2, buffers_);
        glDeleteProgram(program_);
        glDeleteTextures(1, &texture_);
    }

    [[gnu::noinline]] void frame() { draw(); }
    void firstFrame() { draw(); }

    // Leaves GL as the engine's state cache expects to find it.
    void unbind() {
        for (GLuint a = 0; a < 3; ++a) glDisableVertexAttribArray(a);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        bench::resetEngineGLState();
    }

private:
    void draw() {
        // Its state is set at every frame, as the engine's frames run in between.
        unbindEngineVertexArray();
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

        const float dx = (frame_++ % 2) ? 1.0f : -1.0f;
        const Color4B white(255, 255, 255, 255);
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t first = 0; first < positions_.size(); first += kPerDraw) {
            const size_t n = std::min(kPerDraw, positions_.size() - first);
            for (size_t i = 0; i < n; ++i) {
                Vec2& p = positions_[first + i];
                p.x += dx;
                // 16 x 16, anchored at the centre; frame i % 16 of the 4 x 4 sheet.
                const size_t f = (first + i) % kFrames;
                const float u0 = static_cast<float>(f % 4) * 0.25f, v0 = static_cast<float>(f / 4) * 0.25f;
                const float x0 = p.x - 8, y0 = p.y - 8, x1 = p.x + 8, y1 = p.y + 8;
                quads_[i].bl = {Vec3(x0, y0, 0), white, {u0, v0 + 0.25f}};
                quads_[i].br = {Vec3(x1, y0, 0), white, {u0 + 0.25f, v0 + 0.25f}};
                quads_[i].tl = {Vec3(x0, y1, 0), white, {u0, v0}};
                quads_[i].tr = {Vec3(x1, y1, 0), white, {u0 + 0.25f, v0}};
            }
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(V3F_C4B_T2F_Quad)), quads_.data(), GL_DYNAMIC_DRAW);
            constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, vertices)));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, colors)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, texCoords)));
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

    // The engine may leave a vertex array object of its own bound, whose buffer bindings
    // this loop's would overwrite.
    static void unbindEngineVertexArray() {
        if (glext::hasVertexArrays()) glext::bindVertexArray(0);
    }

    static constexpr size_t kPerDraw = 10922;
    GLuint texture_ = 0;
    GLuint program_ = 0;
    GLuint buffers_[2] = {0, 0};
    std::vector<Vec2> positions_;
    std::vector<V3F_C4B_T2F_Quad> quads_;
    int frame_ = 0;
};

void BM_RawGLES2Quads(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    RawQuads raw(static_cast<size_t>(state.range(0)));
    raw.firstFrame();
    for (auto _ : state) raw.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawGLES2Quads)->ArgName("sprites")->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Page faults of this thread so far: fresh buffer storage shows here.
double threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// The engine's frame and the raw loop's frame in turn, so that a busy machine slows both
// alike, each timed in this thread's CPU time: the engine's own cost, whatever the
// rasteriser's threads do. `ratio` (engine over raw) is the figure to hold within 1.15.
void BM_SpritesOverRawGL(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    SpriteScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    RawQuads raw(static_cast<size_t>(state.range(0)));
    raw.unbind();
    scene.firstFrame();
    raw.firstFrame();
    raw.unbind();
    double engineSeconds = 0, rawSeconds = 0;
    double engineFaults = 0, rawFaults = 0;
    for (auto _ : state) {
        const double t0 = bench::threadCpuSeconds(), f0 = threadPageFaults();
        scene.frame();
        const double t1 = bench::threadCpuSeconds(), f1 = threadPageFaults();
        raw.frame();
        const double t2 = bench::threadCpuSeconds(), f2 = threadPageFaults();
        raw.unbind();
        engineSeconds += t1 - t0;
        rawSeconds += t2 - t1;
        engineFaults += f1 - f0;
        rawFaults += f2 - f1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = 1000.0 * engineSeconds / n;
    state.counters["raw_ms"] = 1000.0 * rawSeconds / n;
    state.counters["engine_faults"] = engineFaults / n;
    state.counters["raw_faults"] = rawFaults / n;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}
BENCHMARK(BM_SpritesOverRawGL)
    ->ArgNames({"sprites", "batched"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
