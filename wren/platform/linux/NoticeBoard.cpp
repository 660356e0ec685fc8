/*
 * Keeps handlers registered under names and runs the matching ones on each post. A post copies the
 * shared handler and live flag of every match under the mutex, then calls the handlers with the
 * mutex released, because a handler that posts, observes or removes would otherwise deadlock on
 * the non-recursive lock. Removal clears the flag as it erases the entry, which is how a post that
 * already holds its copies learns of it.
 */
#include "wren/platform/linux/NoticeBoard.h"

#include <algorithm>

namespace wren::platform {

NoticeBoard* NoticeBoard::getInstance() {
    // Lives as long as the process: observers may still post while static objects go.
    static NoticeBoard* board = new NoticeBoard();
    return board;
}

void NoticeBoard::observe(const std::string& name, const void* observer, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{name, observer, std::make_shared<Handler>(std::move(handler)),
                             std::make_shared<bool>(true)});
}

void NoticeBoard::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [observer](const Entry& e) {
        if (e.observer != observer) return false;
        *e.live = false;
        return true;
    });
}

void NoticeBoard::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [observer, &name](const Entry& e) {
        if (e.observer != observer || e.name != name) return false;
        *e.live = false;
        return true;
    });
}

void NoticeBoard::post(const std::string& name, void* object) {
    std::vector<std::pair<std::shared_ptr<Handler>, std::shared_ptr<bool>>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_) {
            // Sharing the handler keeps the function alive while it runs, even if it removes its
            // own registration. An entry added during this post is not in the list and first hears
            // the next one.
            if (e.name == name) due.emplace_back(e.handler, e.live);
        }
    }
    for (const auto& [handler, live] : due) {
        bool stillLive = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stillLive = *live;
        }
        if (stillLive) (*handler)(object);
    }
}

size_t NoticeBoard::observerCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&name](const Entry& e) { return e.name == name; }));
}

}  // namespace wren::platform
