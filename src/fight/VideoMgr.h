#pragma once

#include <string>
#include <vector>

// The store of recorded battles. For now it records the folders it is asked to scan.
class VideoMgr {
public:
    static VideoMgr& instance();

    // Lists the stored battle videos of the folder.
    void scanVideos(const std::string& folder);
    const std::vector<std::string>& scannedFolders() const { return scanned_; }
    void clear() { scanned_.clear(); }

private:
    VideoMgr() = default;

    std::vector<std::string> scanned_;
};
