/*
 * Runs a series of tests against a room's site on the GUI thread and shows them as rows with a
 * status picture. RunTests drives it: FTP first for a host with FTP enabled, then the room's
 * address, PHP, latency and download speed, and for a host also a test meeting with uploads into
 * it. StartLine opens a row and FinishLine gives it its result. Close during a run only sets
 * abortRequested_, which the steps poll; RunTests then tidies the site and ends the dialog itself.
 */
#include "room/NRoomCheckDlg.h"

#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "options/ProfileRules.h"
#include "room/NRoomDlg.h"
#include "room/RoomPictures.h"
#include "util/ListColumns.h"
#include "util/Log.h"
#include "util/Shell.h"
#include "util/TextUtil.h"
#include "util/MessageBox.h"
#include "util/WindowThreadBusy.h"

#include <climits>
#include <memory>
#include <random>
#include <vector>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {

enum {
    ID_RESULTS = 10802,
    ID_GAUGE = 10803,
    ID_RUN_TESTS = 10804,
    ID_CLOSE = 10805,
    ID_HELP = 10806,
};

// Both the length of the shared upload buffer and the size of one large upload. kSmallUploadSize
// must not exceed it, because the small uploads send the start of the same buffer.
constexpr size_t kUploadBufferSize = 102400;
constexpr size_t kSmallUploadSize = 4000;

// Gives a number for the names of temporary files on the site. It is never negative, so the name
// has no minus sign, and the wide range makes a clash with an existing file unlikely.
int RandomNumber()
{
    std::random_device source;
    return std::uniform_int_distribution<int>(0, INT_MAX)(source);
}

// The meeting operations' progress shown on the dialog's gauge; Close does not
// cancel them (the test meeting must not stay on the site).
class GaugeProgress : public SiteProgress {
public:
    explicit GaugeProgress(wxGauge* gauge) : gauge_(gauge) {}
    int GetRange() const override { return gauge_->GetRange(); }
    bool Update(int value, const wxString&) override
    {
        // A value past the end is cut to the range: with a range of 12, an update to 15 shows as
        // 12.
        gauge_->SetValue(std::min(value, gauge_->GetRange()));
        // Inside a request: paint and Close only, never a queued call or a
        // timer that could start a request of its own.
        LetWindowsPaint(true);
        return true;
    }

private:
    // Not owned; the object lives on the stack for one operation, while the dialog keeps the
    // gauge.
    wxGauge* gauge_;
};

}  // namespace

// Bits per millisecond are the same as kilobits per second, so no further factor is needed: 307200
// bytes in 2000 ms are 2457600 / 2000 = 1228 kbps, rounded down. A time of zero counts as 1 ms to
// avoid a division by zero.
long CheckSpeedKbps(long long bytes, long elapsedMs)
{
    return static_cast<long>(bytes * 8 / (elapsedMs > 0 ? elapsedMs : 1));
}

wxIMPLEMENT_DYNAMIC_CLASS(NRoomCheckDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NRoomCheckDlg, wxDialog)
    EVT_CLOSE(NRoomCheckDlg::OnCloseWindow)
    EVT_BUTTON(ID_RUN_TESTS, NRoomCheckDlg::OnRunTestsClick)
    EVT_BUTTON(ID_CLOSE, NRoomCheckDlg::OnCloseClick)
    EVT_BUTTON(ID_HELP, NRoomCheckDlg::OnHelpClick)
wxEND_EVENT_TABLE()

NRoomCheckDlg::NRoomCheckDlg() = default;

NRoomCheckDlg::NRoomCheckDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                             const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

bool NRoomCheckDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                           const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    if (!wxDialog::Create(parent, id, caption, position, size, style)) return false;
    CreateControls();
    if (GetSizer()) {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    abortRequested_ = false;
    running_ = false;
    return true;
}

void NRoomCheckDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Meeting Room Check helps you verify that your Web site is set up\nproperly to "
                                "host a meeting room.\n\nWhen you click the Run Tests button, a series of "
                                "self-diagnostic\ntests will be performed.")),
             0, wxALIGN_LEFT | wxALL, 5);
    top->AddSpacer(5);
    results_ = new wxListCtrl(this, ID_RESULTS, wxDefaultPosition, wxSize(-1, 240),
                              wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    top->Add(results_, 0, wxGROW | wxALL, 5);
    gauge_ = new wxGauge(this, ID_GAUGE, 100, wxDefaultPosition, wxSize(250, 20), wxGA_HORIZONTAL);
    // Its place stays while it is hidden: the dialog is sized once, and the
    // buttons would otherwise be squeezed when it shows during a run.
    top->Add(gauge_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    runTests_ = new wxButton(this, ID_RUN_TESTS, _("Run Tests"));
    buttons->Add(runTests_, 0, wxALL, 5);
    close_ = new wxButton(this, ID_CLOSE, _("Close"));
    // Makes Esc act as a click on Close, so that it too passes the running_ test in OnCloseClick.
    SetEscapeId(ID_CLOSE);
    buttons->Add(close_, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, wxALL, 5);

    // The column fills the list and widens for a longer line (a long
    // translation, a larger font), which the list then scrolls to.
    results_->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 500);
    KeepListColumnsFitted(results_, 0);
    // The status constants given to InsertItem and SetItem are used as image indexes, so the
    // pictures must be added in the numbering of those constants.
    auto* images = new wxImageList(16, 16, true, 4);
    for (const char* name : {"img/check_running.xpm", "img/check_ok.xpm", "img/check_error.xpm",
                             "img/check_warning.xpm"})
        images->Add(GetRoomPicture(name));
    // AssignImageList hands the images over to the list control, which deletes them; with
    // SetImageList they would have to be deleted here.
    results_->AssignImageList(images, wxIMAGE_LIST_SMALL);
    gauge_->Hide();
}

void NRoomCheckDlg::OnRunTestsClick(wxCommandEvent&)
{
    if (!room_) {
        ShowMessageBox(_("Invalid meeting room."), wxOK | wxICON_INFORMATION, this);
        return;
    }
    RunTests(*room_);
}

// During a run RunTests is still active further down the call stack and uses the controls, so the
// click leaves a request and RunTests ends the dialog after its clean-up. With no run active the
// dialog ends at once.
void NRoomCheckDlg::OnCloseClick(wxCommandEvent&)
{
    close_->Disable();
    if (running_)
        abortRequested_ = true;
    else
        EndDialog(wxID_CANCEL);
}

void NRoomCheckDlg::OnCloseWindow(wxCloseEvent& event)
{
    if (running_) {
        abortRequested_ = true;
        // Vetoing keeps the window alive for the run that is using it; the dialog then goes when
        // RunTests reaches its abort end.
        if (event.CanVeto()) event.Veto();
        return;
    }
    EndDialog(wxID_CANCEL);
}

void NRoomCheckDlg::OnHelpClick(wxCommandEvent&)
{
    if (!helpUrl_.empty()) OpenUrlOrFile(helpUrl_, true, false);
}

// Returns the row's index, which FinishLine needs to replace the text and picture in place.
// nextLine_ has to equal the number of rows, which is why RunTests sets it to zero when it empties
// the list.
long NRoomCheckDlg::StartLine(const wxString& text, bool log)
{
    const long line = results_->InsertItem(nextLine_++, text, StatusRunning);
    FitListColumns(results_, 0);
    if (log) Log("%s", text);
    return line;
}

void NRoomCheckDlg::FinishLine(long line, const wxString& text, int status)
{
    results_->SetItem(line, 0, text, status);
    FitListColumns(results_, 0);
    Log("%s", text);
}

// Gives a waiting Close click the chance to arrive and returns whether an abort has been
// requested. The requests run on this thread, so without these calls between them the dialog would
// neither repaint nor notice Close.
bool NRoomCheckDlg::LetGuiRun()
{
    // The dialog is modal: its Close is the only input that can reach it.
    LetWindowsPaint(true);
    return abortRequested_;
}

void NRoomCheckDlg::SetGauge(int range, int value)
{
    // A range of 0 means keep the present one, so SetGauge(0, 3) moves the bar and nothing else.
    if (range > 0) gauge_->SetRange(range);
    gauge_->SetValue(value);
}

