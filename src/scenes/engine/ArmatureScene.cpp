/*
 * Shows one armature playing its idle animation. In fixed-step mode the scene takes over its
 * updates and moves it by kStepSeconds each frame, whatever time really passed; otherwise the
 * armature runs on its own.
 */
#include "src/scenes/engine/ArmatureScene.h"

#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/ArmatureDataManager.h"

ArmatureScene* ArmatureScene::create(bool fixedStep) {
    auto* scene = new ArmatureScene();
    if (!scene->initWithStep(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ArmatureScene::initWithStep(bool fixedStep) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    wrenkit::ArmatureDataManager::getInstance()->addArmatureFileInfo(kFile);
    armature_ = wrenkit::Armature::create(kArmature);
    if (!armature_) return false;
    // This reference, besides the one the scene's child list holds, is given back in the
    // destructor.
    armature_->retain();
    armature_->setPosition(kX, kY);
    armature_->setScale(kScale);
    addChild(armature_);
    armature_->getAnimation()->play("idle");
    if (fixedStep_) scheduleUpdate();
    return true;
}

ArmatureScene::~ArmatureScene() {
    wren::safeRelease(armature_);
    // The sheet's frames go with the program's run; the next run loads the file anew.
    wrenkit::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kFile);
}

void ArmatureScene::onEnter() {
    Scene::onEnter();
    // Comes after Scene::onEnter(), so that an update scheduled while entering is removed too;
    // otherwise the armature would advance twice a frame.
    if (fixedStep_) armature_->unscheduleUpdate();
}

void ArmatureScene::update(float) {
    if (fixedStep_) armature_->update(kStepSeconds);
}
