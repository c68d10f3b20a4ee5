// The Registrations page: the registrations of one meeting of the entered
// room as the site's registration script collected them, sorted by column,
// deleted on the site and written into a report that opens at once.
#include "mainframe/MainFrm.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/wfstream.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/Registration.h"
#include "meeting/RegistrationListFile.h"
#include "net/SiteFailure.h"
#include "platform/SecureRandom.h"
#include "room/NRoomDlg.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// The widest the meeting chooser grows, in pixels: a long title is cut
// rather than push the page's tools out of sight.
constexpr int kLongestChooserWidth = 480;

// Addresses sort by domain, then by user.
wxString EmailSortKey(const wxString& email)
{
    const int at = email.Find('@');
    if (at == wxNOT_FOUND)
        return email + email;
    return email.Mid(at + 1) + email.Left(at);
}

int Directed(int order, int direction)
{
    return order < 0 ? -direction : order > 0 ? direction : 0;
}

Registration* RowRegistration(const wxListCtrl& list, long row)
{
    return reinterpret_cast<Registration*>(list.GetItemData(row));
}

}  // namespace

std::vector<long> NMainFrm::SelectedRows(const wxListCtrl& list)
{
    std::vector<long> rows;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

NMeetingInfoDlg* NMainFrm::GetRegistrationMeeting() const
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return nullptr;
    const int index = registrationMeetingChoice->GetSelection();
    if (index < 0 || static_cast<size_t>(index) >= room->meetings.size())
        return nullptr;
    return room->meetings[static_cast<size_t>(index)];
}

void NMainFrm::ShowRegistrationsPage()
{
    if (registrationMeetingsStale) {
        registrationMeetingChoice->Clear();
        NRoomDlg* room = GetRoom(-1);
        if (room && room->entered && room->LoginAsHost) {
            // A recording is a record of its own that nobody registers for:
            // with one selected, the chooser starts at the first meeting.
            const NMeetingInfoDlg* selected = GetSelectedMeeting();
            if (selected && selected->status == MeetingRecorded) {
                selected = nullptr;
                for (const NMeetingInfoDlg* meeting : room->meetings)
                    if (meeting->status != MeetingRecorded) {
                        selected = meeting;
                        break;
                    }
            }
            for (const NMeetingInfoDlg* meeting : room->meetings) {
                const int entry = registrationMeetingChoice->Append(meeting->GetMeetingTitle());
                if (selected && meeting->id == selected->id)
                    registrationMeetingChoice->SetSelection(entry);
            }
        }
        // The toolbar keeps a control at the size it had when added: grown
        // to the longest title, the chooser shows the titles whole.
        registrationMeetingChoice->InvalidateBestSize();
        registrationMeetingChoice->SetMinSize(wxSize(std::min(registrationMeetingChoice->GetBestSize().x,
                                                              kLongestChooserWidth),
                                                     -1));
        registrationMeetingChoice->SetSize(registrationMeetingChoice->GetMinSize().x, -1);
        registrationsToolBar->Realize();
        registrationMeetingsStale = false;
    }
    LoadRegistrations();
    EnableItems({ID_SELECT_ALL}, true);
}

bool NMainFrm::HasRegistrations(NRoomDlg& room, const NMeetingInfoDlg& meeting)
{
    wxBusyCursor busy;
    wxArrayString names;
    // The site makes the folder with the meeting's first registration.
    return room.site.ScriptListDir(names, JoinPath(meeting.GetFolder(), "nregistrations"), ".xml", 0) &&
           !names.empty();
}

void NMainFrm::ClearRegistrationRows()
{
    for (long row = 0; row < registrationsList->GetItemCount(); ++row)
        delete RowRegistration(*registrationsList, row);
    registrationsList->DeleteAllItems();
    registrationsMeetingId = 0;
}

void NMainFrm::FillRegistrationRows(std::vector<Registration*>& registrations)
{
    ClearRegistrationRows();
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        Registration* registration = *it;
        const long row = registrationsList->InsertItem(0, registration->GetValue("fullname"), 0);
        registrationsList->SetItem(row, 1, registration->GetValue("email"));
        wxString time;
        if (registration->submitTime >= 0)
            time = wxDateTime(wxLongLong(registration->submitTime)).Format("%x %H:%M");
        registrationsList->SetItem(row, 2, time);
        registrationsList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(registration));
    }
    registrations.clear();
}