// Two flags tell how a run stopped. failed means that a test went wrong, and the run closes with
// an error line; abortRequested_ means that the user asked to close, and the dialog ends. A step
// that returns false says only that the run must stop. The flags are read after the clean-up, and
// an abort wins when both are set.
void NRoomCheckDlg::RunTests(NRoomDlg& room)
{
    wxBusyCursor busy;
    // Disabled until the run is over, so that a second run cannot start inside the first.
    runTests_->Disable();
    running_ = true;
    abortRequested_ = false;
    results_->DeleteAllItems();
    nextLine_ = 0;
    gauge_->Show();
    Layout();
    Log("Meeting room check '%s'", room.GetRoomURL());

    SitePhpExtension = room.GetPhpExt();
    CombinedScriptMode = true;
    SiteConnection& site = room.GetSite();
    const bool asHost = room.IsLoginAsHost();
    const bool useFtp = room.ftpEnabled;
    bool failed = false;
    wxString ftpTestFile;
    std::unique_ptr<NMeetingInfoDlg> meeting;
    std::vector<unsigned char> buffer;

    // Each step returns true to go on; the flow below ends at done or aborted.
    const auto ftpTests = [&]() {
        if (abortRequested_) return false;
        SetGauge(5, 1);
        long line = StartLine(_("Checking FTP server log in..."));
        wxString home;
        if (!room.ConnectFtp() || !site.GetFtp().FtpGetHomeDir("ftp://" + room.GetFTPServer(), home)) {
            FinishLine(line, wxString::Format(_("Couldn't connect to FTP server '%s'."), room.GetFTPServer()),
                       StatusError);
            // A failed log in is recorded but does not stop the run: returning true lets the tests
            // of the room's address and scripts follow. ftpTestFile is still empty here, so there
            // is nothing to remove later.
            failed = true;
            return true;
        }
        FinishLine(line, _("FTP server log in OK"), StatusOk);
        if (abortRequested_) return false;
        SetGauge(0, 2);
        line = StartLine(_("Checking FTP folder..."));
        SetGauge(0, 3);
        ftpTestFile = wxString::Format("check%d.txt", RandomNumber());
        static const char kTestBytes[] = "test";  // with its zero byte
        if (!site.FtpUploadData(JoinPath(room.GetFTPFolder(), ftpTestFile), kTestBytes, sizeof kTestBytes, false)) {
            FinishLine(line, _("Couldn't create files with FTP"), StatusError);
            failed = true;
            // Emptied because the upload failed: removeFtpTestFile takes a name that is set as a
            // file to delete.
            ftpTestFile.clear();
            return false;
        }
        SetGauge(0, 4);
        SetGauge(0, 5);
        FinishLine(line, _("FTP folder check OK"), StatusOk);
        return true;
    };

    // Times count GETs of path; -1 on a failure or an abort (failed tells which).
    const auto timeRequests = [&](const wxString& path, int count) -> long {
        // The range has one step more than there are requests: ten requests use 1 to 10 of 11, and
        // latencyTest sets the last step once the average is known.
        SetGauge(count + 1, 0);
        wxStopWatch watch;
        for (int i = 1; i <= count; ++i) {
            SetGauge(0, i);
            size_t length = 0;
            if (!site.ReadSiteData(path, &length, false)) {
                failed = true;
                return -1;
            }
            // Returns -1 without setting failed, which is how an abort differs from a request that
            // went wrong.
            if (LetGuiRun()) return -1;
        }
        return watch.Time();
    };
    const auto latencyTest = [&](const wxString& running, const wxString& ok, const wxString& slow,
                                 const wxString& path) {
        const long line = StartLine(running);
        const long elapsed = timeRequests(path, 10);
        if (elapsed < 0) return false;
        // Divides by the same ten that was passed as the count, in whole milliseconds: 1234 ms in
        // total give an average of 123 ms.
        const long average = elapsed / 10;
        SetGauge(0, 11);
        // A slow answer gives a warning and leaves failed alone, so the run can still end as
        // successful.
        if (average <= kCheckMaxLatencyMs)
            FinishLine(line, wxString::Format(ok, static_cast<int>(average)), StatusOk);
        else
            FinishLine(line, wxString::Format(slow, static_cast<int>(average), kCheckMaxLatencyMs), StatusWarning);
        return true;
    };

    // Uploads count times size bytes of the buffer to a new file of the test
    // meeting's folder; false after a failure (line finished) or an abort.
    const auto uploadTest = [&](const wxString& running, const wxString& ok, const wxString& slow, int count,
                                size_t size, int minimum) {
        const long line = StartLine(running);
        const wxString file = wxString::Format("%s/%d.tmp", meeting->GetFolder(), RandomNumber());
        SetGauge(count + 1, 0);
        wxStopWatch watch;
        for (int i = 1; i <= count; ++i) {
            SetGauge(0, i);
            if (!site.ScriptUploadData(file, buffer.data(), size, room.GetFilePermissions(), false)) {
                FinishLine(line, _("Couldn't upload file."), StatusError);
                failed = true;
                // Removed after a failure as well, because earlier rounds may already have stored
                // the file.
                site.RmFile(file, false);
                return false;
            }
            if (LetGuiRun()) {
                site.RmFile(file, false);
                return false;
            }
        }
        // Read before the file is removed, so that the time of the deletion does not lower the
        // speed.
        const long elapsed = watch.Time();
        site.RmFile(file, false);
        // Widened to long long before the multiplication. Ten uploads of 4000 bytes in 500 ms give
        // 320000 / 500 = 640 kbps.
        const long speed = CheckSpeedKbps(static_cast<long long>(size) * count, elapsed);
        SetGauge(0, count + 1);
        if (speed >= minimum)
            FinishLine(line, wxString::Format(ok, static_cast<int>(speed)), StatusOk);
        else
            FinishLine(line, wxString::Format(slow, static_cast<int>(speed), minimum), StatusWarning);
        return true;
    };

    const auto deleteMeeting = [&]() {
        SetGauge(12, 0);
        // The result is not used: the test meeting has to be deleted whether or not an abort has
        // been requested.
        LetGuiRun();
        // The opening text stays out of the log; FinishLine logs the result.
        const long line = StartLine(_("Checking meeting deletion..."), false);
        GaugeProgress progress(gauge_);
        const bool deleted = meeting->DeleteFromSite(&progress, 0);
        // Released even when the deletion failed, so that the check after siteTests does not try
        // it a second time.
        meeting.reset();
        if (deleted) {
            FinishLine(line, _("Meeting deletion OK"), StatusOk);
        } else {
            FinishLine(line, _("Couldn't delete meeting"), StatusError);
            failed = true;
        }
    };

    const auto removeFtpTestFile = [&]() {
        // The name is set only while an uploaded test file is on the server, and it holds the
        // random number without which the file could not be found again.
        if (useFtp && !ftpTestFile.empty()) site.FtpRmFile(JoinPath(room.GetFTPFolder(), ftpTestFile));
        ftpTestFile.clear();
    };

    // The tests up to the meeting's creation; false ends the run (at the
    // normal end, or at the abort end when an abort is requested).
    const auto siteTests = [&]() {
        // The FTP tests need both a host log in and FTP enabled for the room; otherwise the run
        // starts with the room's address.
        if (asHost && useFtp && !ftpTests()) return false;

        SetGauge(0, 1);
        if (abortRequested_) return false;
        long line = StartLine(_("Checking meeting room URL..."));
        size_t length = 0;
        // The empty path stands for the room's own address.
        if (!site.ReadSiteData(wxString(), &length, false)) {
            FinishLine(line, wxString::Format(_("Couldn't access room URL. %s"), site.GetHttp().GetErrorText()),
                       StatusError);
            failed = true;
            return false;
        }
        if (LetGuiRun()) return false;
        FinishLine(line, _("Meeting room URL OK"), StatusOk);
        if (LetGuiRun()) return false;

        line = StartLine(_("Checking PHP server..."));
        SetGauge(0, 2);
        if (LetGuiRun()) return false;
        wxString reply;
        const bool answered = room.CheckPhp(reply);
        // OK is looked for first, so a reply that contains both OK and ERROR passes. Of the
        // failures, a reply with ERROR is shown as it came, while no answer and any other answer
        // get a fixed text.
        if (answered && reply.Contains("OK")) {
            SetGauge(0, 5);
            FinishLine(line, _("PHP server OK"), StatusOk);
        } else {
            FinishLine(line,
                       !answered                  ? _("Couldn't get response from a php script")
                       : reply.Contains("ERROR") ? reply
                                                 : _("Couldn't run PHP scripts"),
                       StatusError);
            failed = true;
            return false;
        }

        if (!latencyTest(_("Checking http request latency..."), _("HTTP request latency is %d ms"),
                         _("HTTP request latency is %d ms (desired: <%d ms)"), wxString()))
            return false;
        // The same ten requests, this time to a script, so that the result can be compared with
        // the one before.
        if (!latencyTest(_("Checking PHP request latency..."), _("PHP request latency is %d ms"),
                         _("PHP request latency is %d ms (desired: <%d ms)"), MakeScriptUrl(wxString(), "ngetversion", wxString())))
            return false;

        line = StartLine(_("Checking download speed..."));
        // Goes one level up from the room and into the folder named after the version text, so the
        // test depends on that file being on the site.
        const wxString movie = wxString::Format("../%s/%s", GetMeetingHost().GetVersionText(), "dravo.swf");
        SetGauge(4, 0);
        wxStopWatch watch;
        long long received = 0;
        for (int i = 1; i <= 3; ++i) {
            SetGauge(0, i);
            size_t got = 0;
            if (!site.ReadSiteData(movie, &got, false)) {
                FinishLine(line, _("Couldn't download file"), StatusError);
                failed = true;
                return false;
            }
            // Adds up what was really received, so the speed does not depend on a known file size.
            received += static_cast<long long>(got);
            if (LetGuiRun()) return false;
        }
        const long speed = CheckSpeedKbps(received, watch.Time());
        SetGauge(0, 4);
        if (speed >= kCheckMinDownloadKbps)
            FinishLine(line, wxString::Format(_("Download speed is %d kbps"), static_cast<int>(speed)), StatusOk);
        else
            FinishLine(line,
                       wxString::Format(_("Download speed is %d kbps (desired: >%d kbps)"), static_cast<int>(speed),
                                        kCheckMinDownloadKbps),
                       StatusWarning);
        // For a user who is not the host the run ends here as a normal end: what follows creates
        // and deletes a meeting on the site.
        if (!asHost) return true;

        if (LetGuiRun()) return false;
        line = StartLine(_("Checking meeting creation..."));
        // Used here for its meeting data and its site operations; RunTests does not show it.
        meeting = std::make_unique<NMeetingInfoDlg>(GetMeetingHost().GetParentWindow(), wxID_ANY,
                                                    _("Meeting Properties"));
        meeting->room = &room;
        meeting->AssignNewId();
        // The folder is derived from the id, so the id has to be assigned first.
        meeting->SetFolderFromId();
        bool writable = false;
        // Stays empty as long as the steps succeed. Creation is tried only after the folder has
        // proved writable, and the texts tell a check that could not be made from one that said
        // no.
        wxString problem;
        if (!site.ScriptIsWritable("nmeetings", writable)) {
            problem = _("Couldn't check meeting folder permissions");
        } else if (!writable) {
            problem = _("Directory not writable by PHP scripts");
        } else {
            if (!meeting->CreateOnSite()) problem = _("Couldn't create meeting: PHP can't write to directory");
        }
        if (!problem.empty()) {
            FinishLine(line, problem, StatusError);
            // Released without a deletion, since no test meeting was created.
            meeting.reset();
            failed = true;
            return false;
        }
        FinishLine(line, _("Meeting creation OK"), StatusOk);

        // From here on the meeting exists on the site, so an abort skips the uploads but must not
        // return early: control has to reach deleteMeeting.
        if (!abortRequested_) {
            meeting->SetHost(MakeTestFolderName());  // a fresh "%d%d" host id; the result does not matter
            buffer.assign(kUploadBufferSize, 0);
            // The small uploads run only if the large ones finished and no abort came in. The
            // result of the second test is dropped because the deletion follows in either case.
            if (uploadTest(_("Checking upload speed for large files..."), _("Upload speed for large files is %d kbps"),
                           _("Upload speed for large files is %d kbps (desired: >%d kbps)"), 3, kUploadBufferSize,
                           kCheckMinLargeUploadKbps) &&
                !abortRequested_)
                uploadTest(_("Checking upload speed for small files..."), _("Upload speed for small files is %d kbps"),
                           _("Upload speed for small files is %d kbps (desired: >%d kbps)"), 10, kSmallUploadSize,
                           kCheckMinSmallUploadKbps);
        }
        deleteMeeting();
        return true;
    };

    // The return value is not needed, as failed and abortRequested_ already say how the run ended.
    siteTests();
    if (meeting) deleteMeeting();  // the test meeting never stays on the site
    // A last chance for a Close click made during the final steps to be seen before the flag is
    // tested below.
    LetGuiRun();
    // Placed before the abort branch, so that the test file goes on both ways out.
    removeFtpTestFile();
    if (abortRequested_) {
        Log("Meeting room check aborted");
        runTests_->Enable();
        // Cleared before the dialog ends, since the close handlers take a set flag to mean that
        // RunTests is still at work.
        running_ = false;
        EndDialog(wxID_CANCEL);
        return;
    }
    // Warnings do not count as errors: a run with slow but working requests is reported as
    // successful.
    const wxString last = failed ? _("Meeting Room Check completed with error")
                                 : _("Meeting Room Check completed successfully");
    results_->InsertItem(nextLine_++, last, failed ? StatusError : StatusOk);
    FitListColumns(results_, 0);
    Log("%s", last);
    runTests_->Enable();
    // From now on Close ends the dialog directly again instead of leaving a request.
    running_ = false;
    gauge_->Hide();
    Layout();
}
