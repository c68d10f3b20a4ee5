// Keeps menus, tools, buttons, pages and title in step with what the program
// is doing. Operations store requests in updateMask; UpdateControls applies
// them, at the latest at the next idle cycle.
#include "mainframe/MainFrm.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PresentationChoice.h"
#include "meeting/NMeetingInfoDlg.h"
#include "room/NRoomDlg.h"
#include "sharing/SharedFrm.h"
#include "util/ReentryGuard.h"

using namespace mainframe_ids;

namespace {

// The longest meeting title the live page's tab shows whole.
constexpr size_t kLongestTabTitle = 40;

// Without a loaded deployment the default-constructed switches stand in, so callers need no null
// check. They live in a static, which keeps the returned reference valid until the program ends.
const DeploymentSwitches& Configuration()
{
    static const DeploymentSwitches defaults;
    const DeploymentSwitches* loaded = GetMainFrameHost().GetDeployment();
    return loaded ? *loaded : defaults;
}

}  // namespace

// Ids that the menu bar lacks are passed over, since wxMenuBar::Enable asserts on an unknown id. A
// list may therefore name items that are not in the menu at the moment.
void NMainFrm::EnableItems(std::initializer_list<int> ids, bool enable)
{
    wxMenuBar* menuBar = GetMenuBar();
    for (int id : ids) {
        if (menuBar->FindItem(id))
            menuBar->Enable(id, enable);
    }
}

void NMainFrm::EnableTools(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        toolBar->EnableTool(id, enable);
}

// "New Meeting Room..." and "Open Meeting Room File..." follow the
// single-room switch and the fixed room name.
void NMainFrm::EnableRoomCreation(const DeploymentSwitches& config)
{
    // A single-room installation that already lists its room offers neither command. With an empty
    // combo box it falls through, so that the one room can still be set up.
    if (config.singleRoom && roomCombo->GetCount() > 0) {
        EnableItems({ID_NEW_ROOM, ID_OPEN_ROOM_FILE}, false);
        return;
    }
    EnableItems({ID_NEW_ROOM}, true);
    EnableItems({ID_OPEN_ROOM_FILE}, config.roomName.empty());
}

// The last request of a pair wins. If the mask holds UPDATE_MEETING_STARTED and
// UPDATE_MEETING_ENDED is asked for before the next idle cycle, the start bit is cleared and only
// the end is applied. A caller passes at most one bit of a pair at a time: the new bits are added
// after the clearing, so both would stay set.
void NMainFrm::RequestUpdate(unsigned bits)
{
    static const unsigned opposites[][2] = {
        {UPDATE_MEETING_STARTED, UPDATE_MEETING_ENDED},
        {UPDATE_PRESENTER_ON, UPDATE_PRESENTER_OFF},
        {UPDATE_SHARING_ON, UPDATE_SHARING_OFF},
    };
    for (const auto& pair : opposites) {
        if (bits & pair[0])
            updateMask &= ~pair[1];
        if (bits & pair[1])
            updateMask &= ~pair[0];
    }
    updateMask |= bits;
}

