// The layer's effects at fight size. 500 playing billboard effects of three tracks
// each (move, turn, fade) advanced by one 50 ms fight tick; 20 emitters with 64
// live particles each updated by one 40 ms scene tick; and the frame that draws the
// 500 billboards of their one set, which reports its draw calls. Targets: both ticks
// under 0.5 ms of CPU, one draw call.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ParticleNode.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "bench/BenchView.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Director.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

constexpr int kEffects = 500;
// An entry builds at most 256 instances: the 500 come from two entries.
constexpr int kPerEntry = kEffects / 2;
constexpr int kEmitters = 20;
constexpr int kParticles = 64;
// Long enough that no track ends and no particle dies however long the run.
constexpr const char* kForever = "1000000000";

std::string effectEntry(const char* name) {
    std::string entry = "<e name=\"";
    entry += name;
    entry += "\" num=\"" + std::to_string(kPerEntry) + "\"><source type=\"Billboard\" name=\"shots\"/>";
    entry += "<affector type=\"Translate\" start=\"-10, -5\" end=\"10, 5\" time=\"" + std::string(kForever) + "\"/>";
    entry += "<affector type=\"Rotation\" start=\"0\" end=\"360\" time=\"" + std::string(kForever) + "\"/>";
    entry += "<affector type=\"Color\" start=\"255,255,255,255\" end=\"255,0,0,0\" time=\"" + std::string(kForever) +
             "\"/></e>";
    return entry;
}

std::string effectFile() {
    return "<f><SourceList><s type=\"billboard\" name=\"shots\" file=\"fx/white.png\" num=\"" +
           std::to_string(kEffects) +
           "\" layer=\"0\" size=\"0.3, 0.3\"><texcoord value=\"0, 0, 1, 1\"/></s></SourceList><EffectList>" +
           effectEntry("a") + effectEntry("b") + "</EffectList></f>";
}

std::string emitterFile() {
    std::string xml = R"(<p t="scene2d.particle" id="burst" layer="0"><emitor life="100" numPerMs="1000" box="-1, -1, 1, 1">)";
    xml += "<ParticleLifeRange min=\"" + std::string(kForever) + "\" max=\"" + kForever + "\"/>";
    xml += R"(<SpeedRange min="0.5" max="2"/><DirRange min="-180" max="180"/><AccRange min="-1, 0" max="1, 1"/></emitor>)";
    xml += "<ParitlceInfo poolSize=\"" + std::to_string(kParticles) +
           "\"><node t=\"scene2d.image\" id=\"spark\"/></ParitlceInfo></p>";
    return xml;
}

// The scene, made once: a bundle with the texture and the emitter's node file, the
// manager without the facade's timer (the benchmarks tick it), every effect playing
// and every emitter's pool out before the first measurement.
struct Scene {
    wren::test::TempDir bundle;
    kestrel::ref_ptr<kestrel::SceneManager> manager;
    kestrel::ref_ptr<kestrel::Node2D> emitters;
    bool ready = false;

    Scene() {
        if (!wren::test::HeadlessGL::context()) return;
        kestrel::Logger::instance()->setEnabled(false);
        std::srand(1);
        wren::FileUtilsLinux::setBundleRoot(bundle.path());
        wren::Director::getInstance()->setOpenGLView(bench::BenchView::create());
        const wren::test::Bytes white(4 * 4 * 4, 255);
        const wren::test::Bytes png = wren::test::makeRgbaPng(4, 4, white);
        bundle.write("fx/white.png", std::string(png.begin(), png.end()));
        bundle.write("fx/burst.x", emitterFile());
        bundle.write("scene/scene.cfg", "<Scene/>");

        manager = new kestrel::SceneManager();
        if (!manager->init("scene/scene.cfg")) return;
        static_cast<kestrel::WrenCamera*>(manager->getCamera())->setEye(0, 0, 30);
        kestrel::TextureMan::instance()->getTexture("fx/white.png");

        kestrel::EffectMan* effects = kestrel::EffectMan::instance();
        effects->setSceneManager(manager.get());
        pugi::xml_document doc;
        if (!doc.load_string(effectFile().c_str())) return;
        effects->load(doc.document_element());
        for (int i = 0; i < kEffects; ++i) {
            kestrel::Effect* effect = effects->newEffect(std::string(i < kPerEntry ? "a" : "b"));
            if (!effect) return;
            effect->setPosition({float(i % 25) - 12.0f, float(i / 25) - 10.0f});
        }

        emitters = manager->createNode2D("emitters", kestrel::Node2D::KIND_NODE);
        for (int i = 0; i < kEmitters; ++i) {
            kestrel::ref_ptr<kestrel::Node2D> node = manager->createNode2D("fx/burst.x");
            if (!node || node->getType() != kestrel::Node2D::KIND_PARTICLE) return;
            static_cast<kestrel::ParticleNode*>(node.get())->restart(1);
            emitters->addChild(node.get());
        }
        emitters->update(40);
        for (const kestrel::ref_ptr<kestrel::Node2D>& node : emitters->children()) {
            if (static_cast<const kestrel::ParticleNode*>(node.get())->liveParticles().size() != size_t(kParticles)) return;
        }
        ready = effects->activeCount() == size_t(kEffects);
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void BM_BillboardEffectsFightTick(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene (GL or files)");
        return;
    }
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    for (auto _ : state) effects->onTimer(50);
    state.counters["playing"] = double(effects->activeCount());
}
BENCHMARK(BM_BillboardEffectsFightTick)->Unit(benchmark::kMicrosecond);

void BM_EmittersSceneTick(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene (GL or files)");
        return;
    }
    for (auto _ : state) s.emitters->update(40);
    size_t live = 0;
    for (const kestrel::ref_ptr<kestrel::Node2D>& node : s.emitters->children()) {
        live += static_cast<const kestrel::ParticleNode*>(node.get())->liveParticles().size();
    }
    state.counters["particles"] = double(live);
}
BENCHMARK(BM_EmittersSceneTick)->Unit(benchmark::kMicrosecond);

// The billboards' scene tick (corners and batch) and the frame that draws them.
void BM_BillboardSetFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene (GL or files)");
        return;
    }
    kestrel::WrenRender* render = s.manager->mainRender();
    for (auto _ : state) {
        kestrel::EffectMan::instance()->onTimer(50);
        s.manager->onTimer(40);
        glClear(GL_COLOR_BUFFER_BIT);
        render->flush();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["billboards"] = double(kestrel::EffectMan::instance()->billboardSets()[0]->activeBillboards().size());
    state.counters["draw_calls"] = double(render->drawCalls());
}
BENCHMARK(BM_BillboardSetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
