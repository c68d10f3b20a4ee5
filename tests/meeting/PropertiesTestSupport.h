// What the properties dialog tests share: hosts standing in for the main
// window, options and profile; modal dialogs answered by scripted handlers;
// the messages the dialog shows; and clicks on its controls.
#pragma once

#include "meeting/MeetingDialogHost.h"
#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>

namespace propertiestest {

// Both hosts, installed for the object's lifetime.
class TestHosts : public MeetingHost, public MeetingDialogHost {
public:
    TestHosts()
    {
        // Both setters receive this object's own address, so a later instance replaces an earlier
        // one, and destroying either leaves both hosts null rather than restoring the other.
        // Copying is deleted because a copy would not be the registered object.
        SetMeetingHost(this);
        SetMeetingDialogHost(this);
    }
    ~TestHosts() override
    {
        SetMeetingHost(nullptr);
        SetMeetingDialogHost(nullptr);
    }
    TestHosts(const TestHosts&) = delete;
    TestHosts& operator=(const TestHosts&) = delete;

    wxString GetUserID() const override { return userId; }
    wxString GetProfileFullName() const override { return {}; }
    wxWindow* GetParentWindow() const override { return mainWindow; }
    // The pointer is borrowed: null until a test fills init, and invalid once init is reset or
    // replaced.
    const InitFile* GetInitFile() const override { return init.get(); }

    bool IsMeetingRunning() const override { return meetingRunning; }
    bool IsBusy() const override { return busy; }
    // Only the address is recorded; meetingRunning stays as the test set it, and an entry is
    // usable only while its dialog lives.
    void StartScheduledMeeting(NMeetingInfoDlg& meeting) override { started.push_back(&meeting); }
    wxString GetHelpUrl(const wxString& topic) const override { return "http://help.test/?topic=" + topic; }
    wxString GetConferencePhone() const override { return conferencePhone; }
    wxString GetConferenceAttendeeCode() const override { return conferenceCode; }
    wxString GetProfilePhone() const override { return profilePhone; }
    wxString GetProfileVoipService() const override { return profileVoipService; }
    wxString GetProfileVoipId() const override { return profileVoipId; }

    wxString userId = "u77";
    wxWindow* mainWindow = nullptr;
    std::unique_ptr<InitFile> init;
    bool meetingRunning = false;
    bool busy = false;
    std::vector<NMeetingInfoDlg*> started;
    wxString conferencePhone;
    wxString conferenceCode;
    wxString profilePhone;
    wxString profileVoipService;
    wxString profileVoipId;
};

// Answers each modal dialog with the next handler, which gets the dialog and
// returns the code ShowModal gives; records every title and message-box text.
class ScriptedDialogs : public wxModalDialogHook {
public:
    using Handler = std::function<int(wxDialog&)>;
    explicit ScriptedDialogs(std::deque<Handler> handlers = {}) : handlers_(std::move(handlers)) { Register(); }
    ~ScriptedDialogs() override
    {
        Unregister();
        // A handler left over means an expected dialog was never opened, which fails the test.
        EXPECT_TRUE(handlers_.empty()) << handlers_.size() << " dialogs did not come";
    }
    void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
    // A message box answered with code.
    static Handler Answer(int code)
    {
        return [code](wxDialog&) { return code; };
    }

    std::vector<std::string> titles;
    std::vector<std::string> messages;

protected:
    // wxWidgets calls this at the start of ShowModal. Any result but wxID_NONE becomes ShowModal's
    // return value without the dialog appearing, so a handler must do its work on the controls
    // before it returns.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle().utf8_string());
        // Other dialogs add only a title, so the same index in titles and messages can belong to
        // different dialogs.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) messages.push_back(box->GetMessage().utf8_string());
        if (handlers_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << titles.back() << "\"";
            // Cancelling lets the test run on to its end instead of waiting for a user.
            return wxID_CANCEL;
        }
        // The handler leaves the queue before it runs because it may open another dialog, which
        // re-enters this method. With A and B queued, a dialog opened by A is answered by B.
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        return handler(*dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Handler> handlers_;
};

template <class T> T* Find(wxWindow& parent, int id)
{
    wxWindow* window = parent.FindWindow(id);
    EXPECT_NE(window, nullptr) << "no control " << id;
    // A control of another type also gives null, but without a recorded failure.
    return dynamic_cast<T*>(window);
}

// Sends the control's command as a click would.
inline void Command(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    // Handlers run before this returns, so callers can check their effects at once.
    control->GetEventHandler()->ProcessEvent(event);
}

inline void Tick(wxCheckBox* box, bool on)
{
    // SetValue sends no event itself; setting it first lets handlers read the new state.
    box->SetValue(on);
    Command(box, wxEVT_CHECKBOX, on);
}

inline void Choose(wxRadioBox* box, int item)
{
    box->SetSelection(item);
    Command(box, wxEVT_RADIOBOX, item);
}

}  // namespace propertiestest
