// Text: 100 TrueType labels of 40 letters already in their atlas, given new text every
// frame, visited and rendered; 500 new glyphs rendered into an atlas, against FreeType
// rendering the same glyphs by itself; distance-field glyphs, one at a time.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <malloc.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "bench/BenchView.h"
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

// The software rasteriser allocates and frees megabytes a frame; returned to the
// kernel each time, they would be faulted in again and the figures would follow the
// allocation history rather than the work.
const int kKeepFreedMemory = mallopt(M_TRIM_THRESHOLD, 64 << 20);

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kFont = "DejaVuSans.ttf";

// The director on the headless surface with a pixel projection, and the fonts' folder
// among the search paths; torn down with the object.
class Stage {
public:
    Stage() {
        director_ = bench::directorOnHeadlessView();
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

// Argument 0 times the engine's work of a frame (new texts, layout, visit, the
// renderer's GL calls) and leaves the software rasteriser's drawing of the pixels
// untimed; argument 1 times the whole frame, pixels included.
void BM_LabelsNewTextEveryFrame(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    const bool withPixels = state.range(0) != 0;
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
    glFinish();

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
        if (!withPixels) state.PauseTiming();
        glFinish();
        if (!withPixels) state.ResumeTiming();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.SetItemsProcessed(state.iterations() * kLabels);
    root->release();
}
BENCHMARK(BM_LabelsNewTextEveryFrame)->ArgName("pixels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// `letters` rendered into fresh atlases of one DejaVu Sans font, one atlas an
// iteration. The atlases are made before the timing starts (making one writes two
// megabytes, which would push the font out of the caches between iterations), and the
// font has drawn the letters once before, as the reference's face has: both sides pay
// for the glyphs, not for a cold font.
constexpr int kAtlasIterations = 40;

void prepareInFreshAtlases(benchmark::State& state, const std::u16string& letters, int size, bool distanceField) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Stage stage;
    FontFreeType* font = FontFreeType::create(kFont, size, GlyphSet::DYNAMIC, nullptr, distanceField, 0);
    font->retain();
    font->createFontAtlas()->release();  // takes the creation reference
    std::vector<FontAtlas*> atlases;
    for (int i = 0; i <= kAtlasIterations; ++i) atlases.push_back(new FontAtlas(*font));
    atlases.back()->prepareLetters(letters);
    glFinish();
    size_t next = 0;
    for (auto _ : state) {
        atlases[next++ % kAtlasIterations]->prepareLetters(letters);
        glFinish();
    }
    for (FontAtlas* atlas : atlases) atlas->release();
    font->release();
    // Items per second: glyphs; the time per glyph is its inverse.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(letters.size()));
}

// 500 letters rendered into a fresh atlas: FreeType's rendering plus the engine's
// copying into the page and uploading the changed rows.
void BM_AtlasNewGlyphs(benchmark::State& state) { prepareInFreshAtlases(state, newLetters(500), 20, false); }
BENCHMARK(BM_AtlasNewGlyphs)->Iterations(kAtlasIterations)->Unit(benchmark::kMillisecond);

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
    prepareInFreshAtlases(state, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                          FontFreeType::kDistanceFieldFontSize, true);
}
BENCHMARK(BM_DistanceFieldGlyphs)->Iterations(kAtlasIterations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
