// The answering side of a poll: the asker's name, the question and its
// answers A to E as radio buttons. Answer (enabled once a choice is made)
// ends it with wxID_OK; the owner then reads the chosen answer. GUI thread only.
#pragma once

#include "meeting/PollQuestion.h"

#include <array>
#include <wx/dialog.h>

class wxButton;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

enum {
    ID_QUESTION_TEXT = 11401,
    ID_QUESTION_RADIO_A = 11402,  // to 11406 for E
    ID_QUESTION_ANSWER = 11407,
    ID_QUESTION_CANCEL = 11408,
};

class NQuestionDlg : public wxDialog {
    wxDECLARE_CLASS(NQuestionDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int kAnswers = 5;

    NQuestionDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxSize(400, 300),
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows a question asked by asker; no answer is selected and Answer is off.
    void SetQuestion(const PollQuestion& question, const wxString& asker);
    // 0 to 4 for A to E; -1 until a choice is made.
    int GetChosenAnswer() const { return chosen_; }

    // The controls, read by tests.
    wxStaticText* askerLine = nullptr;
    wxTextCtrl* questionText = nullptr;
    wxButton* answerButton = nullptr;
    wxButton* cancelButton = nullptr;
    std::array<wxRadioButton*, kAnswers> radios{};
    std::array<wxStaticText*, kAnswers> answerLines{};

private:
    void CreateControls();
    void OnAnswerChosen(wxCommandEvent& event);
    void OnAnswer(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxRadioButton* noneRadio_ = nullptr;
    int chosen_ = -1;
};
