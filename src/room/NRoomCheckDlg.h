// The meeting room check: runs the site tests of one room one after the other
// on the GUI thread (FTP login and folder, room address, PHP, request
// latency, download and upload speed, meeting creation and deletion), lists
// a line with a status picture per test, logs every line and can be aborted
// by Close between requests. GUI thread only.
#pragma once

#include <wx/dialog.h>

class NRoomDlg;
class wxGauge;
class wxListCtrl;

// Limits of the check's warnings.
constexpr int kCheckMaxLatencyMs = 300;
constexpr int kCheckMinDownloadKbps = 100;
constexpr int kCheckMinLargeUploadKbps = 100;
constexpr int kCheckMinSmallUploadKbps = 50;

// Kilobits per second of bytes moved in elapsedMs (0 ms counts as 1).
long CheckSpeedKbps(long long bytes, long elapsedMs);

class NRoomCheckDlg : public wxDialog {
public:
    // Status pictures of the list.
    enum { StatusRunning = 0, StatusOk = 1, StatusError = 2, StatusWarning = 3 };

    NRoomCheckDlg();
    NRoomCheckDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = _("Meeting Room Check"),
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                const wxSize& size, long style);

    // The room Run Tests checks (not owned; null: "Invalid meeting room.").
    void SetRoom(NRoomDlg* room) { room_ = room; }
    // The help page Help opens (empty: nothing opens).
    void SetHelpUrl(const wxString& url) { helpUrl_ = url; }

    // Runs every test on the room; returns at the normal end or after the
    // abort end (the dialog then is closed as by Cancel).
    void RunTests(NRoomDlg& room);

    bool IsRunning() const { return running_; }

private:
    void CreateControls();
    void OnRunTestsClick(wxCommandEvent& event);
    void OnCloseClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnHelpClick(wxCommandEvent& event);

    long StartLine(const wxString& text, bool log = true);
    void FinishLine(long line, const wxString& text, int status);
    // Lets the toolkit handle pending events; true when an abort is requested.
    bool LetGuiRun();
    void SetGauge(int range, int value);

    wxListCtrl* results_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* runTests_ = nullptr;
    wxButton* close_ = nullptr;
    bool abortRequested_ = false;
    bool running_ = false;
    long nextLine_ = 0;
    NRoomDlg* room_ = nullptr;
    wxString helpUrl_;

    wxDECLARE_DYNAMIC_CLASS(NRoomCheckDlg);
    wxDECLARE_EVENT_TABLE();
};
