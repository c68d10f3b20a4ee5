// The live results of a poll or quiz question: per answer its text, a bar and
// the number and share of the attendees who chose it, the number who
// responded and the correct answer of a quiz. While live it asks the
// meeting's poll script for the counts once a second (one request at a time,
// on the GUI thread) until a request fails or a reply is not valid. Closing
// stops the asking. GUI thread only.
#pragma once

#include "features/PollResults.h"
#include "meeting/PollQuestion.h"

#include <array>
#include <memory>
#include <wx/dialog.h>
#include <wx/timer.h>

class NMeetingInfoDlg;
class SiteConnection;
class wxButton;
class wxGauge;
class wxStaticText;

enum {
    ID_POLL_RESULTS_BAR_A = 11201,  // to 11205 for E
    ID_POLL_RESULTS_OK = 11206,
    ID_POLL_RESULTS_TIMER = 10099,
};

class NPollResultsDlg : public wxDialog {
    wxDECLARE_CLASS(NPollResultsDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int kAnswers = PollCounts::kAnswers;
    // Milliseconds between the end of one request and the next.
    static constexpr int kPollInterval = 1000;

    NPollResultsDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~NPollResultsDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows the question and its answers with no responses; live: showing
    // the dialog starts asking the site.
    void SetQuestion(const PollQuestion& question, bool live);
    // The site's connection and the meeting whose event folder is asked
    // for; not owned. Without a connection nothing is asked.
    void SetSiteConnection(SiteConnection* site) { site_ = site; }
    void SetMeeting(NMeetingInfoDlg* meeting) { meeting_ = meeting; }

    // Shows counts that came from elsewhere (results sent by the presenter).
    void SetCounts(const PollCounts& counts)
    {
        numbers_ = counts;
        UpdateBars();
    }
    int GetRespondedCount() const { return numbers_.total; }
    const std::array<int32_t, kAnswers>& GetCounts() const { return numbers_.counts; }
    // The request address of the poll script; empty without a meeting.
    wxString MakeRequestUrl() const;
    // True while the next request is armed.
    bool IsPolling() const { return timer_ && timer_->IsRunning(); }

    bool TransferDataToWindow() override;
    void UpdateBars();

    // The controls, read by tests.
    wxStaticText* questionLine = nullptr;
    std::array<wxStaticText*, kAnswers> letters{};
    std::array<wxStaticText*, kAnswers> answerLines{};
    std::array<wxGauge*, kAnswers> bars{};
    std::array<wxStaticText*, kAnswers> countLines{};
    wxStaticText* respondedLine = nullptr;
    wxStaticText* correctCaption = nullptr;
    wxStaticText* correctLetter = nullptr;
    wxButton* okButton = nullptr;

private:
    void CreateControls();
    void StopPolling();

    void OnOk(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);

    int answerCount_ = 0;
    PollCounts numbers_;
    bool live_ = false;
    std::unique_ptr<wxTimer> timer_;
    SiteConnection* site_ = nullptr;
    NMeetingInfoDlg* meeting_ = nullptr;
};
