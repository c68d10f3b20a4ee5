// The Reports page: the meeting logs the site keeps in the room's nlogs
// folder, deleted on the site or turned into an activity report (optionally
// limited to search words) that opens at once.
#include "mainframe/MainFrm.h"

#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <memory>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "meeting/HtmlReportWriter.h"
#include "meeting/TextReportWriter.h"
#include "meeting/XmlReportWriter.h"
#include "net/SiteFailure.h"
#include "room/NRoomDlg.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/OperationProgress.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"

using namespace mainframe_ids;

namespace {

// LoadReports lists this folder and GetLogPath builds paths in it, so a log found in the list is
// read and deleted in the same place.
const char kLogFolder[] = "nlogs";

// The numbers are the positions of the entries in reportFormatChoice, so reordering that control
// means reordering these cases. With nothing chosen the selection is -1, which falls to the
// default and gives null; the caller has to test for it.
std::unique_ptr<ReportWriter> MakeReportWriter(int format)
{
    switch (format) {
    case 0:
        return std::make_unique<HtmlReportWriter>();
    case 1:
        return std::make_unique<XmlReportWriter>();
    case 2:
        return std::make_unique<TextReportWriter>();
    default:
        return nullptr;
    }
}

}  // namespace

void NMainFrm::ShowReportsPage()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->entered)
        return;
    LoadReports();
    // The list is loaded first because LoadReports may select a row again, and the delete command
    // has to follow that final selection.
    EnableItems({ID_DELETE}, reportsList->GetSelectedItemCount() > 0);
    EnableItems({ID_SELECT_ALL}, true);
}

