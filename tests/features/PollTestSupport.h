// Shared by the poll dialog tests: clicks as the toolkit sends them, an
// answerer of message boxes and other modal dialogs, waiting on the GUI
// thread, and screenshots.
#pragma once

#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

namespace polltest {

// Sends the control's command event as a user's click or choice would.
inline void Click(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (auto* choice = dynamic_cast<wxChoice*>(control))
        event.SetInt(choice->GetSelection());
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        event.SetInt(radio->GetValue());
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        event.SetInt(box->GetValue());
    control->GetEventHandler()->ProcessEvent(event);
}

inline void Choose(wxChoice* list, int position)
{
    list->SetSelection(position);
    Click(list, wxEVT_CHOICE);
}

inline void Select(wxRadioButton* radio)
{
    radio->SetValue(true);
    Click(radio, wxEVT_RADIOBUTTON);
}

inline void Tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    Click(box, wxEVT_CHECKBOX);
}

// Lets the dialogs named in ownTitles run; answers every other modal dialog
// with the next code of answers (a message box's wxID_YES, wxID_NO, wxID_OK)
// and records its message, or its title when it is no message box.
class AnswerDialogs : public wxModalDialogHook {
public:
    AnswerDialogs(std::vector<std::string> ownTitles, std::deque<int> answers)
        : own_(std::move(ownTitles)), answers_(std::move(answers))
    {
        Register();
    }
    ~AnswerDialogs() override
    {
        Unregister();
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers left";
    }

    std::vector<std::string> messages;
    std::vector<std::string> captions;

protected:
    int Enter(wxDialog* dialog) override
    {
        const std::string title = dialog->GetTitle().utf8_string();
        for (const std::string& own : own_) {
            if (title == own)
                return wxID_NONE;
        }
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        messages.push_back(box ? box->GetMessage().utf8_string() : title);
        captions.push_back(title);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << messages.back() << "\"";
            return wxID_CANCEL;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<std::string> own_;
    std::deque<int> answers_;
};

// Runs the toolkit's events until done() holds or about 30 s passed; the
// bound only ends a hung test.
inline bool WaitFor(const std::function<bool()>& done)
{
    for (int round = 0; round < 3000; ++round) {
        if (done())
            return true;
        testsupport::RunPendingEvents();
        wxMilliSleep(10);
    }
    return done();
}

// Runs the toolkit's events for about the given time.
inline void RunEventsFor(int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10) {
        testsupport::RunPendingEvents();
        wxMilliSleep(10);
    }
}

// Shows the dialog modally and runs act inside its loop.
inline int ShowAndAct(wxDialog* dialog, std::function<void()> act)
{
    dialog->CallAfter(std::move(act));
    return dialog->ShowModal();
}

// The X server's own picture of the dialog, in <build>/screenshots/polls/<name>.png.
inline void Screenshot(wxDialog* dialog, const std::string& name)
{
    testsupport::SaveScreenshot(dialog, "polls", name);
}

}  // namespace polltest
