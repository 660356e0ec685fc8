#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The settings popup ("GameSet.ejson"): music and sound switches, the interface
// language (the languages and their rows from "GameSet.LanguageVisitor", four to a
// row), the account kinds from "GameSet.BoundVisitor", and buttons to the help screen
// and the notice board. Music, sound and language are kept by AppGame::saveSettings.
// The scripts reach it as the bound type "GameSet".
class GameSet : public BaseAppState, public KeyBackListener, public kestrel::UserEventListener {
public:
    struct LanguageMess {
        uint32_t textId = 0;
        std::string texture;
        int32_t language = 0;
    };
    static constexpr int kLanguagesPerRow = 4;
    static constexpr int32_t kBindFinishedEvent = 59;
    static constexpr int32_t kLanguageOverlayType = 5;
    static constexpr float kKnobSeconds = 0.05f;

    GameSet(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GameSet() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // ---- what the scripts call ----
    void onUpdateGameSetLanguage(uint32_t textId, const char* texture, int32_t language);
    // A row for the next four languages.
    void onReceiveGameSetLanguage();
    void onReceiveGameSetBound(const char* logo, uint32_t textId, int32_t tag);

    // A language button's choice (its tag), and the message box's answer.
    void chooseLanguage(int32_t language);
    void onLanguageConfirm(int32_t result);
    // The close and the exit button's: an open notice board goes first.
    void exit();

    int32_t currentLanguage() const { return currentLanguage_; }
    int32_t previousLanguage() const { return previousLanguage_; }
    const std::vector<LanguageMess>& languages() const { return languages_; }
    wren::ui::ListView* languageList() const { return languageList_; }

private:
    wren::ui::Widget* find(const char* widgetName) const;
    void fillLanguageRows();
    void toggle(bool music);
    void placeKnob(bool music, bool on, bool animated);
    void onOverlayClosed();

    wren::ui::Widget* settingsPanel_ = nullptr;
    wren::ui::Widget* languagePanel_ = nullptr;
    wren::ui::Widget* bindingPanel_ = nullptr;
    wren::ui::Widget* languageRow_ = nullptr;
    wren::ui::Widget* bindingCell_ = nullptr;
    wren::ui::ListView* bindingList_ = nullptr;
    wren::ui::ListView* languageList_ = nullptr;
    int32_t currentLanguage_ = -1;
    int32_t previousLanguage_ = -1;
    std::vector<LanguageMess> languages_;
    bool open_ = false;
};
