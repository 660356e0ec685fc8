#pragma once

#include <cstdint>
#include <string>

#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "wren/ui/ScrollView.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The help popup ("GameHelp.ejson"): the questions and answers "GameHelp.visit" hands
// over, in cells that grow with their texts, arrows that tell whether the list scrolls
// further, and a button that writes to support ("DataConfig.mail"). The scripts reach
// it as the bound type "GameHelp".
class GameHelp : public BaseAppState, public KeyBackListener {
public:
    // The support mail's parts.
    struct SupportMail {
        std::string subject;
        std::string recipient;
        std::string body;
    };

    GameHelp(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GameHelp() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;
    void onKeyBack() override;

    // One entry, by the text ids of its question and answer.
    void onReceiveGameHelp(uint32_t question, uint32_t answer);

    // "subject&recipient&body": the parts before the first "&", between the first and
    // the second, and the rest; a missing part is empty.
    static SupportMail splitSupportMail(const std::string& text);

    wren::ui::ListView* helpList() const { return helpList_; }

private:
    wren::ui::Widget* find(const char* widgetName) const;
    void onScroll(wren::Ref* sender, wren::ui::ScrollView::EventType type);
    void writeToSupport();

    wren::ui::Widget* contactPanel_ = nullptr;
    wren::ui::Widget* helpPanel_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::ListView* helpList_ = nullptr;
    bool open_ = false;
};
