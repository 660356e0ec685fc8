// Text: 100 TrueType labels of 40 letters already in their atlas, given new text every
// frame, visited and rendered; 500 new glyphs rendered into an atlas, against FreeType
// rendering the same glyphs by itself; distance-field glyphs, one at a time.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/nodes/Node.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontFreeType.h"
#include "wren/text/Label.h"

namespace {

using namespace wren;

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kFont = "DejaVuSans.ttf";

class SurfaceView : public GLView {
public:
    SurfaceView() { setFrameSize(test::HeadlessGL::kWidth, test::HeadlessGL::kHeight); }
    void swapBuffers() override {}
    void end() override {}
};

// The director on the headless surface with a pixel projection, and the fonts' folder
// among the search paths; torn down with the object.
class Stage {
public:
    Stage() {
        director_ = Director::getInstance();
        auto* view = new SurfaceView();
        director_->setOpenGLView(view);
        view->release();
        GL::invalidateStateCache();
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, test::HeadlessGL::kWidth, 0, test::HeadlessGL::kHeight, -1024, 1024,
                                          &ortho);
        director_->loadMatrix(MatrixStackType::PROJECTION, ortho);
        FileUtils::getInstance()->addSearchPath(kFontFolder);
    }
    ~Stage() {
        pool_.clear();
        director_->requestPurge();
        director_->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    Director* director() const { return director_; }

private:
    AutoreleasePool pool_{"label bench"};
    Director* director_ = nullptr;
};

// The first `count` letters DejaVu Sans has from U+0100 up (Latin Extended, Greek,
// Cyrillic...): letters no atlas has rendered before.
std::u16string newLetters(size_t count) {
    FT_Library library;
    FT_Face face;
    std::u16string letters;
    if (FT_Init_FreeType(&library) != 0) return letters;
    if (FT_New_Face(library, (std::string(kFontFolder) + "/" + kFont).c_str(), 0, &face) == 0) {
        for (char16_t c = 0x100; c < 0x2000 && letters.size() < count; ++c) {
            if (FT_Get_Char_Index(face, c) != 0) letters += c;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return letters;
}

void BM_LabelsNewTextEveryFrame(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    constexpr int kLabels = 100;
    constexpr size_t kLetters = 40;
    Stage stage;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    Node* root = Node::create();
    root->retain();
    std::vector<Label*> labels;
    for (int i = 0; i < kLabels; ++i) {
        Label* label = Label::createWithTTF(alphabet, kFont, 20);
        label->setPosition(Vec2(static_cast<float>(300 + i % 4 * 220), static_cast<float>(20 + i / 4 * 24)));
        root->addChild(label);
        labels.push_back(label);
    }
    Renderer* renderer = stage.director()->getRenderer();
    root->visit(renderer, Mat4::IDENTITY, 0);  // every letter now in the atlas
    renderer->render();

    size_t frame = 0;
    std::string text(kLetters, ' ');
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < labels.size(); ++i) {
            for (size_t k = 0; k < kLetters; ++k) text[k] = alphabet[(k + i + frame) % alphabet.size()];
            labels[i]->setString(text);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.SetItemsProcessed(state.iterations() * kLabels);
    root->release();
}
BENCHMARK(BM_LabelsNewTextEveryFrame)->Unit(benchmark::kMillisecond);

// 500 letters rendered into a fresh atlas: FreeType's rendering plus the engine's
// copying into the page and uploading the changed rows.
void BM_AtlasNewGlyphs(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Stage stage;
    const std::u16string letters = newLetters(500);
    for (auto _ : state) {
        state.PauseTiming();
        FontFreeType* font = FontFreeType::create(kFont, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
        FontAtlas* atlas = font->createFontAtlas();
        state.ResumeTiming();
        atlas->prepareLetters(letters);
        glFinish();
        state.PauseTiming();
        atlas->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(letters.size()));
}
BENCHMARK(BM_AtlasNewGlyphs)->Unit(benchmark::kMillisecond);

// The reference: FreeType loading and rendering the same 500 letters at the same size.
void BM_FreeTypeRenderGlyphs(benchmark::State& state) {
    const std::u16string letters = newLetters(500);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, (std::string(kFontFolder) + "/" + kFont).c_str(), 0, &face) != 0) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    FT_Set_Char_Size(face, 20 * 64, 20 * 64, 72, 72);
    for (auto _ : state) {
        for (char16_t c : letters) {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(letters.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderGlyphs)->Unit(benchmark::kMillisecond);

// Distance-field letters: rendered at 50 pixels, then the distance transform of each.
void BM_DistanceFieldGlyphs(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Stage stage;
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (auto _ : state) {
        state.PauseTiming();
        FontFreeType* font = FontFreeType::create(kFont, FontFreeType::kDistanceFieldFontSize, GlyphSet::DYNAMIC,
                                                  nullptr, true, 0);
        FontAtlas* atlas = font->createFontAtlas();
        state.ResumeTiming();
        atlas->prepareLetters(letters);
        glFinish();
        state.PauseTiming();
        atlas->release();
        state.ResumeTiming();
    }
    // Items per second: glyphs; the time per glyph is its inverse.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(letters.size()));
}
BENCHMARK(BM_DistanceFieldGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