void NMainFrm::LoadRegistrations()
{
    wxBusyCursor busy;
    NMeetingInfoDlg* meeting = GetRegistrationMeeting();
    // Another meeting's rows go at once; the shown meeting's stay until its
    // list is read again, so that a failed refresh keeps what was there.
    if (!meeting || meeting->id != registrationsMeetingId) {
        ClearRegistrationRows();
        registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, false);
        // A list file name of another meeting must never be written to.
        registrationFile.clear();
    }
    if (!meeting)
        return;
    NRoomDlg* room = GetRoom(-1);
    const wxString folder = JoinPath(meeting->GetFolder(), "nregistrations");
    wxArrayString names;
    const auto keepShown = [&](const wxString& why) {
        // Rows shown before are the last ones read; without any, the list
        // says it was not read rather than "none".
        registrationsUnread = registrationsList->GetItemCount() == 0;
        ReportErrorText(why);
    };
    if (!room->WithSiteLogin([&] { return room->site.ScriptListDir(names, folder, ".xml", 0); })) {
        // The site makes the folder with the meeting's first registration.
        if (room->site.GetReplyText().StartsWith("ERROR: folder not found")) {
            ClearRegistrationRows();
            registrationFile.clear();
            registrationsUnread = false;
            return;
        }
        keepShown(SiteFailureMessage(room->site.GetHttp(), room->RoomURL,
                                     wxString::Format(_("Couldn't list directory '%s'"), folder),
                                     room->site.GetReplyText()));
        return;
    }
    if (!names.empty() && !IsPlainListedName(names[0])) {
        Log("Ignored the listed name '%s' in '%s'.", names[0], folder);
        names.clear();
    }
    if (names.empty()) {
        ClearRegistrationRows();
        registrationFile.clear();
        registrationsUnread = false;
        return;
    }
    std::vector<Registration*> registrations;
    RegistrationListFile file(JoinPath(folder, names[0]), &room->site, &registrations);
    if (!room->WithSiteLogin([&] { return file.Load(); })) {
        for (Registration* registration : registrations) delete registration;
        keepShown(SiteFailureMessage(room->site.GetHttp(), room->RoomURL,
                                     _("Couldn't download information from server."), room->site.GetReplyText()));
        return;
    }
    registrationsUnread = false;
    registrationFile = names[0];
    registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, false);
    FillRegistrationRows(registrations);
    registrationsMeetingId = meeting->id;
}

int NMainFrm::CompareRegistrations(wxIntPtr first, wxIntPtr second, int column) const
{
    const auto* a = reinterpret_cast<const Registration*>(first);
    const auto* b = reinterpret_cast<const Registration*>(second);
    if (column < 0 || column >= static_cast<int>(registrationSortDirections.size()))
        return 0;
    const int direction = registrationSortDirections[static_cast<size_t>(column)];
    switch (column) {
    case 0:
        return Directed(a->GetValue("fullname").compare(b->GetValue("fullname")), direction);
    case 1:
        return Directed(EmailSortKey(a->GetValue("email")).compare(EmailSortKey(b->GetValue("email"))), direction);
    case 2:
        return Directed(a->submitTime < b->submitTime ? -1 : a->submitTime > b->submitTime ? 1 : 0, direction);
    default:
        return 0;
    }
}

void NMainFrm::OnRegistrationColumnClick(wxListEvent& event)
{
    // Pictures 1 and 2 of the list's pictures are the header arrows.
    SortListByColumn(
        registrationSortDirections, *registrationsList, event.GetColumn(), 1, 2,
        [this](wxIntPtr a, wxIntPtr b, int column) { return CompareRegistrations(a, b, column); }, true);
}

void NMainFrm::OnRegistrationSelected(wxListEvent&)
{
    EnableItems({ID_DELETE}, true);
    registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, true);
    if (infoPanel->IsShown())
        UpdateInformation(registrationsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED),
                          _("Registrations"));
}

void NMainFrm::OnRegistrationDeselected(wxListEvent&)
{
    registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, false);
    EnableItems({ID_DELETE}, false);
}

void NMainFrm::OnShowRegistrations(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        WriteRegistrationReport();
}

void NMainFrm::OnShowRegistrations(wxListEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        WriteRegistrationReport();
}

void NMainFrm::OnRegistrationMeetingChosen(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        LoadRegistrations();
}

void NMainFrm::OnRefreshRegistrations(wxCommandEvent&)
{
    LoadRegistrations();
}

