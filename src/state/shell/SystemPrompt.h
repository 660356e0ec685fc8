#pragma once

#include <cstdint>
#include <string>

// The notices, confirmations and the busy overlay shown over every screen, as the
// scripts reach them ("systemPrompts"). A dialog's buttons call script functions
// named by the scripts, with four numbers the scripts set beforehand; the names are
// looked up as dotted function names and nothing else.
class SystemPrompt {
public:
    // The scripts hold this face of the prompt screen ("systemPrompts"), which lies at
    // another address than the screen itself.
    virtual ~SystemPrompt();

    // Stores the names of the functions the sure and close buttons call; the prompt
    // goes on to show the dialog.
    virtual void openDialog(const std::string& sureCallback, const std::string& closeCallback, bool closeVisible);
    // One more busy request: the screen is covered until as many closePrompt calls.
    virtual void openNetBusy() = 0;
    // One busy request less; an open dialog stays.
    virtual void closePrompt() = 0;
    // The title's text (only when `visible`) and whether it shows.
    virtual void setTitle(const std::string& text, bool visible) = 0;
    virtual void setContent(const std::string& text) = 0;
    // The sure button's resource number and icon frame; no icon centres the number.
    virtual void setSureText(const std::string& number, const std::string& icon) = 0;
    virtual void setCloseVisible(bool visible) = 0;

    // The four numbers the callbacks receive, kept until the next call.
    void setData(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Calls the sure (close) function with the four numbers. True, asking the dialog
    // to close, when the name is empty, the function is missing or its result reads
    // as 0 (a result that is no number reads as 0); a script keeps the dialog open by
    // returning any other number.
    bool callSure();
    bool callClose();
    // The home screen opens the shop on its workers.
    void goWorkHouse();

    const std::string& sureCallback() const { return sureCallback_; }
    const std::string& closeCallback() const { return closeCallback_; }
    const uint32_t* data() const { return data_; }

private:
    bool callScript(const std::string& name);

    uint32_t data_[4] = {0, 0, 0, 0};
    std::string sureCallback_;
    std::string closeCallback_;
};
