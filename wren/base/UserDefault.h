#pragma once

#include <string>

namespace wren {

// The engine's small persistent store of strings. Values live in the user
// defaults, kept as a property list in the writable folder (kStoreFileName). Keys
// of the older store, "UserDefault.xml" in the caches folder, move over the first
// time they are read and leave that file whenever they are written.
//
// Main thread only.
class UserDefault {
public:
    static constexpr const char* kStoreFileName = "UserDefaults.plist";
    static constexpr const char* kLegacyFileName = "UserDefault.xml";

    // The first call fixes where the legacy file is looked for (for the process).
    static UserDefault* getInstance();
    // Writes pending values through and lets go of the in-memory copy: the next
    // instance reads the store afresh.
    static void destroyInstance();

    std::string getStringForKey(const std::string& key);
    // `defaultValue` when nothing is stored under the key.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    // Kept in memory until flush (or destroyInstance).
    void setStringForKey(const std::string& key, const std::string& value);
    // Writes the values through to storage now.
    void flush();

private:
    UserDefault() = default;
    ~UserDefault() = default;
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    static UserDefault* s_sharedUserDefault;
};

}  // namespace wren
