/*
 * Supplies the option tests with a dialog whose surroundings they control. A test builds a
 * TestOptionsHost from one of the XML texts, which writes and loads the file and registers the
 * host, and only then makes the dialog, because the dialog takes its values while being
 * constructed. The test then works on the dialog's members directly, or passes an action to
 * ShowAndAct, which runs it inside the modal loop, where Click can send a control's event. The
 * host is a single global registration, so one host lives at a time.
 */
#include "OptionsFixture.h"

#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

// One toolkit for the whole program, on a display of its own: the dialog's
// tests hold Control down, which every program on a shared display would see.
static auto* const gui = testsupport::AddWxGuiEnvironment(testsupport::WxGuiDisplay::kOwn);

// The three ac attributes of the user element are what the tests expect in PhoneNumber, HostCode
// and AttendeeCode after a start.
const char kFullInitFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd" vendorId="R-42">
  <audioVendors>
    <audioVendor name="Plain Conf" description="Plain dial-in" getUrl="http://plain.example/"/>
    <audioVendor name="Telvaro Audio" description="Telvaro conferencing" getUrl="http://telvaro.example/ac"/>
  </audioVendors>
  <relayServers allowOwn="false" enabled="true">
    <relayServer name="Relay A" serverUrl="http://relay-a.example/s" clientUrl="http://relay-a.example/c" password="pw-a"/>
    <relayServer name="Relay B" serverUrl="http://relay-b.example/s" clientUrl="http://relay-b.example/c" password="pw-b"/>
    <relayServer name="Relay C" serverUrl="http://relay-c.example/s" clientUrl="http://relay-c.example/c" password="pw-c"/>
  </relayServers>
  <videoServers allowOwn="false" enabled="true">
    <videoServer name="Video A" url="http://video-a.example/" type="flash"/>
    <videoServer name="Video B" url="http://video-b.example/" type="flash"/>
  </videoServers>
  <user acNumber="555-0100" acModcode="1234" acAttcode="5678"/>
</dravoInit>
)";

const char kPlainInitFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd">
  <audioVendors>
    <audioVendor name="Plain Conf" description="Plain dial-in" getUrl="http://plain.example/"/>
  </audioVendors>
</dravoInit>
)";

// There is no user element here, so own numbers that were saved are not replaced at the next
// start. The highest valid indices are 2 for relays and 1 for video servers.
const char kServersInitFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd">
  <audioVendors>
    <audioVendor name="Plain Conf" description="Plain dial-in" getUrl="http://plain.example/"/>
    <audioVendor name="Telvaro Audio" description="Telvaro conferencing" getUrl="http://telvaro.example/ac"/>
  </audioVendors>
  <relayServers allowOwn="true" enabled="true">
    <relayServer name="Relay A" serverUrl="http://relay-a.example/s" clientUrl="http://relay-a.example/c" password="pw-a"/>
    <relayServer name="Relay B" serverUrl="http://relay-b.example/s" clientUrl="http://relay-b.example/c" password="pw-b"/>
    <relayServer name="Relay C" serverUrl="http://relay-c.example/s" clientUrl="http://relay-c.example/c" password="pw-c"/>
  </relayServers>
  <videoServers allowOwn="true" enabled="true">
    <videoServer name="Video A" url="http://video-a.example/" type="flash"/>
    <videoServer name="Video B" url="http://video-b.example/" type="flash"/>
  </videoServers>
</dravoInit>
)";

TestOptionsHost::TestOptionsHost(const char* initXml)
{
    if (initXml) {
        const std::string path = dir_.File("init.xml");
        // A failed write or load is recorded and construction goes on, as the ASSERT macros cannot
        // be used in a constructor.
        EXPECT_TRUE(testsupport::WriteBytes(path, initXml));
        init_ = std::make_unique<InitFile>(wxString::FromUTF8(path));
        EXPECT_TRUE(init_->Load());
    }
    SetOptionsHost(this);
}

TestOptionsHost::~TestOptionsHost()
{
    // Runs before the members are destroyed, so the registration never outlives the loaded file or
    // its directory.
    SetOptionsHost(nullptr);
}

int AnswerOtherDialogs::Enter(wxDialog* dialog)
{
    // wxID_NONE lets the dialog open as usual; another value becomes the result of ShowModal
    // without the dialog being shown.
    if (dialog->GetTitle() == "Options")
        return wxID_NONE;
    titles.push_back(dialog->GetTitle().utf8_string());
    return wxID_CANCEL;
}

int ShowAndAct(wxDialog* dialog, std::function<void()> act)
{
    // Queued before ShowModal is entered and run once its loop handles pending events. The action
    // has to end the dialog, or ShowModal does not return.
    dialog->CallAfter(std::move(act));
    return dialog->ShowModal();
}

// Only the event is sent, handled before the call returns. The control's own state stays as it is,
// so a caller sets the selection or radio value first.
void Click(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (auto* choice = dynamic_cast<wxChoice*>(control))
        event.SetInt(choice->GetSelection());
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        event.SetInt(radio->GetValue());
    control->GetEventHandler()->ProcessEvent(event);
}

NOptionsDlg* MakeOptionsDialog()
{
    return new NOptionsDlg(nullptr, 10500, "Options", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

std::vector<std::string> PageTitles(const NOptionsDlg& dialog)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < dialog.notebook->GetPageCount(); ++i)
        titles.push_back(dialog.notebook->GetPageText(i).utf8_string());
    return titles;
}

std::string ConnectionLogText()
{
    for (wxWindow* window : wxTopLevelWindows) {
        // A destroyed top-level window stays in the list until its deferred deletion, so one that
        // is already closing must not count as open.
        if (window->GetLabel() != "Connection Logs" || window->IsBeingDeleted())
            continue;
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                return text->GetValue().utf8_string();
        }
        return "(open)";
    }
    return {};
}
