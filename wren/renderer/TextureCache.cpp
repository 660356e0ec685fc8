/*
 * Maps string keys to textures and fills that map in two ways. A synchronous load decodes and
 * uploads within the call. An asynchronous one goes through requestQueue_ to the loader thread,
 * comes back through imageInfoQueue_, and is uploaded, cached and answered by a scheduled step.
 * There is one loader and both queues are first in, first out, so queued requests are answered in
 * the order they were made. The map owns one reference to each texture it holds.
 */
#include "wren/renderer/TextureCache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/Image.h"
#include "wren/renderer/Texture2D.h"

namespace wren {

namespace {

std::string fullPathOf(const std::string& path) {
    FileUtils* fileUtils = FileUtils::getInstance();
    return fileUtils ? fileUtils->fullPathForFilename(path) : path;
}

}  // namespace

TextureCache::TextureCache() { textures_.max_load_factor(1.0f); }

TextureCache::~TextureCache() {
    // Released without waitForQuit: the loader must not outlive its queues.
    waitForQuit();
    if (scheduler_) {
        scheduler_->unschedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this);
        safeRelease(scheduler_);
    }
    // The loader has been joined, so both queues are emptied without locks. Requests still waiting
    // are deleted without running their callbacks.
    for (AsyncStruct* request : requestQueue_) delete request;
    for (ImageInfo* info : imageInfoQueue_) {
        safeRelease(info->image);
        delete info->asyncStruct;
        delete info;
    }
    for (auto& entry : textures_) entry.second->release();
}

std::string TextureCache::getDescription() const {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    return formatString("<TextureCache | Number of textures = %d>", int(textures_.size()));
}

// The pointer is borrowed, with no reference added. The loader may compare it with null but must
// not use it, since the GL thread can release the texture once the lock is dropped.
Texture2D* TextureCache::findTexture(const std::string& key) const {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

// emplace keeps an entry that already exists, which would leave the reference passed in without an
// owner, so each caller checks findTexture first.
void TextureCache::storeTexture(const std::string& key, Texture2D* texture) {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    textures_.emplace(key, texture);
}

// ---- synchronous loads -----------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (Texture2D* cached = findTexture(path)) return cached;

    auto* image = new Image();
    if (!image->initWithImageFile(path)) {
        image->release();
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (texture->initWithImage(image)) {
        // The cache keeps the creation reference.
        storeTexture(path, texture);
    } else {
        // A texture without a GL name draws nothing; neither keep nor leak it.
        texture->release();
        texture = nullptr;
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (Texture2D* cached = findTexture(key)) return cached;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    storeTexture(key, texture);
    // The cache has the creation reference. This second one, given back by autorelease, keeps the
    // count above 1 for now, so a removeUnusedTextures soon after does not drop the texture.
    texture->retain();
    texture->autorelease();
    return texture;
}

// ---- asynchronous loads ----------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
    const std::string fullPath = fullPathOf(path);
    if (Texture2D* cached = findTexture(fullPath)) {
        if (callback) callback(cached);
        return;
    }

    // Starts the loader on the first uncached request, and again after a waitForQuit. needQuit_ is
    // cleared first, or a restarted loader would leave as soon as its queue was empty.
    if (!loadingThread_) {
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            needQuit_ = false;
        }
        loadingThread_ = new std::thread(&TextureCache::loadImage, this);
    }

    if (asyncRefCount_ == 0) {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        assignRetained(scheduler_, scheduler);
        scheduler_->schedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++asyncRefCount_;

    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requestQueue_.push_back(new AsyncStruct{fullPath, callback});
    }
    sleepCondition_.notify_one();
}

