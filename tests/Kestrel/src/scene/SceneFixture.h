#pragma once

// What the scene tests share: a renderer that records what it is handed, texture
// files written on the spot, and the engine layer brought up over the real director
// with a fake clock, so that its 40 ms timers run when the test says.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "tests/Kestrel/src/common/FacadeFixture.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/GLView.h"

namespace kestrel::test {

using wren::test::Bytes;

struct Submission {
    enum Kind { TRIANGLES, QUAD, QUAD_EX, LINES } kind = TRIANGLES;
    ITextureSurface* texture = nullptr;
    std::vector<Vector2F> positions;
    std::vector<Vector2F> uvs;
    ColorI colour;
    int count = 0;
    int strip = 0;
    wren::GLProgram* program = nullptr;
};

// Keeps a copy of everything it is handed.
class RecordingRender : public ISceneRender {
public:
    void init(uint32_t) override {}
    void drawTriangles(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs, const ColorI& colour,
                       int count, int strip, wren::GLProgram* program) override {
        record(Submission::TRIANGLES, texture, positions, uvs, colour, count, program).strip = strip;
    }
    void drawQuad(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs, const ColorI& colour, int,
                  wren::GLProgram* program, float) override {
        record(Submission::QUAD, texture, positions, uvs, colour, 4, program);
    }
    void drawQuadEx(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs, const ColorI* colours,
                    int, wren::GLProgram* program, float) override {
        record(Submission::QUAD_EX, texture, positions, uvs, colours[0], 4, program);
    }
    void drawLines(ITextureSurface* texture, const Vector2F* positions, const ColorI& colour, int count,
                   wren::GLProgram* program) override {
        record(Submission::LINES, texture, positions, nullptr, colour, count, program);
    }
    void flush() override {}

    std::vector<Submission> calls;

private:
    Submission& record(Submission::Kind kind, ITextureSurface* texture, const Vector2F* positions,
                       const Vector2F* uvs, const ColorI& colour, int count, wren::GLProgram* program) {
        Submission s;
        s.kind = kind;
        s.texture = texture;
        s.positions.assign(positions, positions + count);
        if (uvs) s.uvs.assign(uvs, uvs + count);
        s.colour = colour;
        s.count = count;
        s.program = program;
        calls.push_back(std::move(s));
        return calls.back();
    }
};

inline std::string capturedStderr(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

inline std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A PNG of one colour.
inline std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return text(wren::test::makeRgbaPng(width, height, rgba));
}

// A raw texture file: the 16-byte header, then the texels.
inline std::string rawTexture(uint16_t width, uint16_t height, uint32_t format, const Bytes& texels,
                              uint32_t magic = wren::TextureFileHeader::kMagic) {
    return text(wren::test::textureRecord(width, height, format, texels, magic));
}

// The engine layer over the real director, its clock moved by the test. Files go to
// the shared temporary bundle; the layer and the texture cache are torn down after
// each test.
class LayerTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        if (IsSkipped()) return;
        writeConfig("<Kestrel fps=\"60\"><MutiLanuage value=\"datafiles/language\"/></Kestrel>");
        ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    }

    bool write(const std::string& name, const std::string& bytes) const { return folders_.writeBundle(name, bytes); }
    // Brings the scene manager up from a configuration listing `libraries`.
    SceneManager* initScene(const std::vector<std::string>& libraries = {}) {
        std::string config = "<Scene>";
        for (const std::string& library : libraries) config += "<AnimationLib value=\"" + library + "\"/>";
        config += "</Scene>";
        if (!write("datafiles/scene/scene.cfg", config)) return nullptr;
        auto* manager = static_cast<SceneManager*>(Kestrel::sceneMgr());
        return manager && manager->init("datafiles/scene/scene.cfg") ? manager : nullptr;
    }
};

// The layer with its scene manager brought up from an empty configuration.
class SceneTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        if (IsSkipped()) return;
        manager_ = initScene();
        ASSERT_NE(manager_, nullptr);
    }

    SceneManager* manager_ = nullptr;
};

}  // namespace kestrel::test
