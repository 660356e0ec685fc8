// The engine layer's scene at game size: 2,000 animated sprites over 4 textures, each
// texture's sprites under one parent. One 40 ms scene tick (update and batch rebuild)
// and one frame's flush are measured apart; the flush reports its draw calls. Then the
// PNG codec against a plain libpng read of the same 1024 x 1024 picture from memory,
// and the two timed in turn in one benchmark, which reports their ratio.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/PngCodec.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "bench/BenchPicture.h"
#include "bench/BenchView.h"
#include "bench/ThreadTime.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

constexpr int kTextures = 4;
constexpr int kSprites = 2000;

std::string text(const wren::test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// prefix + n + suffix (built by appending: GCC 12 misreads "literal" + to_string).
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    std::string out(prefix);
    out += std::to_string(n);
    out += suffix;
    return out;
}

// The scene, made once: files in a temporary bundle, the manager without the
// facade's timer (the benchmark ticks it), textures uploaded before the first tick.
struct Scene {
    wren::test::TempDir bundle;
    kestrel::ref_ptr<kestrel::SceneManager> manager;
    bool ready = false;

    Scene() {
        if (!wren::test::HeadlessGL::context()) return;
        kestrel::Logger::instance()->setEnabled(false);
        wren::FileUtilsLinux::setBundleRoot(bundle.path());
        wren::Director* director = wren::Director::getInstance();
        director->setOpenGLView(bench::BenchView::create());

        std::string library = "<AnimationLib>";
        for (int t = 0; t < kTextures; ++t) {
            wren::test::Bytes rgba(32 * 32 * 4, uint8_t(60 * t + 30));
            bundle.write(numbered("scene/t", t, ".png"), text(wren::test::makeRgbaPng(32, 32, rgba)));
            library += numbered("<set id=\"s", t, "\">");
            for (int f = 0; f < 3; ++f) {
                const std::string u0 = std::to_string(f / 3.0f);
                const std::string u1 = std::to_string((f + 1) / 3.0f);
                library += numbered("<frame file=\"t", t, ".png\" time=\"100\" v0=\"") + u0 + ", 0\" v1=\"" +
                           u0 + ", 1\" v2=\"" + u1 + ", 1\" v3=\"" + u1 +
                           ", 0\" p0=\"0, 0\" p1=\"0, 1\" p2=\"1, 1\" p3=\"1, 0\"/>";
            }
            library += "</set>";
        }
        bundle.write("scene/anims.xml", library + "</AnimationLib>");
        bundle.write("scene/scene.cfg", "<Scene><Lib value=\"anims.xml\"/></Scene>");

        manager = new kestrel::SceneManager();
        if (!manager->init("scene/scene.cfg")) return;
        auto* camera = static_cast<kestrel::WrenCamera*>(manager->getCamera());
        camera->setEye(0, 0, 30);
        for (int t = 0; t < kTextures; ++t) {
            const std::string set = numbered("s", t);
            kestrel::TextureMan::instance()->getTexture(numbered("scene/t", t, ".png").c_str());
            kestrel::ref_ptr<kestrel::Node2D> group = manager->createNode2D("g", kestrel::Node2D::KIND_NODE);
            group->setLayer(0);
            manager->rootNode()->addChild(group.get());
            for (int i = 0; i < kSprites / kTextures; ++i) {
                kestrel::ref_ptr<kestrel::Node2D> node = manager->createNode2D("s", kestrel::Node2D::KIND_SPRITE);
                auto* sprite = static_cast<kestrel::SpriteNode*>(node.get());
                const float x = float(i % 25) - 12.0f;
                const float y = float(i / 25) - 10.0f + float(t) * 0.25f;
                sprite->vertices() = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}};
                sprite->setAnimation(set);
                sprite->setFrame(0, 3);
                sprite->play(false, -1);
                group->addChild(sprite);
            }
        }
        manager->onTimer(40);
        ready = true;
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void BM_SceneTick(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene (GL or files)");
        return;
    }
    for (auto _ : state) s.manager->onTimer(40);
    state.counters["vertices"] = double(s.manager->mainRender()->usedVertices());
    state.counters["batches"] = double(s.manager->mainRender()->batches().size());
}
BENCHMARK(BM_SceneTick)->Unit(benchmark::kMicrosecond);

