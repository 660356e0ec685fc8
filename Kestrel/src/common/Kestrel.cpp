/*
 * Runs the engine layer behind one process-wide facade. The static Kestrel functions forward to
 * that facade, whose accessors answer with null, false or an empty text while there is none. Once
 * create has scheduled it, the facade is called every frame: timers run first, then queued events
 * go to the listeners in list order until one consumes them. A listener taken out leaves a null
 * place that a later round compacts, and listing numbers tell whether a remembered place still
 * holds.
 */
#include "Kestrel/src/common/Kestrel.h"

#include <algorithm>
#include <cstdlib>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/net/Network.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/os/Accreditation.h"
#include "Kestrel/src/os/TaskMan.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/GLView.h"

namespace kestrel {
namespace {

constexpr const char* kLayerTag = "kestrel";
constexpr const char* kViewName = "RealmsOfAshenVale";
constexpr long kDefaultFps = 60;
// A cancelled transfer notices within about a second; the exit waits a little longer.
constexpr std::chrono::milliseconds kTransfersShutdownWait{3000};

KestrelPrivate* s_instance = nullptr;

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// ---- EventQueue ----------------------------------------------------------------

bool EventQueue::push(const XEvent& event) {
    // One slot stays empty, so equal indices can only mean an empty ring. With read_ at 0 and
    // write_ at 255, (255 + 1) & 255 is 0, and the push is refused with 255 events waiting.
    if (((write_ + 1) & kMask) == read_) {
        Logger::instance()->warn("pemlor", "Full event queue, can't insert.");
        return false;
    }
    slots_[write_] = event;
    write_ = (write_ + 1) & kMask;
    return true;
}

XEvent* EventQueue::pop() {
    if (read_ == write_) return nullptr;
    XEvent* event = &slots_[read_];
    read_ = (read_ + 1) & kMask;
    return event;
}

namespace {

// Listings of every facade's list, counted process-wide: 0 is no listing's.
uint64_t newListing() {
    static uint64_t listings = 0;
    return ++listings;
}

}  // namespace

// ---- KestrelPrivate ------------------------------------------------------------

KestrelPrivate::KestrelPrivate()
    : listing_(newListing()),
      timeSystem_(new TimeSystem()),
      languageSet_(new MutiLanguageSet()),
      taskMan_(new TaskMan()) {
    sceneManager_ = new SceneManager();
}

KestrelPrivate::~KestrelPrivate() {
    // Listeners may outlive the facade; without this their destructors would call
    // dropUserEventListener on freed memory.
    for (UserEventListener* listener : listeners_) {
        if (listener) listener->userEventList_ = nullptr;
    }
}

bool KestrelPrivate::create(const std::string& configPath) {
    XmlFile config;
    if (!config.load(configPath)) {
        Logger::instance()->error(kLayerTag, "cannot read the configuration '%s'", configPath.c_str());
        return false;
    }
    const pugi::xml_node root = config.document().document_element();

    wren::Director* director = wren::Director::getInstance();
    wren::GLView* view = director->getOpenGLView();
    if (!view) view = wren::GLView::create(kViewName);
    if (view) {
        director->setOpenGLView(view);
    } else {
        Logger::instance()->error(kLayerTag, "no view to draw into");
    }

    long fps = kDefaultFps;
    if (pugi::xml_attribute attribute = root.attribute("fps")) fps = std::strtol(attribute.value(), nullptr, 10);
    // Text that does not start with a number parses as 0 and lands here too; the division below
    // needs a positive rate. A value such as "30fps" passes as 30.
    if (fps <= 0) {
        Logger::instance()->warn(kLayerTag, "fps %ld in '%s' is not a rate; using %ld", fps, configPath.c_str(),
                                 kDefaultFps);
        fps = kDefaultFps;
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / static_cast<double>(fps));

    // pugixml lets a missing element be asked for an attribute, and a missing attribute yields an
    // empty value, so setup carries on after the error with an empty folder.
    const pugi::xml_attribute folder = root.child("MutiLanuage").attribute("value");
    if (!folder) Logger::instance()->error(kLayerTag, "no language folder in '%s'", configPath.c_str());
    languageSet_->setFolder(folder.value());

    Network::instance()->init();

    timeSystem_->reset();
    timeSystem_->start();
    // Events posted while the setup above ran are discarded here.
    events_.reset();

    director->getScheduler()->scheduleUpdate(this, 0, false);
    scheduled_ = true;
    return true;
}

void KestrelPrivate::destroy() {
    if (scheduled_) {
        wren::Director::getInstance()->getScheduler()->unscheduleUpdate(static_cast<wren::Ref*>(this));
        scheduled_ = false;
    }
    if (sceneManager_) {
        sceneManager_->shutdown();
        sceneManager_ = nullptr;
    }
    // The texture worker finishes what is queued and is waited for before the task
    // manager goes.
    TextureMan* textures = TextureMan::instance();
    if (timeSystem_) timeSystem_->removeTimer(textures);
    textures->stopWorkQueue();
    Network::instance()->close();
    // Every worker ends before libcurl is cleaned up, so the exit stays clean.
    WRHTTPRequest::closeAll(kTransfersShutdownWait);
    if (timeSystem_) {
        timeSystem_->stop();
        timeSystem_ = nullptr;
    }
    // Deleting the manager does not wait for threads still running.
    taskMan_ = nullptr;
    languageSet_ = nullptr;
    Accreditation::shutdownAccreditations();
}

// A remembered index counts only under the listing it was given in. Say listing 4 holds A, B and C
// at 0, 1 and 2, and B is taken out: compaction starts listing 5 with C at 1. B still remembers
// place 1 of listing 4, so it gets null here instead of C's place.
UserEventListener** KestrelPrivate::slotOf(UserEventListener* listener) {
    if (listener->userEventListing_ != listing_ || listener->userEventSlot_ >= listeners_.size()) return nullptr;
    return &listeners_[listener->userEventSlot_];
}

void KestrelPrivate::addUserEventListener(UserEventListener* listener) {
    if (!listener) return;
    listener->userEventRemoved_ = false;
    if (UserEventListener** slot = slotOf(listener)) {
        // Listed already, or taken out since the last compaction: it keeps its place.
        if (*slot == listener) return;
        // Taking the old place back keeps the listener's order and avoids a second entry; in a
        // running round it can still be offered the current event.
        if (!*slot) {
            *slot = listener;
            listener->userEventList_ = this;
            return;
        }
    }
    listener->userEventList_ = this;
    listener->userEventSlot_ = listeners_.size();
    listener->userEventListing_ = listing_;
    listeners_.push_back(listener);
}

void KestrelPrivate::dropUserEventListener(UserEventListener* listener) {
    // Nulled, not erased, because a running round walks the list by index and an erase would shift
    // later listeners.
    if (UserEventListener** slot = slotOf(listener); slot && *slot == listener) *slot = nullptr;
    listener->userEventList_ = nullptr;
}

bool KestrelPrivate::eventHandle() {
    // Compaction waits until no round is running: a listener may call eventHandle itself, and
    // erasing places then would shift the indices of the outer loop and could carry it past the
    // end.
    if (dispatching_ == 0 && std::find(listeners_.begin(), listeners_.end(), nullptr) != listeners_.end()) {
        std::erase(listeners_, nullptr);
        listing_ = newListing();
        for (size_t i = 0; i < listeners_.size(); ++i) {
            listeners_[i]->userEventSlot_ = i;
            listeners_[i]->userEventListing_ = listing_;
        }
    }
    // Listeners added during this round wait for the next one.
    const size_t count = listeners_.size();
    // Counted rather than flagged, so that the end of a nested round does not make the list look
    // idle while the outer one still runs.
    ++dispatching_;
    // Drains the ring until it is empty, so events that listeners post are handled in this same
    // round.
    while (XEvent* slot = events_.pop()) {
        // A copy: listeners may post enough events to bring the ring round to this slot.
        XEvent event = *slot;
        // Each place is read again: a listener may take out any other, or go itself.
        for (size_t i = 0; i < count; ++i) {
            UserEventListener* listener = listeners_[i];
            if (!listener || !listener->userEventEnabled_) continue;
            if (listener->onUserEvent(&event)) break;
        }
    }
    --dispatching_;
    return true;
}

void KestrelPrivate::update(float) {
    // A timer or listener may destroy the facade; this frame finishes first.
    retain();
    // Timers go first, so an event posted by a timer callback reaches the listeners in the same
    // frame.
    if (timeSystem_) timeSystem_->update();
    eventHandle();
    // May free the facade, so nothing of it can be touched after this line.
    release();
}

// ---- Kestrel -------------------------------------------------------------------

bool Kestrel::create(const std::string& configPath) {
    if (s_instance) {
        Logger::instance()->error(kLayerTag, "the engine layer exists already");
        return false;
    }
    // The Ref's first reference is the facade's.
    s_instance = new KestrelPrivate();
    return s_instance->create(configPath);
}

void Kestrel::destroy() {
    if (s_instance) {
        KestrelPrivate* instance = s_instance;
        instance->destroy();
        TextureMan::instance()->clear();
        // Cleared only after the parts are shut down, so code they run can still reach the facade,
        // and before the release, so nothing finds it half destroyed.
        s_instance = nullptr;
        instance->release();
    }
    Logger::destroyInstance();
}

bool Kestrel::isCreated() { return s_instance != nullptr; }

KestrelPrivate* Kestrel::privateInstance() { return s_instance; }

ISceneManager* Kestrel::sceneMgr() { return s_instance ? s_instance->sceneManager() : nullptr; }

TimeSystem* Kestrel::timeSystem() { return s_instance ? s_instance->timeSystem() : nullptr; }

TaskMan* Kestrel::taskMan() { return s_instance ? s_instance->taskMan() : nullptr; }

MutiLanguageSet* Kestrel::languageSet() { return s_instance ? s_instance->languageSet() : nullptr; }

bool Kestrel::setLanguage(const std::string& name) {
    MutiLanguageSet* set = languageSet();
    return set && set->load(name);
}

bool Kestrel::hasLanguage(const std::string& name) {
    MutiLanguageSet* set = languageSet();
    return set && set->exists(name);
}

const std::string& Kestrel::text(uint32_t id) {
    MutiLanguageSet* set = languageSet();
    return set ? set->text(id) : emptyText();
}

const std::string& Kestrel::text(const HashString& key) {
    MutiLanguageSet* set = languageSet();
    return set ? set->text(key) : emptyText();
}

bool Kestrel::insertEvent(const XEvent& event) { return s_instance && s_instance->eventQueue().push(event); }

bool Kestrel::postMemoryWarning() {
    XEvent event;
    event.m_type = EVT_SYSTEM;
    event.m_data.m_system.m_type = SYS_EVT_MEMORY_WARN;
    event.m_data.m_system.m_data = 0;
    return insertEvent(event);
}

void Kestrel::addUserEventListener(UserEventListener* listener) {
    if (s_instance) s_instance->addUserEventListener(listener);
}

void Kestrel::removeUserEventListener(UserEventListener* listener) {
    if (!listener) return;
    listener->userEventRemoved_ = true;
    // Goes through the listener's own back pointer, not s_instance, so it reaches the facade that
    // lists it and does nothing on a second removal.
    if (KestrelPrivate* list = listener->userEventList_) list->dropUserEventListener(listener);
}

// Runs after the derived part is gone, so the place must be emptied before a dispatch could call
// onUserEvent on it.
UserEventListener::~UserEventListener() { Kestrel::removeUserEventListener(this); }

}  // namespace kestrel
