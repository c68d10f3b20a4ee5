// Publishing a meeting: loading and saving its files in its folder on the
// site, its event list, and the timer of its scheduled start.
#include "meeting/EventListFile.h"
#include "meeting/MeetingFile.h"
#include "meeting/MeetingHost.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <wx/intl.h>
#include <wx/time.h>
#include <wx/timer.h>

namespace {

constexpr long long kLongestTimerMs = 2147483647LL;
// Reads of a live event list before its damage is said: a read meets an
// append half done now and then, rarely many times running.
constexpr int kLiveListReads = 8;

// Uploads the text as UTF-8 as name below the meeting folder. A failure is
// reported once, with the site's cause and the file's address; a cancel is not.
bool UploadText(NMeetingInfoDlg& meeting, const wxString& text, const wxString& name)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    if (meeting.UploadFile(bytes.data(), bytes.length(), name, wxString())) return true;
    const wxString action = wxString::Format(_("Couldn't upload '%s'."), name);
    if (!meeting.room) {
        ReportErrorText(action);
        return false;
    }
    SiteConnection& site = meeting.room->GetSite();
    if (site.GetHttp().WasCancelled()) return false;
    ReportErrorText(site.FailureMessage(JoinPath(site.GetSiteUrl(), JoinPath(meeting.GetFolder(), name)), action));
    return false;
}

}  // namespace

long long StartTimerDelay(int64_t startMs, int64_t nowMs)
{
    // Whole seconds as the schedule keeps them; 64 bits, so starts after 2038 count.
    const int64_t startSeconds = startMs < 0 ? -1 : startMs / 1000;
    const int64_t nowSeconds = nowMs < 0 ? -1 : nowMs / 1000;
    if (startSeconds <= nowSeconds) return -1;
    const int64_t delay = (startSeconds - nowSeconds) * 1000;
    if (delay <= 0 || delay >= kLongestTimerMs) return -1;
    return delay;
}

bool NMeetingInfoDlg::Load()
{
    SiteBusyCursor busy;
    bool loaded = false;
    if (room) {
        MeetingFile file(JoinPath(folder_, "nmeeting.xml"), &room->GetSite(), this);
        loaded = file.Load();
    }
    // The deployment's switches hold whatever the file says.
    if (const InitFile* init = GetMeetingHost().GetInitFile()) {
        if (!init->canAudio) webcast = false;
        // Without registration the password, where there is one, still guards
        // the meeting (and names its event folder).
        if (!init->canRegister && loginMode == LoginRegistration)
            loginMode = LoginNameOnly;
        else if (!init->canRegister && loginMode == LoginRegistrationAndPassword)
            loginMode = LoginNameAndPassword;
        if (!init->canVoip) voipOn = false;
    }
    if (loaded) {
        if (loginMode == LoginNameAndPassword || loginMode == LoginRegistrationAndPassword) LoadPassword();
        // A password meeting's folder is known once the site names it.
        eventFolder_ = password_.empty() ? wxString("evt") : wxString();
        eventFolderAsked_ = password_.empty();
    }
    return loaded;
}

bool NMeetingInfoDlg::Save()
{
    SiteBusyCursor busy;
    if (!room) return false;
    if (!UploadText(*this, GetViewerParams(), "nparams.inf")) return false;

    const bool registrationPage = loginMode == LoginRegistration || loginMode == LoginRegistrationAndPassword;
    const wxString page = registrationPage ? BuildRegistrationPage(GetRegistrationTemplatePath())
                                           : LoadPageTemplate(GetMeetingTemplatePath(), wxString());
    // A page that could not be built has been reported; the live page stays.
    if (page.empty()) return false;
    if (!UploadText(*this, page, room->GetDefaultPage())) return false;

    if (eventsChanged) {
        if (!UploadEvents()) return false;
        eventsChanged = false;
    }

    MeetingFile file(wxString(), nullptr, this);
    if (!file.Save()) {
        ReportError(_("Couldn't upload '%s'"), "nmeeting.xml");
        return false;
    }
    return UploadText(*this, file.GetLastText(), "nmeeting.xml");
}

void NMeetingInfoDlg::ScheduleStart(bool on)
{
    if (startTimer) {
        startTimer->Stop();
        startTimer.reset();
    }
    if (!on) return;
    const long long delay = StartTimerDelay(start, wxGetUTCTimeMillis().GetValue());
    if (delay < 0) return;
    startTimer = std::make_unique<wxTimer>(this, kMeetingStartTimerId);
    startTimer->StartOnce(int(delay));
}

bool NMeetingInfoDlg::LoadEvents()
{
    SiteBusyCursor busy;
    if (!room) return false;
    // The list replaces the events only once it was read whole: a failed
    // fetch keeps them, so a later save cannot store an empty list over them.
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    EventListFile file(wxString::Format("%s/%s/%s", folder_, eventFolder, "nevents.xml"), &room->GetSite(), this);
    file.SetReads(kLiveListReads);
    eventsMalformed_ = false;
    if (room->WithSiteLogin([&] { return file.Load(); })) return true;
    eventsMalformed_ = file.WasMalformed();
    return false;
}

bool NMeetingInfoDlg::ReportEventsFailure()
{
    if (!room) return false;
    SiteConnection& site = room->GetSite();
    // A password meeting's event folder is a secret: the meeting's folder is named.
    const wxString list = UrlTransfer::AddressForLog(JoinPath(site.GetSiteUrl(), folder_));
    if (eventsMalformed_) {
        ReportError(_("Couldn't read the meeting's events at '%s': the site answered with a damaged list."), list);
        return true;
    }
    const SiteFailureCause cause = ClassifySiteFailure(site.GetHttp());
    if (cause == SiteFailureCause::NotFound || site.GetHttp().WasCancelled()) return false;
    if (cause == SiteFailureCause::None)
        ReportError(_("Couldn't read file '%s'."), list);
    else
        ReportErrorText(SiteFailureMessage(site.GetHttp(), list, _("Couldn't read the recording's events.")));
    return true;
}

bool NMeetingInfoDlg::UploadEvents()
{
    SiteBusyCursor busy;
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    const wxString name = wxString::Format("%s/%s", eventFolder, "nevents.xml");
    EventListFile file(wxString(), nullptr, this);
    file.Save();
    return UploadText(*this, file.GetLastText(), name);
}
