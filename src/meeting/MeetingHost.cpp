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

void SetMeetingHost(MeetingHost* host) { registeredHost = host; }

MeetingHost& GetMeetingHost() { return registeredHost ? *registeredHost : builtInHost; }

wxString MeetingHost::GetVersionText() const
{
    return VersionNumber::FromResourceText(BuiltInVersionInfo().FileVersion).GetText();
}
