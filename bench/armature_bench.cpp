// Skeletal animation per frame: 50 armatures of 30 bones, each showing an image,
// playing a looping movement, updated and visited (the drawing commands queued) as the
// director would each frame; with a target of 2 ms of CPU, an eighth of a 60 Hz frame.
// And decoding one 30-bone, 10-movement armature file from JSON and from its binary
// twin in the same run: the binary form should be no slower.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "tests/support/ArmatureFiles.h"
#include "bench/BenchView.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/base/Director.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace {

using namespace wren;

constexpr int kArmatures = 50;
constexpr int kBones = 30;
constexpr int kMovements = 10;
constexpr int kKeyFrames = 10;

void BM_ArmaturesUpdateAndVisit(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    const bool draw = state.range(0) != 0;
    AutoreleasePool pool("armature bench");
    Director* director = bench::directorOnHeadlessView();

    test::TempDir dir;
    FileUtilsLinux::setBundleRoot(dir.path());
    FileUtils::destroyInstance();
    test::writeHeroSheet(dir.path());
    dir.write("gen.ejson", test::generatedArmatureJson(kBones, kMovements, kKeyFrames));
    wrenkit::ArmatureDataManager::getInstance()->addArmatureFileInfo("gen.ejson");

    Node* root = Node::create();
    root->retain();
    std::vector<wrenkit::Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        wrenkit::Armature* armature = wrenkit::Armature::create("gen");
        if (!armature) {
            state.SkipWithError("the generated armature does not load");
            return;
        }
        armature->setPosition(static_cast<float>(60 + i % 10 * 100), static_cast<float>(80 + i / 10 * 110));
        armature->getAnimation()->play("m0");
        // Each a little further into the movement, as in a crowd.
        for (int f = 0; f < i % 7; ++f) armature->update(1.0f / 60.0f);
        root->addChild(armature);
        armatures.push_back(armature);
    }
    pool.clear();

    Renderer* renderer = director->getRenderer();
    for (auto _ : state) {
        for (wrenkit::Armature* armature : armatures) armature->update(1.0f / 60.0f);
        root->visit(renderer, Mat4::IDENTITY, 0);
        if (draw) {
            glClear(GL_COLOR_BUFFER_BIT);
            renderer->render();
            glFinish();
        } else {
            renderer->clean();
        }
    }
    state.SetItemsProcessed(state.iterations() * kArmatures * kBones);

    root->release();
    wrenkit::ArmatureDataManager::destroyInstance();
    SpriteFrameCache::destroyInstance();
    director->requestPurge();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    FileUtils::destroyInstance();
    FileUtilsLinux::setBundleRoot("");
}
BENCHMARK(BM_ArmaturesUpdateAndVisit)->ArgName("render")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The decoders alone, on one file held in memory; registration with the manager (each
// pass replacing the last one's records) is part of both.
void BM_ArmatureDecode(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    const std::string json = test::generatedArmatureJson(kBones, kMovements, kKeyFrames);
    const std::string bytes = binary ? test::armatureBinary(json) : json;
    for (auto _ : state) {
        wrenkit::DataInfo info;
        info.filename = "gen";
        const bool decoded =
            binary ? wrenkit::DataReaderHelper::decodeBinaryFile(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                                  bytes.size(), &info)
                   : wrenkit::DataReaderHelper::decodeJsonFile(bytes.data(), bytes.size(), &info);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    wrenkit::ArmatureDataManager::destroyInstance();
}
BENCHMARK(BM_ArmatureDecode)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