// Runs on the loader thread. Requests queued before a quit are still worked off. Each request
// yields one ImageInfo even when nothing is decoded, because the pending count falls by one per
// ImageInfo.
void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(requestMutex_);
            sleepCondition_.wait(lock, [this] { return !requestQueue_.empty() || needQuit_; });
            if (requestQueue_.empty()) break;  // quit, with nothing left to do
            request = requestQueue_.front();
            requestQueue_.pop_front();
        }

        // The waiting images first, then the map: the GL thread caches a texture
        // before it takes its image off the queue, so one of the two looks sees
        // an earlier load of the same path.
        bool alreadyLoading = false;
        {
            std::lock_guard<std::mutex> lock(imageInfoMutex_);
            alreadyLoading = std::any_of(imageInfoQueue_.begin(), imageInfoQueue_.end(),
                                         [request](const ImageInfo* info) {
                                             return info->asyncStruct->filename == request->filename;
                                         });
        }
        Image* image = nullptr;
        // With two quick requests for a.png, the first comes back with an image and the second
        // with null; the step for the second then finds the texture that the first one cached.
        if (!alreadyLoading && !findTexture(request->filename)) {
            image = new Image();
            if (!image->initWithImageFileThreadSafe(request->filename)) {
                // Still answered (with null), so that the pending count falls.
                image->release();
                image = nullptr;
            }
        }

        auto* info = new ImageInfo{request, image};
        std::lock_guard<std::mutex> lock(imageInfoMutex_);
        imageInfoQueue_.push_back(info);
    }
}

// Handles at most one entry per call. The front entry can be read after the lock is dropped,
// because while the loader runs this method alone removes entries.
void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    ImageInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(imageInfoMutex_);
        if (imageInfoQueue_.empty()) return;
        // Left on the queue until its texture is cached; see loadImage.
        info = imageInfoQueue_.front();
    }
    AsyncStruct* request = info->asyncStruct;

    Texture2D* texture = nullptr;
    if (info->image) {
        auto* created = new Texture2D();
        if (created->initWithImage(info->image)) {
            texture = created;
            Texture2D* existing = findTexture(request->filename);
            if (!existing) {
                storeTexture(request->filename, texture);
                texture->retain();
            }
            texture->autorelease();
        } else {
            // No nameless texture in the cache; the requester hears null.
            created->release();
        }
    } else {
        texture = findTexture(request->filename);
    }

    // The callback is moved out under the lock that guards it and run after the lock is dropped:
    // it may call unbindImageAsync, which takes the same non-recursive mutex.
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(imageInfoMutex_);
        imageInfoQueue_.pop_front();
        callback = std::move(request->callback);
    }
    if (callback) callback(texture);

    safeRelease(info->image);
    delete request;
    delete info;

    // Counted down after the callback. If the callback of the last pending request asks for
    // another load, the count goes 1, 2, 1, so the step stays scheduled and serves it.
    if (--asyncRefCount_ == 0 && scheduler_) {
        scheduler_->unschedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this);
        safeRelease(scheduler_);
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    std::lock_guard<std::mutex> lock(imageInfoMutex_);
    if (imageInfoQueue_.empty()) return;
    const std::string fullPath = fullPathOf(path);
    for (ImageInfo* info : imageInfoQueue_) {
        if (info->asyncStruct->filename == fullPath) {
            info->asyncStruct->callback = nullptr;
            break;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(imageInfoMutex_);
    for (ImageInfo* info : imageInfoQueue_) info->asyncStruct->callback = nullptr;
}

// ---- lookup and removal ----------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // Synchronous loads are keyed by the path as passed, asynchronous ones by the full path, so
    // both forms are tried.
    if (Texture2D* texture = findTexture(key)) return texture;
    return findTexture(fullPathOf(key));
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::string found = key;
    if (!findTexture(found)) {
        found = fullPathOf(key);
        if (!findTexture(found)) return;
    }
    Texture2D* texture = nullptr;
    {
        std::lock_guard<std::mutex> lock(texturesMutex_);
        auto it = textures_.find(found);
        if (it == textures_.end()) return;
        texture = it->second;
        textures_.erase(it);
    }
    texture->release();
}

void TextureCache::removeUnusedTextures() {
    std::vector<Texture2D*> unused;
    {
        std::lock_guard<std::mutex> lock(texturesMutex_);
        for (auto it = textures_.begin(); it != textures_.end();) {
            // A count of 1 is the cache's own reference. The releases wait until the lock is
            // dropped, so destroying textures does not hold up the loader's lookups.
            if (it->second->getReferenceCount() == 1) {
                unused.push_back(it->second);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Texture2D* texture : unused) texture->release();
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        needQuit_ = true;
    }
    sleepCondition_.notify_one();
    if (loadingThread_) {
        // Returns once the loader has drained requestQueue_. Decoded images stay in
        // imageInfoQueue_ for later steps or the destructor.
        loadingThread_->join();
        delete loadingThread_;
        loadingThread_ = nullptr;
    }
}

}  // namespace wren
