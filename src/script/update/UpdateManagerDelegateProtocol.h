#pragma once

#include <cstdint>
#include <string>

// What the asset updater reports, on the main thread: the loading screen listens.
class UpdateManagerDelegateProtocol {
public:
    virtual void onUpdateStart() = 0;
    // An UpdateManager error code.
    virtual void onError(int32_t code) = 0;
    // The overall percentage of the running transfers, and the paths being fetched.
    virtual void onProgress(int32_t percentage, const std::string& text) = 0;
    // Once for each verified file, then once for the whole update.
    virtual void onSuccess() = 0;
    // The version file names a new build of the application: the text after
    // "download:" (a store link).
    virtual void onNewAppRequired(const std::string& link) = 0;
    virtual void onMaintenance(uint32_t start, uint32_t period) = 0;

protected:
    ~UpdateManagerDelegateProtocol() = default;
};
