// Showing a slide of the Presentations page: to the running meeting when
// this user may present, otherwise in the browser.
#include "mainframe/MainFrm.h"

#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PresentationChoice.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PresentationItem.h"
#include "room/NRoomDlg.h"
#include "util/Shell.h"
#include "util/MessageBox.h"

using namespace mainframe_ids;

namespace {

// The site's shared slides, beside the rooms.
constexpr int kSharedSlides = 3;
const char kSlidesFolder[] = "nslides";

}  // namespace

// The index counts from zero within the selected presentation. The presentation's origin decides
// which folder the slide's file comes from; the host or presenter of a running meeting sends it as
// an event with an address relative to the meeting, while otherwise the full address goes to
// OpenUrlOrFile.
void NMainFrm::ShowSlide(int index)
{
    wxBusyCursor busy;
    PresentationItem* item = presentationChoice->GetSelectedPresentation();
    NRoomDlg* room = GetRoom(-1);
    // The null tests come before GetSlideCount, so a missing item is never dereferenced, and an
    // index equal to the count is already out of range. With no slide to step from, both step
    // buttons go off.
    if (slidesList->GetItemCount() == 0 || !item || !room || index < 0 || index >= item->GetSlideCount()) {
        slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, false);
        slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, false);
        return;
    }
    // While a meeting runs, it decides the rights and folders, whatever meeting is selected in the
    // list.
    NMeetingInfoDlg* meeting = meetingRunning ? currentMeeting.get() : GetSelectedMeeting();
    const bool mayPresent = IsPresenter() || (meeting && meeting->IsHost(GetUserID()));
    // Stops only a user who would send the slide to the meeting; others go on and open it for
    // themselves.
    if (meeting && meetingRunning && mayPresent && (IsHostSharingShown() || sharingMode == 3)) {
        ShowMessageBox(_("Can't share presentation while screen sharing is in progress."),
                       wxOK | wxICON_INFORMATION, this);
        return;
    }

    // File names count from 1: index 0 of a presentation with id "abc" and extension "png" gives
    // "abc_1.png".
    const wxString file = wxString::Format("%s_%d.%s", item->id, index + 1, item->GetSlideExtension());
    const wxString& title = item->titles[index];
    wxString url;
    if (item->origin == kSharedSlides)
        url = wxString::Format("%s/%s/%s", room->GetSiteURL(), kSlidesFolder, file);
    else if (item->origin == kRoomPresentation)
        url = wxString::Format("%s/%s/%s", room->GetRoomURL(), kSlidesFolder, file);
    else if (meeting)
        url = wxString::Format("%s/%s/%s/%s/%s", room->GetRoomURL(), meeting->GetFolder(), meeting->GetEventFolder(),
                               kSlidesFolder, file);

    if (meetingRunning && mayPresent) {
        EnterPresentationMode();
        // The viewer runs in the meeting's folder.
        wxString address;
        if (item->origin == kSharedSlides)
            address = wxString::Format("../../../%s/%s", kSlidesFolder, file);
        else if (item->origin == kRoomPresentation)
            address = wxString::Format("../../%s/%s", kSlidesFolder, file);
        else if (meeting)
            address = wxString::Format("%s/%s/%s", meeting->GetEventFolder(), kSlidesFolder, file);
        SendSlideEvent slide(address, static_cast<int32_t>(slidesList->GetItemCount()), item->id, &title);
        slide.Send(wxString(), wxString(), wxString());
    } else if (!url.empty()) {
        OpenUrlOrFile(url, meetingRunning, false);
    }
    // Also reached when no address could be built and nothing was opened.
    UpdateSlideTools(index);
    if (infoPanel->IsShown())
        UpdateInformation(index, _("Presentations"));
}
