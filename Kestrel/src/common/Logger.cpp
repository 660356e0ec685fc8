/*
 * Writes tagged log lines to standard error through one shared logger, made on first use and made
 * again if it is used after destroyInstance. The printf-style methods format a message, wrap it
 * into one line and print it, while log takes a ready message. A mutex guards the pointer and its
 * creation; the on and off switches are atomics that can be read without it.
 */
#include "Kestrel/src/common/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kestrel {
namespace {

// Workers log while the main thread may be tearing the logger down at shutdown,
// so the pointer itself is guarded; the lines are formatted outside the lock.
std::mutex s_instanceMutex;
Logger* s_logger = nullptr;
std::atomic<bool> s_enabledByDefault{true};

std::string formatMessage(const char* format, va_list args) {
    char buffer[Logger::kMessageBytes];
    // Longer text is cut to 4095 characters plus the terminator; a negative result is a formatting
    // failure and gives an empty message.
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (written < 0) return std::string();
    return std::string(buffer);
}

std::string makeLine(const char* tag, const char* separator, const char* word, const char* sepAfter,
                     const std::string& message) {
    std::string line = tag ? tag : "";
    line += separator;
    line += word;
    line += sepAfter;
    line += message;
    line += '\n';
    return line;
}

}  // namespace

// Runs while instance() holds the mutex, so nothing called here may ask for the logger: std::mutex
// cannot be locked twice by one thread.
Logger::Logger() : enabled_(s_enabledByDefault.load(std::memory_order_relaxed)), debug_(debugAskedFor()) {}

void Logger::setEnabledByDefault(bool enabled) {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Default and live logger change under the same lock that creation takes, so a logger being
    // made cannot miss the setting.
    s_enabledByDefault.store(enabled, std::memory_order_relaxed);
    if (s_logger) s_logger->setEnabled(enabled);
}

Logger* Logger::instance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_logger) s_logger = new Logger();
    return s_logger;
}

void Logger::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_logger;
    s_logger = nullptr;
}

const char* Logger::levelWord(int level) {
    switch (level) {
        case LOG_LEVEL_INFO: return "info";
        case LOG_LEVEL_WARNING: return "warn";
        case LOG_LEVEL_ERROR: return "error";
        case LOG_LEVEL_DEBUG: return "debug";
        default: return "unknown";
    }
}

void Logger::print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Logger::info(const char* tag, const char* format, ...) {
    if (!isEnabled()) return;
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    print(makeLine(tag, "    ", "info", "  ", message));
}

void Logger::warn(const char* tag, const char* format, ...) {
    if (!isEnabled()) return;
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    print(makeLine(tag, "    ", "warn", "  ", message));
}

void Logger::error(const char* tag, const char* format, ...) {
    if (!isEnabled()) return;
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    print(makeLine(tag, "    ", "error", "  ", message));
}

void Logger::debug(const char* tag, const char* format, ...) {
    if (!isEnabled() || !isDebugEnabled()) return;
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    print(makeLine(tag, "    ", "debug", "  ", message));
}

bool Logger::debugAskedFor() {
    const char* asked = std::getenv("SKYFORT_DEBUG");
    // Unset, empty and exactly "0" mean no; "00" or "false" mean yes.
    return asked && *asked && std::string(asked) != "0";
}

void Logger::log(const char* tag, const char* message, int level) {
    // Checks only the enabled switch, so a debug-level line prints even with debug lines off. The
    // message skips formatMessage and is not cut at kMessageBytes.
    if (!isEnabled()) return;
    print(makeLine(tag, "    ", levelWord(level), "   ", message ? message : ""));
}

}  // namespace kestrel
