// Switching the interface language while the program runs: the language
// menu's commands, the user's own catalogs, new translations, and re-setting
// every text of the window in the new language.
#include "mainframe/MainFrm.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PendingDialogs.h"
#include "platform/NotebookTabs.h"
#include "room/NRoomDlg.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"

using namespace mainframe_ids;

namespace {

// An id and the English text it is labelled with.
struct IdText {
    int id;
    // The English text doubles as the lookup key. wxTRANSLATE only marks it for extraction into
    // the catalogs and leaves it untranslated, so one static table serves any language; the
    // translation happens at use, in wxGetTranslation.
    const char* text;
};

// Menu item labels, as the items were created.
const IdText kMenuLabels[] = {
    {ID_NEW_ROOM, wxTRANSLATE("New Meeting Room...")},
    {ID_OPEN_ROOM_FILE, wxTRANSLATE("Open Meeting Room File...")},
    {ID_SAVE_ROOM_FILE, wxTRANSLATE("Save Meeting Room to File...")},
    {ID_IMPORT_RECORDING, wxTRANSLATE("Import Recording...")},
    {ID_EXPORT_RECORDING, wxTRANSLATE("Export Recording...")},
    {ID_VIEW_ROOM_PAGE, wxTRANSLATE("View Meeting Room Page")},
    {ID_UPDATE_ROOM, wxTRANSLATE("Update Meeting Room...")},
    {ID_LOAD_LANGUAGE_FILE, wxTRANSLATE("Load Language File...")},
    {ID_SELECT_LANGUAGE, wxTRANSLATE("Select Language")},
    {ID_LANGUAGE_FIRST, wxTRANSLATE("(Default language)")},
    {ID_NEW_LANGUAGE_FILE, wxTRANSLATE("New Language File...")},
    {ID_EXIT, wxTRANSLATE("Exit")},
    {ID_DELETE, wxTRANSLATE("Delete...")},
    {ID_SELECT_ALL, wxTRANSLATE("Select All")},
    {ID_ROOM_PROPERTIES, wxTRANSLATE("Meeting Room Properties...")},
    {ID_MEETING_PROPERTIES, wxTRANSLATE("Meeting Properties...")},
    {ID_PROFILE, wxTRANSLATE("Profile...")},
    {ID_OPTIONS, wxTRANSLATE("Options...")},
    {ID_NEW_MEETING, wxTRANSLATE("New Meeting")},
    {ID_START_MEETING, wxTRANSLATE("Start Meeting")},
    {ID_END_MEETING, wxTRANSLATE("End Meeting")},
    {ID_SEND_INVITATION, wxTRANSLATE("Send Invitation...")},
    {ID_SHOW_INFORMATION, wxTRANSLATE("Show Information")},
    {ID_SHOW_VIEWER, wxTRANSLATE("Show Meeting Viewer")},
    {ID_IMPORT_PRESENTATION, wxTRANSLATE("Import Presentation...")},
    {ID_SHARE_SCREEN, wxTRANSLATE("Share Screen")},
    {ID_SHARE_WHITEBOARD, wxTRANSLATE("Share Whiteboard")},
    {ID_SHARE_PICTURE, wxTRANSLATE("Share Picture...")},
    {ID_SEND_SCREENSHOT, wxTRANSLATE("Send Screenshot")},
    {ID_SEND_FILE, wxTRANSLATE("Send File...")},
    {ID_POLL, wxTRANSLATE("Polling/Quiz...")},
    {ID_ROOM_CHECK, wxTRANSLATE("Meeting Room Check...")},
    {ID_AUDIO_DEVICES, wxTRANSLATE("Audio Devices...")},
    {ID_RECORDING, wxTRANSLATE("Recording")},
    {ID_RECORD_ASK, wxTRANSLATE("Ask Me Every Time")},
    {ID_RECORD_ALWAYS, wxTRANSLATE("Always Record")},
    {ID_RECORD_NEVER, wxTRANSLATE("Don't Record")},
    {ID_MUTE_AUDIO_1, wxTRANSLATE("Mute Audio 1")},
    {ID_MUTE_AUDIO_2, wxTRANSLATE("Mute Audio 2")},
    {ID_HELP_CONTENTS, wxTRANSLATE("Help Contents")},
    {ID_FAQ, wxTRANSLATE("FAQ")},
    {ID_CHECK_UPDATES, wxTRANSLATE("Check for Updates")},
    {ID_REPORT_PROBLEM, wxTRANSLATE("Report a Problem")},
    {ID_SEND_FEEDBACK, wxTRANSLATE("Send Feedback")},
    {ID_CURRENT_LOG, wxTRANSLATE("Current Session Log")},
    {ID_PREVIOUS_LOG, wxTRANSLATE("Previous Session Log")},
    {ID_PROGRAM_LOG, wxTRANSLATE("Show Program Log")},
};

// Matched to the menus by position, so the order here has to be that of the menu bar.
const char* const kMenuTitles[] = {wxTRANSLATE("File"), wxTRANSLATE("Edit"), wxTRANSLATE("Meeting"),
                                   wxTRANSLATE("Tools"), wxTRANSLATE("Help")};

const IdText kMainToolHelp[] = {
    {ID_TOOL_NEW, wxTRANSLATE("New meeting")},
    {ID_TOOL_INVITE, wxTRANSLATE("Send meeting invitation")},
    {ID_TOOL_START, wxTRANSLATE("Start/replay meeting")},
    {ID_TOOL_STOP, wxTRANSLATE("End/leave meeting")},
    {ID_TOOL_VIEWER, wxTRANSLATE("Show meeting viewer")},
    {ID_TOOL_SHARE_SCREEN, wxTRANSLATE("Share screen")},
    {ID_TOOL_WHITEBOARD, wxTRANSLATE("Share whiteboard")},
    {ID_TOOL_PICTURE, wxTRANSLATE("Share picture")},
    {ID_TOOL_SCREENSHOT, wxTRANSLATE("Send screenshot")},
    {ID_TOOL_SEND_FILE, wxTRANSLATE("Send file")},
    {ID_TOOL_POLL, wxTRANSLATE("Polling/quiz")},
};

const IdText kSlidesToolHelp[] = {
    {ID_TOOL_IMPORT_PRESENTATION, wxTRANSLATE("Import presentation")},
    {ID_TOOL_DELETE_PRESENTATION, wxTRANSLATE("Delete presentation")},
    {ID_TOOL_ICON_VIEW, wxTRANSLATE("Icon view")},
    {ID_TOOL_LIST_VIEW, wxTRANSLATE("List view")},
    {ID_TOOL_PREVIOUS_SLIDE, wxTRANSLATE("Previous slide")},
    {ID_TOOL_NEXT_SLIDE, wxTRANSLATE("Next slide")},
    {ID_TOOL_REFRESH_SLIDES, wxTRANSLATE("Refresh slides")},
};

const IdText kRegistrationsToolHelp[] = {
    {ID_TOOL_SHOW_REGISTRATIONS, wxTRANSLATE("Show selections")},
    {ID_TOOL_REFRESH_REGISTRATIONS, wxTRANSLATE("Refresh registrations")},
};

const IdText kReportsToolHelp[] = {
    {ID_TOOL_SEARCH_REPORTS, wxTRANSLATE("Search selections")},
    {ID_TOOL_SHOW_REPORTS, wxTRANSLATE("Show selections")},
    {ID_TOOL_REFRESH_REPORTS, wxTRANSLATE("Refresh reports")},
};

const char* const kPageTitles[] = {wxTRANSLATE("Meetings"), wxTRANSLATE("Presentations"),
                                   wxTRANSLATE("Registrations"), wxTRANSLATE("Reports")};

template <size_t N>
void SetToolHelp(wxToolBar* bar, const IdText (&tools)[N])
{
    for (const IdText& tool : tools)
        bar->SetToolShortHelp(tool.id, wxGetTranslation(tool.text));
}

// Headers are matched to columns from the left. The loop stops after the last existing column, so
// with three headers and a list of two columns the third is ignored; columns beyond the given
// headers keep their text.
void SetHeaders(wxListCtrl* list, std::initializer_list<const char*> headers)
{
    int column = 0;
    for (const char* header : headers) {
        if (column >= list->GetColumnCount())
            return;
        wxListItem item;
        // With only the text in the mask, SetColumn leaves width and alignment as they are.
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(wxGetTranslation(header));
        list->SetColumn(column++, item);
    }
}

// The fixed labels of a page in their order, the given texts that show
// changing values left out.
std::vector<wxStaticText*> PageLabels(wxWindow* page, std::initializer_list<const wxWindow*> values)
{
    // GetChildren returns the direct children in the order they were created, and the callers
    // count on that order. Labels inside nested panels are not found.
    std::vector<wxStaticText*> labels;
    for (wxWindow* child : page->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (label && std::find(values.begin(), values.end(), child) == values.end())
            labels.push_back(label);
    }
    return labels;
}

// The first text goes to the first fixed label of the page, the second to the second. On
// attendeesPage the two value texts are left out, so "Meeting URL:" and "Meeting ID:" go to the
// first two labels that remain. A changing text missing from values would take a caption itself
// and push the later ones along. Surplus texts are dropped, surplus labels keep what they show.
void SetLabels(wxWindow* page, std::initializer_list<const wxWindow*> values,
               std::initializer_list<const char*> texts)
{
    const std::vector<wxStaticText*> labels = PageLabels(page, values);
    size_t i = 0;
    for (const char* text : texts) {
        if (i < labels.size())
            labels[i++]->SetLabel(wxGetTranslation(text));
    }
    page->Layout();
}

// A null window is allowed, since callers pass the result of FindWindow directly.
void SetTip(wxWindow* window, const char* text)
{
    if (window)
        window->SetToolTip(wxGetTranslation(text));
}

// Writes the language chosen to the root group, so that the next start uses
// it whether or not it could be loaded now.
void WriteLanguageSettings(const wxString& name, const wxString& userFile)
{
    // Get(false) does not create a config object on demand; without one there is nowhere to write
    // and the choice is not kept.
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    // The config object is shared, so its current group is restored after the write; code using
    // relative keys would otherwise go on in the root group.
    const wxString path = config->GetPath();
    config->SetPath("/");
    config->Write("Language", name);
    config->Write("UserLanguageFile", userFile);
    config->SetPath(path);
    config->Flush();
}

}  // namespace