// The blocks run in a fixed order and later ones overrule earlier ones. UPDATE_ROOM switches the
// sharing commands off, and a meeting start in the same pass turns them on again; moved behind the
// start, the room block would leave a running meeting without them.
void NMainFrm::UpdateControls()
{
    const DeploymentSwitches& config = Configuration();
    NRoomDlg* room = GetRoom(-1);
    const wxString displayName = GetMainFrameHost().GetDisplayName();

    if (updateMask & UPDATE_TITLE) {
        SetTitle(displayName);
        EnableItems({ID_RECORDING}, config.canRecord);
        EnableItems({ID_AUDIO_DEVICES}, config.canAudio);
        if (!config.singleRoom || roomCombo->GetCount() == 0) {
            EnableItems({ID_NEW_ROOM}, true);
            if (config.roomName.empty())
                EnableItems({ID_OPEN_ROOM_FILE}, true);
        }
        roomCombo->Enable();
        goButton->Enable();
        GetMenuBar()->SetLabel(ID_ABOUT, wxString::Format(_("About %s"), displayName) + "...");
        if (!config.canRegister)
            RemovePageByText(_("Registrations"));
    }

    // What depends on a selected or running meeting goes off first, then the room branch below
    // turns on what the room allows. ID_START_MEETING and its tool are not among that, so they are
    // still off when this function returns.
    if (updateMask & UPDATE_ROOM) {
        EnableItems({ID_SELECT_ALL, ID_MEETING_PROPERTIES, ID_SEND_INVITATION}, false);
        EnableTools({ID_TOOL_INVITE}, false);
        slidesStale = true;
        registrationMeetingsStale = true;
        notebook->SetSelection(0);
        QueuePageChanged();
        if (meetingsList->IsShownOnScreen())
            meetingsList->SetFocus();
        EnableItems({ID_SHOW_VIEWER, ID_SHARE_SCREEN, ID_SEND_FILE, ID_END_MEETING, ID_MUTE_AUDIO_1,
                     ID_MUTE_AUDIO_2, ID_SHARE_WHITEBOARD, ID_SEND_SCREENSHOT, ID_SHARE_PICTURE,
                     ID_EXPORT_RECORDING, ID_IMPORT_RECORDING, ID_START_MEETING},
                    false);
        EnableTools({ID_TOOL_VIEWER, ID_TOOL_SHARE_SCREEN, ID_TOOL_SEND_FILE, ID_TOOL_STOP,
                     ID_TOOL_WHITEBOARD, ID_TOOL_SCREENSHOT, ID_TOOL_PICTURE, ID_TOOL_START},
                    false);
        registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, false);
        reportsToolBar->EnableTool(ID_TOOL_SEARCH_REPORTS, false);
        reportsToolBar->EnableTool(ID_TOOL_SHOW_REPORTS, false);
        EnableRoomCreation(config);
        if (!room) {
            roomStatusText->SetLabel(wxEmptyString);
            SetTitle(displayName);
            EnableItems({ID_DELETE}, false);
            for (wxWindow* button : {deleteRoomButton, refreshButton, editRoomButton, viewPageButton})
                button->Disable();
            EnableItems({ID_SAVE_ROOM_FILE, ID_VIEW_ROOM_PAGE, ID_UPDATE_ROOM, ID_ROOM_CHECK, ID_NEW_MEETING,
                         ID_IMPORT_PRESENTATION, ID_POLL, ID_ROOM_PROPERTIES, ID_IMPORT_RECORDING},
                        false);
            EnableTools({ID_TOOL_NEW, ID_TOOL_INVITE, ID_TOOL_POLL}, false);
        } else {
            for (wxWindow* button : {deleteRoomButton, refreshButton, viewPageButton})
                button->Enable();
            EnableItems({ID_ROOM_CHECK}, true);
            roomStatusText->SetLabelText(room->GetRoomName());
            SetTitle(room->entered ? displayName + " - " + room->GetRoomName() : displayName);
            EnableItems({ID_VIEW_ROOM_PAGE}, room->entered);
            // Two conditions are told apart. A host who has not entered the room can edit, delete
            // and update it, but New Meeting, Import Presentation, Poll and Import Recording also
            // need room->entered. Saving the room to a file needs the host right and no fixed room
            // name.
            const bool host = room->LoginAsHost;
            editRoomButton->Enable(host);
            EnableItems({ID_ROOM_PROPERTIES, ID_DELETE, ID_UPDATE_ROOM}, host);
            EnableItems({ID_SAVE_ROOM_FILE}, host && config.roomName.empty());
            EnableItems({ID_NEW_MEETING, ID_IMPORT_PRESENTATION, ID_POLL}, host && room->entered);
            EnableTools({ID_TOOL_NEW, ID_TOOL_POLL}, host && room->entered);
            EnableItems({ID_IMPORT_RECORDING}, host && room->entered && config.canRecord);
        }
    }

    if (updateMask & UPDATE_MEETING_STARTED) {
        EnableItems({ID_SELECT_LANGUAGE, ID_START_MEETING, ID_NEW_ROOM, ID_OPEN_ROOM_FILE, ID_UPDATE_ROOM}, false);
        EnableTools({ID_TOOL_START}, false);
        deleteRoomButton->Disable();
        EnableTools({ID_TOOL_STOP}, true);
        EnableItems({ID_END_MEETING}, true);
        if (config.canAudio)
            EnableItems({ID_AUDIO_DEVICES}, false);
        EnableItems({ID_ROOM_CHECK}, false);
        for (wxWindow* control : {static_cast<wxWindow*>(roomCombo), static_cast<wxWindow*>(goButton),
                                  static_cast<wxWindow*>(deleteRoomButton), static_cast<wxWindow*>(refreshButton)})
            control->Disable();
        // The live texts and the tab's meeting title; without a current
        // meeting the tab text stays empty.
        wxString tabText;
        if (currentMeeting) {
            liveUrlText->ChangeValue(currentMeeting->GetAttendeeUrl());
            liveTitleText->SetLabelText(currentMeeting->GetMeetingTitle());
            liveMeetingIdText->ChangeValue(wxString::Format("%d", currentMeeting->id));
            livePage->Layout();
            // Whole, as the host wrote it; only a title longer than a tab row
            // holds beside the other tabs is cut.
            tabText = currentMeeting->GetMeetingTitle();
            // A title of 40 characters stays whole. One of 41 is cut to its first 39, and the
            // ellipsis makes it 40 again.
            if (tabText.length() > kLongestTabTitle)
                tabText = tabText.Left(kLongestTabTitle - 1) + wxString::FromUTF8("\u2026");
        }
        // A tab's '&' would be taken for the mnemonic marker. The page is
        // shown once, however many starts came before an end.
        if (notebook->FindPage(livePage) == wxNOT_FOUND)
            notebook->InsertPage(notebook->GetPageCount(), livePage, wxControl::EscapeMnemonics(tabText), false);
        else
            notebook->SetPageText(notebook->FindPage(livePage), wxControl::EscapeMnemonics(tabText));
        notebook->Refresh();
        // Both branches above leave the selection alone, as InsertPage gets false for selecting.
        // The page is brought forward here, for a first start and for a repeated one.
        notebook->SetSelection(notebook->FindPage(livePage));
        QueuePageChanged();
        EnableItems({ID_SHOW_VIEWER, ID_SHARE_SCREEN, ID_SEND_FILE, ID_POLL, ID_SHARE_WHITEBOARD,
                     ID_SEND_SCREENSHOT, ID_SHARE_PICTURE},
                    true);
        EnableTools({ID_TOOL_VIEWER, ID_TOOL_SHARE_SCREEN, ID_TOOL_SEND_FILE, ID_TOOL_POLL, ID_TOOL_WHITEBOARD,
                     ID_TOOL_SCREENSHOT, ID_TOOL_PICTURE},
                    true);
    }

    if (updateMask & UPDATE_SHARING_ON) {
        toolBar->ToggleTool(ID_TOOL_SHARE_SCREEN, true);
        GetMenuBar()->Check(ID_SHARE_SCREEN, true);
    } else if (updateMask & UPDATE_SHARING_OFF) {
        toolBar->ToggleTool(ID_TOOL_SHARE_SCREEN, false);
        GetMenuBar()->Check(ID_SHARE_SCREEN, false);
        // When sharing and the meeting end in one pass, these come on here and are switched off
        // again by the end block, which must therefore stay below this one.
        EnableItems({ID_SHARE_SCREEN, ID_SHARE_WHITEBOARD, ID_SHARE_PICTURE}, true);
        EnableTools({ID_TOOL_SHARE_SCREEN, ID_TOOL_WHITEBOARD, ID_TOOL_PICTURE}, true);
        // The sharing window is told through a pending event, so its handler runs after this
        // update has finished and not in the middle of it.
        if (IsHostSharingShown())
            hostShareFrame->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_MENU, ID_SHARING_END));
    }

    if (updateMask & UPDATE_MEETING_ENDED) {
        const wxBitmapBundle& person = GetBuiltInBundle(BuiltInPicture::Person);
        if (!personButton->GetBitmapLabel().IsSameAs(person.GetBitmapFor(personButton)))
            personButton->SetBitmapLabel(person);
        headerPanel->Refresh();
        RemoveTemporaryPresentations();
        FillSlidesView();
        EnableItems({ID_SELECT_LANGUAGE}, true);
        if (!config.singleRoom) {
            EnableItems({ID_NEW_ROOM}, true);
            if (config.roomName.empty())
                EnableItems({ID_OPEN_ROOM_FILE}, true);
        }
        deleteRoomButton->Enable();
        EnableItems({ID_UPDATE_ROOM, ID_ROOM_CHECK}, true);
        EnableTools({ID_TOOL_STOP}, false);
        EnableItems({ID_END_MEETING}, false);
        // Without this test the end of a meeting would enable an item that the title block had
        // switched off for an installation without audio.
        if (config.canAudio)
            EnableItems({ID_AUDIO_DEVICES}, true);
        for (wxWindow* control : {static_cast<wxWindow*>(roomCombo), static_cast<wxWindow*>(goButton),
                                  static_cast<wxWindow*>(deleteRoomButton), static_cast<wxWindow*>(refreshButton),
                                  static_cast<wxWindow*>(meetingsPage)})
            control->Enable();
        liveUrlText->Clear();
        liveTitleText->SetLabel(wxEmptyString);
        liveMeetingIdText->Clear();
        // The first page is selected while the live page is still in the notebook, so the page
        // taken out below is not the selected one.
        notebook->SetSelection(0);
        QueuePageChanged();
        // An end that came before its start's update finds no live page:
        // the last page is then another one, which stays.
        const int live = notebook->FindPage(livePage);
        // RemovePage takes the page out without destroying its window; livePage is inserted again
        // at the next start.
        if (live != wxNOT_FOUND)
            notebook->RemovePage(live);
        EnableItems({ID_SHOW_VIEWER, ID_SHARE_SCREEN, ID_SEND_FILE, ID_SHARE_WHITEBOARD, ID_SEND_SCREENSHOT,
                     ID_SHARE_PICTURE},
                    false);
        EnableTools({ID_TOOL_VIEWER, ID_TOOL_SHARE_SCREEN, ID_TOOL_SEND_FILE, ID_TOOL_WHITEBOARD,
                     ID_TOOL_SCREENSHOT, ID_TOOL_PICTURE},
                    false);
        // Polls are not tied to a running meeting: the room block also offers them to a host who
        // has entered the room.
        EnableTools({ID_TOOL_POLL}, true);
        EnableItems({ID_POLL, ID_IMPORT_PRESENTATION}, true);
    }

    if (updateMask & UPDATE_MEETINGS)
        FillMeetingsList();
    updateMask = 0;
}

