/*
 * Loads the sound table into a map keyed by type, language, id and race, and plays or stops its
 * entries through a SoundOutput. Both play methods look an entry up with find and pass it to
 * playElement, which applies the hold and the player's switches. Until load has read a table there
 * is no output, and the calls only keep their settings; clear returns to that state.
 */
#include "src/world/sound/SoundController.h"

#include <cstring>
#include <tuple>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/app/AppGame.h"
#include "src/world/GameWorld.h"
#include "src/world/sound/SoundOutput.h"
#include "wren/platform/FileUtils.h"

namespace {

// The group "type" names, by type number.
constexpr const char* kTypeNames[] = {"user", "bgm", "fight", "dead", "trap", "scene", "warover", "freshman", "bigmap"};

// The position in kTypeNames is the type number, so the array has to keep the order of the Type
// enum and its kUntyped entries. A missing or unknown name gives kUntyped.
int32_t typeOf(const char* name) {
    if (!name) return SoundController::kUntyped;
    for (int32_t i = 0; i < SoundController::kUntyped; ++i) {
        if (std::strcmp(kTypeNames[i], name) == 0) return i;
    }
    return SoundController::kUntyped;
}

}  // namespace

bool SoundController::SoundId::operator<(const SoundId& other) const {
    // All four fields take part: two sounds differing only in a field left out here would count as
    // one key in the map.
    return std::tie(type, language, id, race) < std::tie(other.type, other.language, other.id, other.race);
}

SoundController* SoundController::instance() {
    static SoundController controller;
    return &controller;
}

void SoundController::load(const char* path) {
    kestrel::XmlFile file;
    if (!path || !file.load(path)) return;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    for (const pugi::xml_node& group : file.document().children()) {
        if (group.type() != pugi::node_element) continue;
        const int32_t type = typeOf(group.attribute("type").as_string(nullptr));
        const int32_t language = group.attribute("lan").as_int(-1);
        for (const pugi::xml_node& sound : group.children()) {
            if (sound.type() != pugi::node_element) continue;
            SoundElement element;
            element.key = {kestrel::HashString(sound.attribute("id").as_string()).id(), sound.attribute("race").as_int(0),
                           type, language};
            element.music = sound.attribute("music").as_bool(false);
            // The table arrives with the data files: its names stay among them.
            element.file = files->checkedDataFilePath(sound.attribute("file").as_string(), "sound table");
            // The first entry of a key wins: a later duplicate, in this table or in a second load
            // without a clear between, is dropped.
            sounds_.try_emplace(element.key, std::move(element));
        }
    }
    // An output already taken is kept, so one given to setOutput after a load is used only after
    // clear and another load.
    if (!output_) output_ = pendingOutput_ ? pendingOutput_ : SoundOutput::engine();
    musicVolume_ = kLoadedVolume;
    soundVolume_ = kLoadedVolume;
    output_->setBackgroundMusicVolume(kLoadedVolume);
    output_->setEffectsVolume(kLoadedVolume);
}

void SoundController::clear() {
    if (output_) {
        // Stops the sounds even while held, since the handles go with the entries and the output
        // is let go below.
        output_->stopAllEffects();
        output_->stopBackgroundMusic(false);
    }
    sounds_.clear();
    output_ = nullptr;
}

SoundController::SoundElement* SoundController::find(int32_t type, int32_t race, uint32_t id, int32_t language) {
    auto found = sounds_.find({id, race, type, language});
    // A sound without an entry for race 2, say, falls back to the entry for race 0; type and
    // language have no such fallback here.
    if (found == sounds_.end() && race != 0) found = sounds_.find({id, 0, type, language});
    return found == sounds_.end() ? nullptr : &found->second;
}

int32_t SoundController::appLanguage() { return AppGame::instance()->getAppLanguange(); }

void SoundController::playElement(SoundElement& element, bool loop) {
    if (!output_ || held_ || element.file.empty()) return;
    if (element.music) {
        if (musicOn_) output_->playBackgroundMusic(element.file.c_str(), loop);
    } else if (soundOn_) {
        // Only the latest handle is kept, so after two plays of the same effect stop reaches the
        // second one.
        element.handle = output_->playEffect(element.file.c_str(), loop);
    }
}

void SoundController::play(int32_t type, int32_t race, uint32_t id, bool loop) {
    if (SoundElement* element = find(type, race, id, -1)) playElement(*element, loop);
}

void SoundController::playBySystemLanguage(int32_t type, int32_t race, uint32_t id, bool loop) {
    if (SoundElement* element = find(type, race, id, appLanguage())) playElement(*element, loop);
}

void SoundController::stop(int32_t type, int32_t race, uint32_t id) {
    SoundElement* element = find(type, race, id, -1);
    // The caller doesn't say which play method started the sound, so the entry for any language is
    // tried first, then the application's.
    if (!element) element = find(type, race, id, appLanguage());
    if (!element || !output_ || held_) return;
    if (element->music) {
        output_->stopBackgroundMusic(false);
    } else {
        output_->stopEffect(element->handle);
    }
}

void SoundController::stopAll() {
    if (!output_ || held_) return;
    output_->stopAllEffects();
    output_->stopBackgroundMusic(false);
}

void SoundController::setPlayMusic(bool on) {
    // Set before the play call below, because playElement starts no music while the switch is off.
    musicOn_ = on;
    if (!output_) return;
    if (!on) {
        output_->pauseBackgroundMusic();
        return;
    }
    if (!output_->isBackgroundMusicPlaying()) {
        static const uint32_t home = kestrel::HashString("home").id();
        play(kBgm, GameWorld::instance().race(), home, true);
    }
    output_->resumeBackgroundMusic();
}

void SoundController::setPlayAudio(bool on) {
    soundOn_ = on;
    if (!output_) return;
    if (on) {
        output_->resumeAllEffects();
    } else {
        output_->stopAllEffects();
    }
}

void SoundController::setMusicVolume(float volume) {
    // Kept even without an output, but the next successful load sets it to kLoadedVolume again.
    musicVolume_ = volume;
    if (output_) output_->setBackgroundMusicVolume(volume);
}

void SoundController::setSoundVolume(float volume) {
    soundVolume_ = volume;
    if (output_) output_->setEffectsVolume(volume);
}
