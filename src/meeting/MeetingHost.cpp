#include "meeting/MeetingHost.h"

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