// Returns whether the language could be loaded. Only then are the window's texts set again. The
// choice is written in both cases, so false means that the old texts stay on screen while the
// settings already name the new language.
bool NMainFrm::ApplyLanguage(const wxString& name, const wxString& userFile)
{
    const bool selected = GetMainFrameHost().SelectLanguage(name, userFile);
    if (selected) {
        SaveSettings();
        RelabelControls();
    }
    WriteLanguageSettings(name, userFile);
    return selected;
}

// Switching rebuilds the room objects and the kept dialogs, which a running
// meeting still uses: the language commands wait until it has ended, as the
// disabled menu item says.
void NMainFrm::OnSelectLanguage(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired() || meetingRunning || !languageMenu)
        return;
    // The user's entry is known by its id: its label may carry the mark in
    // another language than the current one.
    wxString name, userFile;
    // Three cases lead to ApplyLanguage. The user's entry gives a name and a file, a listed
    // language gives the name alone, and ID_LANGUAGE_FIRST leaves both empty for the default
    // language. An id that is none of these ends the handler without a change.
    if (event.GetId() == userLanguageId) {
        name = userLanguageName;
        userFile = userLanguageFile;
    } else if (event.GetId() != ID_LANGUAGE_FIRST) {
        const auto entry = languageDescriptions.find(event.GetId());
        if (entry == languageDescriptions.end())
            return;
        name = entry->second;
    }
    ApplyLanguage(name, userFile);
}

