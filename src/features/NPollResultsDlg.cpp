/*
 * Shows a poll question with one bar per answer and refreshes the counts from the site.
 * SetQuestion fills the labels and clears the counts, and showing the dialog calls
 * TransferDataToWindow, which draws the bars and, for a live question, arms a one-shot timer.
 * OnTimer then fetches and parses a reply into numbers_, redraws through UpdateBars and arms the
 * timer again. SetQuestion therefore has to come before the dialog is shown. An early return in
 * OnTimer leaves the timer unarmed, which ends the asking.
 */
#include "features/NPollResultsDlg.h"

#include "features/FeatureDialogs.h"

#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// Indexed by answer position, both for the rows and for PollQuestion::correct, so the order must
// stay A to E.
const char* const kLetters[NPollResultsDlg::kAnswers] = {"A", "B", "C", "D", "E"};

// The text, or its first characters followed by "..." when it is longer.
wxString Shorten(const wxString& text, size_t length)
{
    // A text of exactly length characters stays whole. A cut one ends up three longer than length:
    // 48 gives 51.
    return text.length() > length ? text.Left(length) + "..." : text;
}

}  // namespace

wxIMPLEMENT_CLASS(NPollResultsDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(NPollResultsDlg, wxDialog)
    EVT_BUTTON(ID_POLL_RESULTS_OK, NPollResultsDlg::OnOk)
    EVT_TIMER(ID_POLL_RESULTS_TIMER, NPollResultsDlg::OnTimer)
    EVT_CLOSE(NPollResultsDlg::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

NPollResultsDlg::NPollResultsDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

// The timer sends its events to this dialog, so it is stopped before the dialog goes away.
NPollResultsDlg::~NPollResultsDlg()
{
    StopPolling();
}

bool NPollResultsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    return CreateDialogWindow(*this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void NPollResultsDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    questionLine = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxSize(350, -1));
    top->Add(questionLine, 0, wxALIGN_LEFT | wxALL, 5);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Results")), wxVERTICAL);
    top->Add(box, 0, wxGROW | wxALL, 5);
    // One grid row per answer keeps its letter, text, bar and numbers level.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    box->Add(grid, 0, wxGROW | wxALL, 0);
    for (int i = 0; i < kAnswers; ++i) {
        letters[i] = new wxStaticText(this, wxID_STATIC, wxGetTranslation(kLetters[i]));
        grid->Add(letters[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* middle = new wxBoxSizer(wxVERTICAL);
        answerLines[i] = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxSize(180, -1));
        middle->Add(answerLines[i], 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);
        // The range of 100 makes a bar value a whole percentage. UpdateBars reads the range back
        // from the first bar, so all five must share it.
        bars[i] = new wxGauge(this, ID_POLL_RESULTS_BAR_A + i, 100, wxDefaultPosition, wxSize(200, 16),
                              wxGA_HORIZONTAL | wxGA_SMOOTH);
        middle->Add(bars[i], 0, wxALIGN_LEFT | wxALL, 5);
        grid->Add(middle, 0, wxALIGN_CENTER_VERTICAL, 0);
        // Two lines high from the start, so the layout keeps room for count and share.
        countLines[i] = new wxStaticText(this, wxID_STATIC, i == 0 ? wxString("100\n10.00%") : wxString());
        grid->Add(countLines[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    auto* summary = new wxFlexGridSizer(2, 2, 0, 0);
    top->Add(summary, 0, wxALIGN_LEFT | wxALL, 5);
    summary->Add(new wxStaticText(this, wxID_STATIC, _("Number of attendees responded:")), 0,
                 wxALIGN_LEFT | wxALL, 5);
    respondedLine = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    summary->Add(respondedLine, 0, wxALIGN_LEFT | wxALL, 5);
    correctCaption = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    summary->Add(correctCaption, 0, wxALIGN_LEFT | wxALL, 5);
    correctLetter = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    summary->Add(correctLetter, 0, wxALIGN_LEFT | wxALL, 5);

    okButton = new wxButton(this, ID_POLL_RESULTS_OK, _("OK"));
    top->Add(okButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Only stores live; the timer is armed later, in TransferDataToWindow. The responded line also
// keeps its old text until UpdateBars runs.
void NPollResultsDlg::SetQuestion(const PollQuestion& question, bool live)
{
    // SetLabelText shows an ampersand in the host's text as it is, where SetLabel would take it as
    // a mnemonic mark.
    questionLine->SetLabelText(Shorten(question.text, 48));
    // Choices beyond the fifth are not shown. With three choices this is 3: the bars of D and E
    // are disabled and UpdateBars leaves their rows alone.
    answerCount_ = std::min<int>(int(question.choices.size()), kAnswers);
    for (int i = 0; i < kAnswers; ++i) {
        bars[i]->SetValue(0);
        numbers_.counts[i] = 0;
        const bool used = i < answerCount_;
        bars[i]->Enable(used);
        if (used) {
            answerLines[i]->SetLabelText(Shorten(question.choices[i], 30));
            countLines[i]->SetLabel(wxString());
        }
    }
    // An index outside 0 to 4 means there is no correct answer to show, so caption and letter are
    // both emptied; 2 shows "C".
    if (question.correct >= 0 && question.correct < kAnswers) {
        correctCaption->SetLabel(_("Correct answer:"));
        correctLetter->SetLabel(kLetters[question.correct]);
    } else {
        correctCaption->SetLabel(wxString());
        correctLetter->SetLabel(wxString());
    }
    live_ = live;
    numbers_.total = 0;
}

// Draws whatever numbers_ holds, whether it came from SetQuestion, SetCounts or a reply. With 1 of
// 4 responses and a range of 100, the bar goes to 25 and the line reads 1 above 25%.
void NPollResultsDlg::UpdateBars()
{
    respondedLine->SetLabel(wxString::Format("%d", numbers_.total));
    const int range = bars[0]->GetRange();
    for (int i = 0; i < answerCount_; ++i) {
        const int value = PollBarValue(numbers_.counts[i], numbers_.total, range);
        bars[i]->SetValue(value);
        countLines[i]->SetLabel(PollCountLine(numbers_.counts[i], value, range));
    }
    // Numbers wider than the empty lines the dialog was fitted to widen it;
    // it does not shrink while the numbers change.
    wxSize size = GetSize();
    size.IncTo(GetSizer()->ComputeFittingWindowSize(this));
    if (size != GetSize())
        SetSize(size);
    Layout();
}

// wxWidgets calls this through InitDialog when the dialog is shown, which makes it the starting
// point of the polling.
bool NPollResultsDlg::TransferDataToWindow()
{
    UpdateBars();
    if (live_) {
        // Created at the first live showing and reused after that. A dialog that was never live
        // has no timer, hence the null checks elsewhere.
        if (!timer_)
            timer_ = std::make_unique<wxTimer>(this, ID_POLL_RESULTS_TIMER);
        // One shot only, so a slow request cannot pile up further ones. The first request goes out
        // one interval after showing; until then the present counts stay visible.
        timer_->StartOnce(kPollInterval);
    }
    return wxDialog::TransferDataToWindow();
}

wxString NPollResultsDlg::MakeRequestUrl() const
{
    if (!meeting_)
        return wxString();
    // The folder is read anew for each request, so a change in the meeting takes effect at the
    // next one. An empty folder gives an empty address, which OnTimer takes as the end of polling.
    const wxString eventFolder = meeting_->GetEventFolder();
    if (eventFolder.empty())
        return wxString();
    const wxString script =
        MakeScriptUrl(wxString(), "ngetpolls", meeting_->HostKeyQuery()) + "&evtdir=" + EncodeUrlText(eventFolder);
    return JoinPath(meeting_->GetFolderURL(), script);
}

void NPollResultsDlg::OnTimer(wxTimerEvent&)
{
    if (!site_ || !meeting_)
        return;
    // Without the meeting's event folder (reported) the results stop.
    const wxString url = MakeRequestUrl();
    if (url.empty())
        return;
    UrlTransfer& http = site_->GetHttp();
    if (!http.Get(url, true)) {
        ReportError("HTTP: status=%d error=%d %s", http.GetResponseCode(), http.GetLastCode(), http.GetErrorText());
        return;
    }
    // A missing body becomes an empty string, which ParsePollReply refuses because it has no
    // "total=", so it is reported like any other invalid reply.
    size_t size = 0;
    const char* data = http.GetResponseData(size);
    const wxString reply = data ? TextFromUtf8(data, size) : wxString();
    // The parser writes straight into numbers_, so a count that the reply does not reach keeps its
    // value from the previous reply.
    if (!ParsePollReply(reply, numbers_)) {
        ReportErrorText(_("Couldn't read the poll results: the site's reply is not a list of results. The reply "
                          "is in the log file; entering the room again brings its scripts up to date."));
        Log("%s returns an invalid response:\n%s", UrlTransfer::AddressForLog(url), reply);
        return;
    }
    UpdateBars();
    // The host may have closed the dialog while the request ran (a resume question).
    if (IsModal() && timer_)
        timer_->StartOnce(kPollInterval);
}

// Does nothing when the timer was never created or is not running, so OK, the close box and the
// destructor can each call it in turn.
void NPollResultsDlg::StopPolling()
{
    if (timer_ && timer_->IsRunning())
        timer_->Stop();
}

void NPollResultsDlg::OnOk(wxCommandEvent&)
{
    StopPolling();
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

// Only a modal dialog can be ended with EndModal; otherwise Skip passes the event on to the
// default handling.
void NPollResultsDlg::OnCloseWindow(wxCloseEvent& event)
{
    StopPolling();
    // Without a Cancel button the toolkit's own close handling would not end the dialog.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}
