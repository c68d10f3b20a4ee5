/*
 * Gives the program one place to ask for its host and its version text. Until a host is
 * registered, or after null is set, a built-in one answers with empty names and no window, so
 * callers always get a usable reference.
 */
#include "meeting/MeetingHost.h"
#include "net/InitFile.h"
#include "platform/VersionInfo.h"
#include "util/VersionNumber.h"

namespace {

class EmptyMeetingHost : public MeetingHost {
public:
    wxString GetUserID() const override { return {}; }
    wxString GetProfileFullName() const override { return {}; }
    wxWindow* GetParentWindow() const override { return nullptr; }
};

EmptyMeetingHost builtInHost;
MeetingHost* registeredHost = nullptr;

}  // namespace

// The pointer is not owned: the host must stay alive until another host or null replaces it.
void SetMeetingHost(MeetingHost* host) { registeredHost = host; }

MeetingHost& GetMeetingHost() { return registeredHost ? *registeredHost : builtInHost; }

wxString ProgramVersionText()
{
    // Made once: files and pages carry it many times a second.
    static const wxString text = VersionNumber::FromResourceText(BuiltInVersionInfo().FileVersion).GetText();
    return text;
}

wxString MeetingHost::GetVersionText() const { return ProgramVersionText(); }