// wxWidgets sends these events over and over in idle time. With an empty mask UpdateControls
// passes all its blocks by, so a call without requests costs little.
void NMainFrm::OnUpdateUI(wxUpdateUIEvent&)
{
    UpdateControls();
}

// Compares with the text now on the tab, so the caller passes it translated. The loop ends at the
// first match, before the removal could shift the indexes it counts on. The page's window itself
// is kept.
void NMainFrm::RemovePageByText(const wxString& text)
{
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        if (notebook->GetPageText(i) == text) {
            notebook->RemovePage(i);
            return;
        }
    }
}

// The page is recognised by its tab text, compared with the translation in the current language,
// and not by its index, which shifts when a page is removed. A change that arrives while another
// guarded handler holds MainFrameBusy is dropped.
void NMainFrm::OnPageChanged(wxBookCtrlEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const int selection = notebook->GetSelection();
    const wxString page = selection >= 0 ? notebook->GetPageText(selection) : wxString();
    // Both go off first, so that a page only has to turn on what it supports; ID_DELETE would
    // otherwise keep the state of the page just left.
    EnableItems({ID_DELETE, ID_SELECT_ALL}, false);

    if (page == _("Meetings")) {
        const NRoomDlg* room = GetRoom(-1);
        if (room && room->LoginAsHost)
            EnableItems({ID_DELETE}, true);
    } else if (page == _("Attendees")) {
        // Nothing of this page depends on the menu.
    } else if (page == _("Messages")) {
        messageEntry->SetFocus();
    } else if (page == _("Presentations")) {
        NRoomDlg* room = GetRoom(-1);
        if (room && room->entered && slidesStale)
            RefreshPresentations();
        if (presentationChoice->GetSelection() != wxNOT_FOUND)
            EnableItems({ID_DELETE}, true);
        UpdateSlideTools(GetSelectedSlide());
    } else if (page == _("Reports")) {
        ShowReportsPage();
    } else if (page == _("Registrations")) {
        ShowRegistrationsPage();
    } else if (!meetingRunning) {
        event.Skip();
    } else if (infoPanel->IsShown()) {
        // During a meeting the live page ends up here, as its tab carries the meeting's title and
        // none of the names above.
        UpdateInformation(-1, wxEmptyString);
    }
}

