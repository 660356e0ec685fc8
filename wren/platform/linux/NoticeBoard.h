#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wren::platform {

// Named notices between platform objects that do not know each other: the audio
// engine's "context lost" and "loading finished" notices, the audio session's
// interruptions, controller connections. An observer is any address; it receives
// the notices of a name, with the object the poster attached, on the posting thread.
class NoticeBoard {
public:
    using Handler = std::function<void(void* object)>;

    static NoticeBoard* getInstance();

    void observe(const std::string& name, const void* observer, Handler handler);
    // Every registration of `observer`, or those under one name. A handler removed
    // during a post is not called afterwards, even by that post.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    // Calls the handlers of `name` in the order they were added. Handlers may post,
    // observe and remove.
    void post(const std::string& name, void* object = nullptr);

    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        std::string name;
        const void* observer;
        std::shared_ptr<Handler> handler;
        // Cleared on removal, so that a post already under way skips it.
        std::shared_ptr<bool> live;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace wren::platform
