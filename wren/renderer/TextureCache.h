#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "wren/base/Ref.h"

namespace wren {

class Image;
class Scheduler;
class Texture2D;

// Keeps each loaded texture once under its key (a file path), so that every image
// is decoded and uploaded once. Images load synchronously on the GL thread, or
// asynchronously: a loader thread decodes files into images and the GL thread turns
// one decoded image per frame into a texture and answers the requester.
//
// Every public operation, the per-frame step and the callbacks belong to the GL
// thread. The director creates the cache and ends it (waitForQuit, then release).
class TextureCache : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    // One asynchronous request: the full path and whom to answer.
    struct AsyncStruct {
        std::string filename;
        Callback callback;
    };
    // A request on its way back from the loader, with its decoded image (null when
    // the texture was cached already, another decode of the path is waiting, or the
    // file could not be decoded).
    struct ImageInfo {
        AsyncStruct* asyncStruct = nullptr;
        Image* image = nullptr;
    };

    TextureCache();
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // Synchronous load, keyed by the path exactly as passed. Null for an empty path,
    // a file that cannot be decoded, or an image that cannot be uploaded.
    Texture2D* addImage(const std::string& path);
    // A texture from an already decoded image. Null when it cannot be uploaded.
    Texture2D* addImage(Image* image, const std::string& key);

    // Asynchronous load, keyed by the full path. The callback runs on the GL thread:
    // at once when the texture is cached, else in a later frame's step, with null
    // when the file cannot be decoded or uploaded.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Drops the callback of the first decoded image of the path still waiting for
    // upload; the texture is still made and cached.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    // The texture under the key as passed, else under its full path; null if none.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Drops every texture held by nobody but the cache.
    void removeUnusedTextures();

    // Ends the loader thread once its queue is empty and joins it; returns at once
    // when none was started.
    void waitForQuit();

    // Requests accepted and not yet answered.
    int32_t getAsyncPendingCount() const { return asyncRefCount_; }

private:
    void loadImage();
    void addImageAsyncCallBack(float dt);

    // The texture under exactly this key, or null.
    Texture2D* findTexture(const std::string& key) const;
    // Takes over the caller's reference.
    void storeTexture(const std::string& key, Texture2D* texture);

    std::thread* loadingThread_ = nullptr;
    std::deque<AsyncStruct*> requestQueue_;
    std::deque<ImageInfo*> imageInfoQueue_;
    // Guards requestQueue_ and needQuit_; the loader sleeps on sleepCondition_ with it,
    // so a request or quit arriving between its look at the queue and its wait is
    // not missed.
    std::mutex requestMutex_;
    // Guards imageInfoQueue_ and the callbacks of the requests in it. Never held
    // together with requestMutex_.
    std::mutex imageInfoMutex_;
    std::condition_variable sleepCondition_;
    bool needQuit_ = false;
    int32_t asyncRefCount_ = 0;

    // The loader thread reads the map to skip cached paths while the GL thread
    // changes it. Never held together with the two mutexes above.
    mutable std::mutex texturesMutex_;
    std::unordered_map<std::string, Texture2D*> textures_;

    // Retained while the per-frame step is scheduled on it.
    Scheduler* scheduler_ = nullptr;
};

}  // namespace wren