// The window grows or shrinks by the panel's height so that the area above keeps its size. With a
// client area of 800 x 600 and a panel 120 high, showing gives 800 x 720 and hiding goes back to
// 800 x 600. The panel enters and leaves frameSizer together with its visibility, and the early
// return tests both.
void NMainFrm::ShowInformation(bool show)
{
    // Asking twice for the same state must not grow or shrink the window twice.
    if (show == (frameSizer->GetItem(infoPanel) != nullptr && infoPanel->IsShown()))
        return;
    const int panelHeight = infoPanel->GetSize().y;
    const wxSize client = GetClientSize();
    if (show) {
        UpdateInformation(-1, wxEmptyString);
        frameSizer->Add(infoPanel, 0, wxEXPAND | wxALL, 5);
        frameSizer->Layout();
        infoPanel->Show();
        SetClientSize(client.x, client.y + panelHeight);
        infoButton->SetBitmapLabel(GetBuiltInBundle(BuiltInPicture::TriangleUp));
    } else {
        frameSizer->Detach(infoPanel);
        frameSizer->Layout();
        infoPanel->Hide();
        SetClientSize(client.x, client.y - panelHeight);
        infoButton->SetBitmapLabel(GetBuiltInBundle(BuiltInPicture::TriangleDown));
    }
    Refresh();
}

// The button toggles from the panel's real state and the menu mark follows afterwards, so the two
// agree whichever was used.
void NMainFrm::OnInfoButton(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    ShowInformation(!infoPanel->IsShown());
    GetMenuBar()->Check(ID_SHOW_INFORMATION, infoPanel->IsShown());
}

// A checkable item has already changed its mark when its handler runs, so the mark is the state
// wanted and is not inverted.
void NMainFrm::OnShowInformation(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    ShowInformation(GetMenuBar()->IsChecked(ID_SHOW_INFORMATION));
}