// The file dialog opens at the user's catalog in use. The busy flag is held while it is open, so
// other guarded handlers return at once. An empty name is passed on, which leaves it to
// LoadLanguageFile to find out the language.
void NMainFrm::OnLoadLanguageFile(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired() || meetingRunning)
        return;
    const wxFileName current(GetMainFrameHost().GetUserLanguageFile());
    const wxString path = wxFileSelector(_("Select File"), current.GetPath(), current.GetFullName(), "mo",
                                         "*.mo", wxFD_OPEN | wxFD_FILE_MUST_EXIST, nullptr);
    if (!path.empty())
        LoadLanguageFile(path, wxString());
}

// Loads a catalog of the user's and enters it in the language menu. The language's name comes from
// a .po file beside it if there is one, else from languageName; if that leaves it empty, the user
// is asked. Cancelling the question returns false before a member of the window is changed.
bool NMainFrm::LoadLanguageFile(const wxString& path, const wxString& languageName)
{
    MainFrameHost& host = GetMainFrameHost();
    wxString name = languageName;
    wxString po = path;
    po.Replace(".mo", ".po");
    if (wxFileName::FileExists(po))
        name = host.ReadPoLanguage(po);
    if (name.empty()) {
        const wxArrayString languages = host.ListAllLanguages();
        wxSingleChoiceDialog chooser(nullptr, _("Choose a language:"), _("Input"), languages);
        chooser.SetSize(200, 150);
        chooser.Centre();
        if (chooser.ShowModal() != wxID_OK)
            return false;
        const int chosen = chooser.GetSelection();
        if (chosen < 0 || chosen >= static_cast<int>(languages.size()))
            return false;
        name = languages[chosen];
    }
    userLanguageFile = path;

    const bool selected = host.SelectLanguage(name, path);
    if (selected) {
        // One entry for the user's catalog, relabelled when another is loaded.
        if (languageMenu) {
            const wxString label = name + _(" [user-defined]");
            wxMenuItem* entry = userLanguageId ? languageMenu->FindItem(userLanguageId) : nullptr;
            const size_t count = languageMenu->GetMenuItemCount();
            // The new id follows that of the menu's last item: if that is ID_LANGUAGE_FIRST + 4,
            // the entry gets ID_LANGUAGE_FIRST + 5, and an empty menu begins with
            // ID_LANGUAGE_FIRST. If the result lies outside the range up to ID_LANGUAGE_LAST, no
            // entry is appended, yet the catalog stays loaded.
            const int next = count ? languageMenu->FindItemByPosition(count - 1)->GetId() + 1 : ID_LANGUAGE_FIRST;
            if (entry) {
                entry->SetItemLabel(label);
            } else if (next >= ID_LANGUAGE_FIRST && next <= ID_LANGUAGE_LAST) {
                entry = languageMenu->AppendRadioItem(next, label);
                userLanguageId = next;
            }
            if (entry)
                entry->Check(true);
        }
        userLanguageName = name;
        SaveSettings();
        RelabelControls();
    }
    WriteLanguageSettings(name, path);
    return selected;
}

