#include "src/fight/VideoMgr.h"

VideoMgr& VideoMgr::instance() {
    static VideoMgr manager;
    return manager;
}

void VideoMgr::scanVideos(const std::string& folder) {
    if (scanned_.size() >= 16) scanned_.erase(scanned_.begin());
    scanned_.push_back(folder);
}
