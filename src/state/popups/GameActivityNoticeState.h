#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/os/WebView.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "wren/math/Geometry.h"

namespace wren::ui {
class Widget;
}

// The notice board popup ("NoticeState.ejson", registered as
// "GameActivityNoticeState"): a frame whose content area "bg_content" the scripts
// cover with the news page ("NoticesBoard.open", in the engine layer's web view).
// Its close shuts the page and, once per run outside the defence tutorial, offers the
// login reward.
class GameActivityNoticeState : public BaseAppState,
                                public KeyBackListener,
                                public kestrel::WebViewListener,
                                public kestrel::UserEventListener {
public:
    static constexpr int32_t kNetworkErrorEvent = 53;

    GameActivityNoticeState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GameActivityNoticeState() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;

    // The page's links are never the screen's to take; the web view's own rule still
    // keeps them from loading.
    bool notifyWebViewClickedLink(const std::string&) override { return false; }
    void notifyWebViewClosed() override;
    // Never consumes.
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // The board has one page: the mode is kept, nothing more.
    void setPageMode(int32_t mode) { pageMode_ = mode; }
    int32_t pageMode() const { return pageMode_; }

    // The web page's place, in the view's points from its top-left corner; zero until
    // the first opening that had "NoticesBoard.open" to call.
    const wren::Rect& webRect() const { return webRect_; }
    bool loginRewardOffered() const { return loginRewardOffered_; }

private:
    void computeWebRect(wren::ui::Widget* content);

    wren::Rect webRect_;
    bool loginRewardOffered_ = false;
    bool open_ = false;
    int32_t pageMode_ = 0;
};
