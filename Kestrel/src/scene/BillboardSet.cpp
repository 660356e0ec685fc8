/*
 * Lends billboards from a pool and draws those on loan. mPool holds the references, while the free
 * and active lists hold plain pointers, and each billboard is in exactly one of the two lists.
 * Taking and releasing splice the list node across, which allocates nothing. The pool starts
 * empty, so setPoolSize has to come before the first takeBillboard.
 */
#include "Kestrel/src/scene/BillboardSet.h"

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/TextureMan.h"

namespace kestrel {

BillboardSet::~BillboardSet() {
    mActive.clear();
    mFree.clear();
    mPool.clear();
}

void BillboardSet::setPoolSize(int n) {
    if (n > kMaxBillboards) {
        Logger::instance()->warn("kestrel", "billboard set %s: %d billboards asked, %d made", getName().c_str(), n,
                                 kMaxBillboards);
        n = kMaxBillboards;
    }
    // Also ends the call for zero and negative sizes.
    if (mPoolSize >= n) return;
    mPool.reserve(size_t(n));
    while (mPoolSize < n) {
        ref_ptr<Billboard> billboard(new Billboard(this));
        mFree.push_back(billboard.get());
        // Splicing keeps list iterators valid, so this link, set once, serves in both lists.
        billboard->mLink = std::prev(mFree.end());
        mPool.push_back(billboard);
        ++mPoolSize;
    }
}

Billboard* BillboardSet::takeBillboard(const Vector2F& position, const ColorI& colour) {
    if (mFree.empty()) return nullptr;
    Billboard* billboard = mFree.front();
    // Taken from the front and returned to the back, so the billboard that has been free longest
    // goes out first.
    mActive.splice(mActive.end(), mFree, mFree.begin());
    billboard->mTaken = true;
    // Turn, frame and visibility stay as the last holder left them.
    billboard->setPosition(position);
    billboard->setSize(mDefaultSize.x, mDefaultSize.y);
    billboard->setColor(colour);
    return billboard;
}

void BillboardSet::releaseBillboard(Billboard* billboard) {
    // Splicing a node that is not in mActive would corrupt the lists, so a second release must
    // stop here.
    if (!billboard || billboard->mSet != this || !billboard->mTaken) return;
    billboard->mTaken = false;
    mFree.splice(mFree.end(), mActive, billboard->mLink);
}

void BillboardSet::setTexcoord(uint8_t frame, const RectF& rect) {
    // A new rectangle goes to the next index, not to the one asked for: frame 7 on a set with 2
    // rectangles becomes index 2.
    if (frame < mTexRects.size()) {
        mTexRects[frame] = rect;
    } else {
        mTexRects.push_back(rect);
    }
}

void BillboardSet::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

void BillboardSet::submitRender(ISceneRender* render) {
    // A frame outside the rectangles shows the last one; without any there is
    // nothing to show.
    if (!render || mActive.empty() || mTexRects.empty()) return;
    ITextureSurface* texture = TextureMan::instance()->getTexture(mTextureName);
    // Cannot underflow, since an empty list of rectangles has already returned.
    const size_t last = mTexRects.size() - 1;
    Vector2F uvs[4];
    for (Billboard* billboard : mActive) {
        const RectF& r = mTexRects[billboard->mFrame < last ? billboard->mFrame : last];
        // Same order as the corners: corner 0 is (-w, -h) and takes the left and bottom values.
        uvs[0] = {r.lt.x, r.lt.y};
        uvs[1] = {r.lt.x, r.rb.y};
        uvs[2] = {r.rb.x, r.rb.y};
        uvs[3] = {r.rb.x, r.lt.y};
        render->drawQuad(texture, billboard->corners(), uvs, billboard->mColor, 0, nullptr, 0.0f);
    }
}

}  // namespace kestrel
