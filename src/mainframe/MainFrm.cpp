#include "mainframe/MainFrm.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "features/SkypeContacts.h"
#include "features/SkypeLink.h"
#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PendingDialogs.h"
#include "mainframe/TextCtrl.h"
#include "meeting/MeetingEvent.h"
#include "meeting/PollQuestion.h"
#include "net/SiteConnection.h"
#include "net/UploadSpool.h"
#include "net/WebLinks.h"
#include "platform/ListLabelEditEnd.h"
#include "room/BackgroundFile.h"
#include "sharing/SharedFrm.h"
#include "util/Log.h"
#include "util/ReentryGuard.h"

using namespace mainframe_ids;

bool MainFrameBusy = false;

wxIMPLEMENT_DYNAMIC_CLASS(NMainFrm, wxFrame);

namespace {

// How long the program's end waits at most for the site to take what waits.
constexpr int kLastSendMs = 30000;

}  // namespace

NMainFrm::NMainFrm()
{
    Init();
}

NMainFrm::NMainFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
{
    Init();
    Create(parent, id, title, pos, size, style);
    AppendAccelerators();
    BuildLanguageMenu();

    webLinks = std::make_unique<WebLinks>();
    CreateKeptDialogs();

    LoadSettings();
    LoadBackgrounds();

    statusBar = new NMainStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP | wxBORDER_NONE, "statusBar");
    SetStatusBar(statusBar);

    SetUpLists();
    enteredRoomIndex = -1;
    ShowInformation(false);

    userNameText->SetLabelText(profileDlg->GetName());
    headerPanel->Layout();
    messageView->DragAcceptFiles(true);
    userLanguageFile = GetMainFrameHost().GetUserLanguageFile();

    // The Attendees, Messages and meeting pages stay built but out of the
    // notebook; the meeting page comes back while a meeting runs.
    notebook->SetSelection(0);
    notebook->RemovePage(6);
    notebook->RemovePage(1);
    notebook->RemovePage(1);
    QueuePageChanged();
    viewerWindow = 0;
}

void NMainFrm::CreateKeptDialogs()
{
    const long dialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    audioDevicesDlg = new NMikeCheckDlg(this, wxID_ANY, _("Audio Devices"), wxDefaultPosition,
                                        wxDefaultSize, dialogStyle);
    optionsDlg = new NOptionsDlg(this, ID_OPTIONS_DIALOG, _("Options"), wxDefaultPosition,
                                 wxDefaultSize, dialogStyle);
    profileDlg = new NProfileDlg(this, ID_PROFILE_DIALOG, _("Profile"), wxDefaultPosition,
                                 wxSize(400, 300), dialogStyle | wxRESIZE_BORDER);
    pollDlg = new NPollDlg(this, ID_POLL_DIALOG, _("Polling/Quiz"), wxDefaultPosition,
                           wxSize(400, 300), dialogStyle | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    audioDevicesDlg->SetHelpLink([this](const wxString& topic) { return webLinks->GetHelpUrl(topic); });
}

void NMainFrm::Init()
{
    slidesAsIcons = true;
    audioSpool = std::make_unique<UploadSpool>("audio pieces");
    screenSpool = std::make_unique<UploadSpool>("screen movies");
}

bool NMainFrm::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style)
{
    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // The toolbar lies outside the sizer; the window is kept wide enough to
    // show all its tools rather than hide some behind the overflow arrow.
    const int toolsWidth = toolBar->GetBestSize().x;
    if (GetClientSize().x < toolsWidth) {
        SetMinClientSize(wxSize(toolsWidth, GetMinClientSize().y));
        SetClientSize(toolsWidth, GetClientSize().y);
    }
    Centre(wxBOTH);
    return true;
}

NMainFrm::~NMainFrm()
{
    // A window that goes while its meeting's audio runs: the capture threads
    // post to the status bar, so they end before it does.
    if (recorder || echoRecorder || secondInputRecorder)
        StopAudioRecording();
    SaveSettings();
    AnswerWaitingCommands();
    GetMainFrameHost().MainFrameDestroyed(this);
    SetViewerBackgrounds(nullptr);
    for (BackgroundFile* background : backgrounds) delete background;
    backgrounds.clear();
    ClearRegistrationRows();
    // The attendee records of the list's rows and the last poll question.
    ClearAttendeeList();
    delete runningPollQuestion;
    runningPollQuestion = nullptr;
    delete skypeLink;
    skypeLink = nullptr;
    ClearSkypeContacts();
    // A sharing frame sends its end through a room's connection or the joined
    // one: it goes before the rooms (child windows, destroyed after this) and
    // the joined connection.
    delete hostShareFrame;
    hostShareFrame = nullptr;
    delete joinedShareFrame;
    joinedShareFrame = nullptr;
    // The program ends: what still waits for the site has its last chance
    // while the site answers (the window is gone: nothing waits to be
    // painted), and what the site never took is told to the host.
    const size_t unsent = audioSpool->Finish(kLastSendMs) + screenSpool->Finish(kLastSendMs);
    if (unsent > 0)
        ReportError(_("Couldn't send %d pieces of the meeting's audio and screen: the site did not take them."),
                    int(unsent));
    if (joinedSiteConnection) {
        SetEventContext(nullptr, wxString(), wxString(), wxString());
        delete joinedSiteConnection;
        joinedSiteConnection = nullptr;
    }
    meetingPopupMenu.reset();
    attendeePopupMenu.reset();
    webLinks.reset();
}

void NMainFrm::QueuePageChanged()
{
    wxBookCtrlEvent event(wxEVT_NOTEBOOK_PAGE_CHANGED, ID_NOTEBOOK, -1, -1);
    event.SetEventObject(notebook);
    GetEventHandler()->AddPendingEvent(event);
}

wxBitmapBundle NMainFrm::GetBitmapResource(const wxString& name)
{
    return FindBuiltInPicture(name);
}

NRoomDlg* NMainFrm::GetRoom(int index) const
{
    if (index == -1)
        index = roomCombo->GetSelection();
    if (index < 0 || index >= static_cast<int>(roomCombo->GetCount()))
        return nullptr;
    return static_cast<NRoomDlg*>(roomCombo->GetClientData(index));
}

void NMainFrm::Pending(const char* name, Guard guard, Answer answer)
{
    std::unique_ptr<ReentryGuard> taken;
    if (guard == Guard::Take) {
        taken = std::make_unique<ReentryGuard>(MainFrameBusy);
        if (!taken->Acquired())
            return;
    }
    pendingCalls.emplace_back(name);
    LogVerbose("%s: not available in this version", name);
    if (answer == Answer::Error)
        AnswerCommand(false);
}