// Allowed during a meeting too, as it only creates a file: the running interface stays as it is
// until the finished .mo is loaded through OnLoadLanguageFile.
void NMainFrm::OnNewLanguageFile(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const MainFrameHost& host = GetMainFrameHost();
    if (!host.CheckPoEditor())
        return;
    const wxString source = host.GetLanguageSourceFile();
    // The user's own catalogs live with his data.
    const wxString target = wxFileSelector(_("Save As"), GetUserDataFolder("locale/"), wxEmptyString, "po", "*.po",
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT, nullptr);
    if (target.empty())
        return;
    // The third argument allows overwriting; the dialog has already asked about an existing file.
    if (!wxCopyFile(source, target, true)) {
        ReportError(_("Couldn't copy '%s' to '%s'."), source, target);
        return;
    }
    OpenUrlOrFile(target, false, false);
    ShowMessageBox(_("Select \"Catalog/Settings\" in the language editor to set the language for the file.\n"
                   "Select \"File/Save\" after editing to create a new language file. (.mo)"),
                   wxOK | wxICON_INFORMATION, this);
}

// Existing controls get new texts in place, while the kept dialogs and the room objects are made
// anew. Callers run it only after SelectLanguage succeeded, since the lookups here use the catalog
// loaded by then. A pointer to a kept dialog or a room taken before the call must not be used
// after it.
void NMainFrm::RelabelControls()
{
    wxBusyCursor busy;

    wxMenuBar* menuBar = GetMenuBar();
    for (const IdText& entry : kMenuLabels) {
        if (menuBar->FindItem(entry.id))
            menuBar->SetLabel(entry.id, wxGetTranslation(entry.text));
    }
    // This label holds the program's name and so cannot stand in the table; the title block of
    // UpdateControls builds it in the same way.
    if (menuBar->FindItem(ID_ABOUT))
        menuBar->SetLabel(ID_ABOUT,
                          wxString::Format(_("About %s"), GetMainFrameHost().GetDisplayName()) + "...");
    for (size_t i = 0; i < WXSIZEOF(kMenuTitles) && i < menuBar->GetMenuCount(); ++i)
        menuBar->SetMenuLabel(i, wxGetTranslation(kMenuTitles[i]));
    // SetLabel replaced the whole item text, shortcut included, so AppendAccelerators has to come
    // after the labels.
    AppendAccelerators();
    ShowServiceAvailability();

    SetToolHelp(toolBar, kMainToolHelp);
    SetTip(statusBar->FindWindow(ID_MUTE_1_BUTTON), wxTRANSLATE("Mute Audio 1"));
    SetTip(statusBar->FindWindow(ID_MUTE_2_BUTTON), wxTRANSLATE("Mute Audio 2"));

    // Built again, translated, at the next right click.
    meetingPopupMenu.reset();

    for (size_t i = 0; i < WXSIZEOF(kPageTitles) && i < notebook->GetPageCount(); ++i) {
        if (notebook->GetPage(i) != livePage)
            notebook->SetPageText(i, wxGetTranslation(kPageTitles[i]));
    }
    ShowAllTabs(notebook);

    SetLabels(meetingsPage, {roomStatusText}, {wxTRANSLATE("Room Address:")});
    SetTip(roomCombo, wxTRANSLATE("Type the Internet address of a meeting room"));
    SetTip(goButton, wxTRANSLATE("Go to the meeting room"));
    SetTip(refreshButton, wxTRANSLATE("Refresh meetings"));
    SetTip(deleteRoomButton, wxTRANSLATE("Delete"));
    SetTip(editRoomButton, wxTRANSLATE("Edit..."));
    SetTip(viewPageButton, wxTRANSLATE("View Web page"));
    SetHeaders(meetingsList, {wxTRANSLATE("Meeting Title"), wxTRANSLATE("Time"), wxTRANSLATE("Status")});

    SetHeaders(attendeesList, {wxTRANSLATE("Name"), wxTRANSLATE("Time"), wxTRANSLATE("Status")});
    SetLabels(attendeesPage, {attendeeStatusText, meetingIdText},
              {wxTRANSLATE("Meeting URL:"), wxTRANSLATE("Meeting ID:")});
    if (auto* send = dynamic_cast<wxButton*>(messagesPage->FindWindow(ID_SEND_BUTTON))) {
        send->SetLabel(_("Send"));
        SetTip(send, wxTRANSLATE("Send message"));
    }
    SetLabels(messagesPage, {}, {wxTRANSLATE("Send message to:")});

    SetToolHelp(slidesToolBar, kSlidesToolHelp);
    SetHeaders(registrationsList, {wxTRANSLATE("Name"), wxTRANSLATE("Email"), wxTRANSLATE("Time")});
    SetToolHelp(registrationsToolBar, kRegistrationsToolHelp);
    SetToolHelp(reportsToolBar, kReportsToolHelp);
    SetReportSearchHint();
    reportsToolBar->Realize();
    SetTip(infoButton, wxTRANSLATE("Show/hide information"));

    // ShowInformation ignores a request for the state it is already in, so the panel is hidden
    // first. Showing it again calls UpdateInformation, which fills it anew under the new language.
    if (infoPanel->IsShown()) {
        ShowInformation(false);
        ShowInformation(true);
    }
    Layout();

    // The kept dialogs take their texts when they are made: each is made
    // again, its settings saved first.
    optionsDlg->SaveSettings();
    profileDlg->SaveProfile();
    audioDevicesDlg->SaveSettings();
    // The element type is spelled out because the four pointers have different classes. Destroy
    // leaves the members pointing at dialogs that are going away, so CreateKeptDialogs has to
    // follow before anything uses them.
    for (wxWindow* dialog : std::initializer_list<wxWindow*>{optionsDlg, profileDlg, pollDlg, audioDevicesDlg})
        dialog->Destroy();
    CreateKeptDialogs();

    Refresh();

    // The room objects are made again in the new language.
    const NRoomDlg* room = GetRoom(-1);
    // The address is copied before LoadRooms, after which the room pointer must not be used. With
    // no current room it stays empty and nothing is reopened.
    const wxString roomAddress = room ? room->GetRoomURL() : wxString();
    LoadRooms();
    if (!roomAddress.empty())
        OpenRoomAddress(roomAddress, nullptr, 0);

    // Queued rather than called, so that it is handled after the language command has returned and
    // given up the busy flag. The integer tells the handler what caused the update.
    wxCommandEvent update(wxEVT_MENU, ID_UPDATE_ROOM);
    update.SetInt(kUpdateAfterLanguageSwitch);
    GetEventHandler()->AddPendingEvent(update);
    // The room objects are new, so the states that depend on them and the meetings list are set
    // again when UpdateControls next runs.
    RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
}
