#pragma once

#include <atomic>
#include <string>

namespace kestrel {

// Tagged log lines at the levels info, warn and error, written to standard error
// one whole line per call, so lines from the main thread and the workers never
// interleave mid-line; debug lines (what only whoever works on the program reads) only
// when asked for: SKYFORT_DEBUG=1 in the environment, or setDebugEnabled. One per
// process; the facade destroys it at shutdown and a later use makes a fresh one, enabled
// as the process's default says (on, unless the program turned it off).
class Logger {
public:
    enum Level : int {
        LOG_LEVEL_INFO = 0,
        LOG_LEVEL_WARNING = 1,
        LOG_LEVEL_ERROR = 2,
        LOG_LEVEL_DEBUG = 3,
    };

    // Messages are formatted into a buffer of this many bytes; longer ones are cut.
    static constexpr size_t kMessageBytes = 4096;

    static Logger* instance();
    static void destroyInstance();

    virtual ~Logger() = default;

    void info(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void warn(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void error(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // "%s    debug  %s", only while debug lines are on (and the logger enabled).
    void debug(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The scripts' entry: the message is printed as it is, never used as a format.
    void log(const char* tag, const char* message, int level);

    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setDebugEnabled(bool enabled) { debug_.store(enabled, std::memory_order_relaxed); }
    bool isDebugEnabled() const { return debug_.load(std::memory_order_relaxed); }
    // Whether loggers of this process start enabled, this one and those made after it;
    // the program ships quiet, while tests read the log.
    static void setEnabledByDefault(bool enabled);
    // Whether the environment asks for debug lines: SKYFORT_DEBUG set and not "0".
    static bool debugAskedFor();

    // The word printed for a level; "unknown" outside 0 to 3.
    static const char* levelWord(int level);

private:
    Logger();
    void print(const std::string& line);

    std::atomic<bool> enabled_;
    std::atomic<bool> debug_;
};

}  // namespace kestrel