// Fetches the log listing and rebuilds reportsList and reportLogs together, since each row refers
// to its log by index. Only a host gets a list. If the listing fails, the old rows and logs both
// stay, so they still match.
void NMainFrm::LoadReports()
{
    wxBusyCursor busy;
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    wxArrayString lines;
    // Set before the request so that the early return on failure leaves it set; only a listing
    // that arrived clears it.
    reportsUnread = true;
    if (!room->WithSiteLogin([&] { return room->site.ScriptListDir(lines, kLogFolder, ".xml", 1); })) {
        ReportErrorText(SiteFailureMessage(room->site.GetHttp(), room->RoomURL,
                                           wxString::Format(_("Couldn't list directory '%s'"), kLogFolder),
                                           room->site.GetReplyText()));
        return;
    }
    reportsUnread = false;
    lines.Sort();

    // Two logs can share a display name: the selection follows the file.
    wxString selectedFile;
    const long selected = reportsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The name is looked up before reportLogs is cleared, as the row's index means nothing
    // afterwards. Only the first selected row is remembered, so a selection of several logs
    // shrinks to one.
    if (selected != -1 && static_cast<size_t>(reportsList->GetItemData(selected)) < reportLogs.size())
        selectedFile = reportLogs[static_cast<size_t>(reportsList->GetItemData(selected))].fileName;
    reportsList->DeleteAllItems();
    reportLogs.clear();

    for (const wxString& line : lines) {
        ListedLog log;
        if (!ParseLogListing(line, log)) {
            Log("Ignored the listed log '%s'.", line);
            continue;
        }
        reportLogs.push_back(log);
        // Rows go in at the top: the newest log comes first.
        const long row = reportsList->InsertItem(0, log.displayName, 0);
        reportsList->SetItem(row, 1, log.sizeText);
        // The item data ties the row to its log, because the two orders are opposite: sorted lines
        // A, B, C end up as rows C, B, A with item data 2, 1, 0.
        reportsList->SetItemData(row, static_cast<long>(reportLogs.size() - 1));
        if (!selectedFile.empty() && log.fileName == selectedFile)
            reportsList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

// Goes through the item data, not the row number: of three logs, row 0 leads to reportLogs[2]. An
// index outside reportLogs gives an empty path.
wxString NMainFrm::GetLogPath(long row) const
{
    const auto index = static_cast<size_t>(reportsList->GetItemData(row));
    return index < reportLogs.size() ? wxString(kLogFolder) + "/" + reportLogs[index].fileName : wxString();
}

void NMainFrm::OnReportSelected(wxListEvent&)
{
    EnableItems({ID_DELETE}, true);
    reportsToolBar->EnableTool(ID_TOOL_SEARCH_REPORTS, true);
    reportsToolBar->EnableTool(ID_TOOL_SHOW_REPORTS, true);
}

void NMainFrm::OnReportDeselected(wxListEvent&)
{
    EnableItems({ID_DELETE}, false);
    reportsToolBar->EnableTool(ID_TOOL_SEARCH_REPORTS, false);
    reportsToolBar->EnableTool(ID_TOOL_SHOW_REPORTS, false);
}

void NMainFrm::OnRefreshReports(wxCommandEvent&)
{
    LoadReports();
}

void NMainFrm::OnShowReports(wxCommandEvent&)
{
    // The report shows dialogs, during which further commands can arrive; while the guard is held
    // by one of them, the others do nothing.
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        WriteActivityReport(wxEmptyString);
}

void NMainFrm::OnShowReports(wxListEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        WriteActivityReport(wxEmptyString);
}

void NMainFrm::OnSearchEnter(wxCommandEvent& event)
{
    OnSearchReports(event);
}

void NMainFrm::OnSearchReports(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const wxString words = reportSearchText->GetValue();
    // The translated hint sits in the field as ordinary text, so it counts as no input.
    if (words.empty() || words == _("Enter search words")) {
        ShowMessageBox(_("Missing search words"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    WriteActivityReport(words);
}

// Writes the selected logs into one temporary file through the chosen writer, then opens it. Empty
// searchWords means no search limit. It takes no guard itself: callers hold MainFrameBusy.
void NMainFrm::WriteActivityReport(const wxString& searchWords)
{
    NRoomDlg* room = GetRoom(-1);
    const std::vector<long> rows = SelectedRows(*reportsList);
    if (!room || rows.empty())
        return;
    std::unique_ptr<ReportWriter> writer = MakeReportWriter(reportFormatChoice->GetSelection());
    if (!writer)
        return;
    // The name is fixed for each format, so a new report replaces the previous one. The folder is
    // joined without a separator and has to end with one.
    const wxString file = GetTempFolder() + "dravo_report." + writer->GetExtension();
    if (wxFileExists(file))
        wxRemoveFile(file);
    wxFileOutputStream stream(file);
    if (!stream.IsOk()) {
        ReportError(_("Couldn't write to file '%s'."), file);
        return;
    }
    const wxString title = _("Activity Report");
    writer->Begin(&stream, &room->site, title, searchWords);
    const int count = static_cast<int>(rows.size());
    OperationProgressDialog progress(_("Progress"), wxString::Format(_("Processing '%s'..."), title), count,
                                     wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    // A log that cannot be read is left out, and the host is told which.
    wxArrayString unread;
    for (int k = 0; k < count; ++k) {
        progress.Update(k, wxEmptyString);
        const long row = rows[static_cast<size_t>(k)];
        if (!writer->AddLog(GetLogPath(row), reportsList->GetItemText(row)))
            unread.Add(reportsList->GetItemText(row));
    }
    // The writer works on the stream, so it finishes and goes away before the stream is closed.
    // The result of Close then decides whether the report counts as written.
    writer->End();
    writer.reset();
    const bool written = stream.Close();
    // Reaching the maximum lets wxPD_AUTO_HIDE dismiss the dialog before any message appears: with
    // three logs the values are 0, 1, 2 and now 3.
    progress.Update(count);
    if (!written) {
        ReportError(_("Couldn't write to file '%s'."), file);
        return;
    }
    if (!unread.empty()) {
        wxString names;
        // Two names, June and July, become 'June', 'July'.
        for (const wxString& name : unread) names += (names.empty() ? "'" : ", '") + name + "'";
        ReportError(_("The report leaves out the meeting logs that couldn't be read: %s"), names);
    }
    OpenUrlOrFile(file, meetingRunning, false);
}

void NMainFrm::DeleteSelectedLogs()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    if (ShowMessageBox(_("Are you sure you want to delete the selected logs?"),
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
        return;
    // The list is left alone during the loop, so the row numbers stay valid. A failed deletion is
    // reported and the rest go on; the reload then shows what the site still holds.
    for (long row : SelectedRows(*reportsList)) {
        const wxString path = GetLogPath(row);
        if (!room->site.RmFile(path, false))
            ReportError(_("Couldn't delete file '%s'."), path);
    }
    LoadReports();
}
