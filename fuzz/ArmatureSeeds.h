#pragma once

// What the armature readers' fuzz targets share: the input becomes an armature file in
// a scratch bundle, which is loaded, and every armature it defines is built and its
// movements played for a few frames and drawn, so that the records a damaged file
// yields are used as the game would use them.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzGL.h"
#include "fuzz/LayoutSeeds.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/base/Ref.h"
#include "wren/platform/FileUtils.h"

namespace skyfort::fuzz {

inline void exerciseArmatureFile(const char* fileName, const uint8_t* data, size_t size) {
    headlessDirector();
    const std::string& file = scratchLayoutFile(fileName);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    wren::FileUtils::getInstance()->purgeCachedEntries();
    wrenkit::ArmatureDataManager* manager = wrenkit::ArmatureDataManager::getInstance();
    manager->addArmatureFileInfo(file);

    std::vector<std::string> names;
    for (const auto& entry : manager->getArmatureDatas().entries()) names.push_back(entry.first);
    for (const std::string& name : names) {
        wrenkit::Armature* armature = wrenkit::Armature::create(name);
        if (!armature) continue;
        wrenkit::ArmatureAnimation* animation = armature->getAnimation();
        const int movements = static_cast<int>(animation->getMovementCount());
        for (int m = 0; m < movements && m < 4; ++m) {
            animation->playWithIndex(m);
            for (int frame = 0; frame < 6; ++frame) armature->update(7.0f / 60.0f);
            animation->gotoAndPlay(1);
            armature->update(1.0f / 60.0f);
            armature->getBoundingBox();
        }
        if (drawOnce(armature) != 0) __builtin_trap();
    }
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    wrenkit::ArmatureDataManager::destroyInstance();
}

}  // namespace skyfort::fuzz