void NMainFrm::OnSelectAll(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const int selection = notebook->GetSelection();
    const wxString page = selection >= 0 ? notebook->GetPageText(static_cast<size_t>(selection)) : wxString();
    wxListCtrl* list = page == _("Reports") ? reportsList : page == _("Registrations") ? registrationsList : nullptr;
    if (!list)
        return;
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void NMainFrm::WriteRegistrationReport()
{
    NMeetingInfoDlg* meeting = GetRegistrationMeeting();
    const int format = registrationFormatChoice->GetSelection();
    if (!meeting || format < Registration::FormatHtml || format > Registration::FormatCsv)
        return;
    static const char* const extensions[] = {"html", "xml", "txt", "csv"};
    const wxString file = wxString::Format("%sdravo_registrations%d.%s", GetTempFolder(),
                                           static_cast<int>(SecureRandomSmall()), extensions[format]);
    if (wxFileExists(file))
        wxRemoveFile(file);
    wxFileOutputStream stream(file);
    if (!stream.IsOk()) {
        ReportError(_("Couldn't write to file '%s'."), file);
        return;
    }
    std::vector<const Registration*> selected;
    for (long row : SelectedRows(*registrationsList))
        selected.push_back(RowRegistration(*registrationsList, row));
    // Forms may have changed between registrations: the table has a column for every field.
    const wxArrayString columns = Registration::ReportColumns(selected);
    const Registration* last = nullptr;
    int number = 1;
    for (const Registration* registration : selected) {
        wxString text;
        if (number == 1)
            text = registration->WriteReportHeader(
                format, wxString::Format(_("'%s' Registration Report"), meeting->GetMeetingTitle()), &columns);
        text += registration->WriteReportRow(format, number++, &columns);
        if (!WriteTextFile(stream, text, wxConvUTF8))
            return;
        last = registration;
    }
    if (last && !WriteTextFile(stream, last->WriteReportFooter(format), wxConvUTF8))
        return;
    if (!stream.Close()) {
        ReportError(_("Couldn't write to file '%s'."), file);
        return;
    }
    OpenUrlOrFile(file, meetingRunning, false);
}

void NMainFrm::DeleteSelectedRegistrations()
{
    if (!GetRoom(-1))
        return;
    if (ShowMessageBox(_("Are you sure you want to delete the selected registrations?"),
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
        return;
    // The rows stay until the site's list is written: after a failure the
    // page still shows what the site holds.
    std::vector<const Registration*> removed;
    for (long row : SelectedRows(*registrationsList))
        removed.push_back(RowRegistration(*registrationsList, row));
    if (!removed.empty() && SaveRegistrations(removed)) {
        registrationsToolBar->EnableTool(ID_TOOL_SHOW_REGISTRATIONS, false);
        EnableItems({ID_DELETE}, false);
    }
}

bool NMainFrm::SaveRegistrations(const std::vector<const Registration*>& removed)
{
    NMeetingInfoDlg* meeting = GetRegistrationMeeting();
    if (!meeting || registrationFile.empty())
        return false;
    NRoomDlg* room = GetRoom(-1);
    // The site deletes them from its list under the list's lock, so that a
    // registration that came in since the list was shown stays. One line each:
    // submit time in seconds, e-mail and full name, as the list holds them.
    wxString lines;
    for (const Registration* gone : removed) {
        const wxString seconds =
            gone->submitTime >= 0 ? wxString::Format("%lld", static_cast<long long>(gone->submitTime / 1000)) : "";
        lines += seconds + "\t" + gone->GetValue("email") + "\t" + gone->GetValue("fullname") + "\n";
    }
    const wxScopedCharBuffer body = lines.utf8_str();
    const wxString url = JoinPath(room->site.GetSiteUrl(), MakeScriptUrl(meeting->GetFolder(), "nregdelete", wxString())) +
                         room->site.GetAuthQuery();
    UrlTransfer& http = room->site.GetHttp();
    const bool sent = room->WithSiteLogin([&] { return http.Post(url, body.data(), body.length(), true, false); });
    const wxString reply = sent ? room->site.GetReplyText() : wxString();
    if (!reply.StartsWith("OK")) {
        if (sent)
            Log("%s returns an invalid response:\n%s", UrlTransfer::AddressForLog(url), reply);
        if (!http.WasCancelled())
            ReportErrorText(SiteFailureMessage(http, room->RoomURL, _("Couldn't delete the selected registrations."),
                                               reply));
        return false;
    }
    // "OK", the number deleted and the number left. A selected row that the
    // site's list no longer holds as shown (changed or deleted meanwhile) is
    // not deleted: the user hears of it.
    wxArrayString parts = wxSplit(reply, '\n');
    long deleted = -1;
    const bool counted = parts.size() >= 2 && parts[1].Trim().ToLong(&deleted) && deleted >= 0;
    if (!counted) Log("%s returns an invalid response:\n%s", UrlTransfer::AddressForLog(url), reply);
    // The rows show the list as the site now holds it.
    LoadRegistrations();
    if (counted && size_t(deleted) < removed.size()) {
        ReportError(_("%d of %d selected registrations were not deleted: the site's list no longer holds them as "
                      "shown."),
                    int(removed.size() - size_t(deleted)), int(removed.size()));
        return false;
    }
    // Done without a box: the status line says how many went.
    if (counted)
        SetStatusText(wxString::Format(_("Registrations deleted: %d."), int(deleted)), 0);
    return true;
}
