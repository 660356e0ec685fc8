#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "wren/base/Ref.h"

namespace kestrel {

class ISceneManager;
class MutiLanguageSet;
class TaskMan;
class TimeSystem;

constexpr int32_t EVT_WAIT_FOREVER = -1;
constexpr uint32_t EVT_USER = 1;
constexpr uint32_t EVT_SYSTEM = 2;
constexpr uint32_t EVT_FORCE_32BITS = 2147483647;
constexpr int32_t SYS_EVT_MEMORY_WARN = 1;

struct EventUser {
    int32_t m_u0;  // the event code (the game's USER_EVT_ codes)
    int32_t m_u1;
    int32_t m_u2;
    int32_t m_u3;
};

struct EventSystem {
    int32_t m_type;  // SYS_EVT_MEMORY_WARN
    int32_t m_data;
};

// A queued event, copied whole into the queue.
struct XEvent {
    uint32_t m_type = 0;  // EVT_USER or EVT_SYSTEM
    union EventData {
        EventUser m_user;
        EventSystem m_system;
    } m_data{};
};

// Receives the queued events. The facade never owns a listener; one that goes away
// is taken out of the facade's list, and the facade reads nothing of a listener once
// it is taken out: a listener may close (and free) another, or itself, while an event
// is dispatched.
class KestrelPrivate;

class UserEventListener {
public:
    // True consumes the event: later listeners do not see it.
    virtual bool onUserEvent(XEvent* event) = 0;

    // A disabled listener is skipped and the event offered to the next one.
    void setUserEventEnabled(bool enabled) { userEventEnabled_ = enabled; }
    bool isUserEventEnabled() const { return userEventEnabled_; }
    bool isUserEventRemoved() const { return userEventRemoved_; }

protected:
    UserEventListener() = default;
    ~UserEventListener();
    UserEventListener(const UserEventListener&) = delete;
    UserEventListener& operator=(const UserEventListener&) = delete;

private:
    friend class Kestrel;
    friend class KestrelPrivate;

    bool userEventRemoved_ = false;
    bool userEventEnabled_ = true;
    // The facade that lists it (none once taken out), and its place in the facade's
    // list: valid while the list has not been compacted since (its listing then was
    // `userEventListing_`).
    KestrelPrivate* userEventList_ = nullptr;
    size_t userEventSlot_ = 0;
    uint64_t userEventListing_ = 0;
};

// A fixed ring of 256 slots, of which at most 255 hold waiting events.
class EventQueue {
public:
    static constexpr int32_t kSlots = 256;
    static constexpr int32_t kMask = kSlots - 1;

    void reset() { write_ = read_ = 0; }
    // False (logged) when full; the event is dropped.
    bool push(const XEvent& event);
    // The oldest event, or null when empty. The slot stays valid until the ring
    // comes round to it again.
    XEvent* pop();
    bool empty() const { return read_ == write_; }
    int32_t size() const { return (write_ - read_) & kMask; }

private:
    int32_t write_ = 0;
    int32_t read_ = 0;
    XEvent slots_[kSlots];
};

// The long-lived parts of the layer, made once from the configuration file.
class KestrelPrivate : public virtual wren::Ref {
public:
    KestrelPrivate();
    ~KestrelPrivate() override;

    // Reads the configuration, sets up the director's view and frame rate, starts
    // the clock and schedules the per-frame update. False (nothing scheduled) when
    // the configuration cannot be read.
    bool create(const std::string& configPath);
    void destroy();

    void addUserEventListener(UserEventListener* listener);
    // One dispatch round; always true.
    bool eventHandle();
    // The per-frame callback: due timers, then the queued events.
    void update(float dt);

    EventQueue& eventQueue() { return events_; }
    ISceneManager* sceneManager() const { return sceneManager_.get(); }
    TimeSystem* timeSystem() const { return timeSystem_.get(); }
    MutiLanguageSet* languageSet() const { return languageSet_.get(); }
    TaskMan* taskMan() const { return taskMan_.get(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Takes the listener's place in the list: it is not called from now on.
    void dropUserEventListener(UserEventListener* listener);

private:
    // The listener's place in the list, or null when it has none.
    UserEventListener** slotOf(UserEventListener* listener);

    EventQueue events_;
    // A listener taken out leaves a null place until the next round compacts the list.
    std::vector<UserEventListener*> listeners_;
    // The list's current listing: new at each compaction, and never another facade's.
    uint64_t listing_;
    int dispatching_ = 0;
    ref_ptr<ISceneManager> sceneManager_;
    ref_ptr<TimeSystem> timeSystem_;
    ref_ptr<MutiLanguageSet> languageSet_;
    ref_ptr<TaskMan> taskMan_;
    bool scheduled_ = false;
};

// The static entry of the engine layer.
class Kestrel {
public:
    // Makes the one facade from the configuration file ("datafiles/xapp.cfg").
    // False when the file cannot be read, or when a facade exists already.
    static bool create(const std::string& configPath);
    static void destroy();
    static bool isCreated();

    static ISceneManager* sceneMgr();
    static TimeSystem* timeSystem();
    static TaskMan* taskMan();
    static MutiLanguageSet* languageSet();

    static bool setLanguage(const std::string& name);
    static bool hasLanguage(const std::string& name);
    // The text, or an empty text for an unknown key.
    static const std::string& text(uint32_t id);
    static const std::string& text(const HashString& key);

    // False when the queue is full (or there is no facade). Main thread only.
    static bool insertEvent(const XEvent& event);
    // The platform's low-memory warning, as a system event in the queue.
    static bool postMemoryWarning();
    static void addUserEventListener(UserEventListener* listener);
    // The listener gets no further event and leaves the list at the next round.
    static void removeUserEventListener(UserEventListener* listener);

    static KestrelPrivate* privateInstance();

    // Device services (defined with the network facade).
    // Hands an http or https URL to the system; anything else is refused (logged).
    static void openUrl(const char* url);
    // Empty where the device offers none.
    static std::string getAdvertisingIndentifier();
    // The Wi-Fi hardware address in lower case; "02:00:00:00:00:00" when unreadable.
    static std::string getMacAddress();
    // The busy spinner over the game view.
    static void showActivityIndicator(bool show);
};

}  // namespace kestrel