void BM_SceneFlush(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene (GL or files)");
        return;
    }
    s.manager->onTimer(40);
    kestrel::WrenRender* render = s.manager->mainRender();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        render->flush();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = double(render->drawCalls());
}
BENCHMARK(BM_SceneFlush)->Unit(benchmark::kMicrosecond);

// ---- PNG ------------------------------------------------------------------------------

constexpr int kPicture = 1024;

const std::string& picturePng() {
    static const std::string png = text(wren::test::makeRgbaPng(kPicture, kPicture, bench::makePicture(kPicture)));
    return png;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "short");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

// libpng alone over the same bytes: rows straight into one buffer, nothing else.
// `fresh` takes a new block of the layer's allocator for every image instead.
bool plainRead(const std::string& bytes, std::vector<uint8_t>& pixels, bool fresh = false) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Reader reader{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    uint8_t* out = nullptr;
    if (fresh) {
        out = static_cast<uint8_t*>(kestrel::allocMemory(rowBytes * height));
    } else {
        pixels.resize(rowBytes * height);
        out = pixels.data();
    }
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = out + i * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    if (fresh) kestrel::freeMemory(out);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

kestrel::PngCodec& codec() {
    static auto* c = new kestrel::PngCodec();
    return *c;
}

bool codecRead(const std::string& bytes) {
    kestrel::ref_ptr<kestrel::TextureSurface> surface(new kestrel::TextureSurface("bench.png"));
    const bool ok = codec().decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), surface.get());
    benchmark::DoNotOptimize(surface->texels());
    return ok;
}

void BM_PngCodec(benchmark::State& state) {
    const std::string& png = picturePng();
    for (auto _ : state) {
        if (!codecRead(png)) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPicture * kPicture * 4);
}
BENCHMARK(BM_PngCodec)->Unit(benchmark::kMillisecond);

void BM_PlainLibpng(benchmark::State& state) {
    const std::string& png = picturePng();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        if (!plainRead(png, pixels)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPicture * kPicture * 4);
}
BENCHMARK(BM_PlainLibpng)->Unit(benchmark::kMillisecond);

// The same, into a new block of the layer's allocator each time, as the codec must
// (the texels go to the texture surface): blocks this large are mapped afresh.
void BM_PlainLibpngIntoLayerMemory(benchmark::State& state) {
    const std::string& png = picturePng();
    std::vector<uint8_t> unused;
    for (auto _ : state) {
        if (!plainRead(png, unused, true)) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPicture * kPicture * 4);
}
BENCHMARK(BM_PlainLibpngIntoLayerMemory)->Unit(benchmark::kMillisecond);

// Both in turn, so that a busy machine slows them alike: the codec's time over
// libpng's is the figure to hold within 1.10. Both decode on this thread alone, so its
// CPU time (page faults included) is the measure; a shared machine stretches the wall
// time of either at random.
void BM_PngCodecOverLibpng(benchmark::State& state) {
    const std::string& png = picturePng();
    std::vector<uint8_t> pixels;
    double codecSeconds = 0, plainSeconds = 0;
    double codecWall = 0, plainWall = 0;
    for (auto _ : state) {
        const auto w0 = std::chrono::steady_clock::now();
        const double t0 = bench::threadCpuSeconds();
        codecRead(png);
        const auto w1 = std::chrono::steady_clock::now();
        const double t1 = bench::threadCpuSeconds();
        plainRead(png, pixels);
        const auto w2 = std::chrono::steady_clock::now();
        const double t2 = bench::threadCpuSeconds();
        codecSeconds += t1 - t0;
        plainSeconds += t2 - t1;
        codecWall += std::chrono::duration<double>(w1 - w0).count();
        plainWall += std::chrono::duration<double>(w2 - w1).count();
    }
    state.counters["codec_ms"] = 1000.0 * codecSeconds / double(state.iterations());
    state.counters["libpng_ms"] = 1000.0 * plainSeconds / double(state.iterations());
    state.counters["ratio"] = plainSeconds > 0 ? codecSeconds / plainSeconds : 0;
    state.counters["wall_ratio"] = plainWall > 0 ? codecWall / plainWall : 0;
}
BENCHMARK(BM_PngCodecOverLibpng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
