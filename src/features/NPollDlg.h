// The host's editor of poll and quiz questions. It keeps the questions of the
// settings group "/Polling" (through PollStore), lets the host pick, add,
// change and delete them, and marks the one to send: Poll stores the edited
// question and ends the dialog with wxID_OK. The main window keeps one editor
// for the whole run. GUI thread only.
#pragma once

#include "features/PollStore.h"

#include <array>
#include <wx/dialog.h>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

enum {
    ID_POLL_QUESTION_LIST = 11301,
    ID_POLL_NEW_QUESTION = 11302,
    ID_POLL_DELETE_QUESTION = 11303,
    ID_POLL_QUESTION_TEXT = 11304,
    ID_POLL_RADIO_A = 11305,  // to 11309 for E
    ID_POLL_HAS_CORRECT = 11310,
    ID_POLL_ANSWER_A = 11311,  // to 11315 for E
    ID_POLL_POLL = 11316,
    ID_POLL_CLOSE = 11317,
    ID_POLL_HELP = 11318,
    ID_POLL_APPLY = 11319,
};

class NPollDlg : public wxDialog {
    wxDECLARE_CLASS(NPollDlg);
    wxDECLARE_EVENT_TABLE();

public:
    NPollDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(400, 300),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~NPollDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void EnablePoll(bool enable);
    // The question at the list's selection, or null for "New Question" and the
    // separator. It stays the editor's.
    PollQuestion* GetSelectedQuestion() const;
    // Copies the selected question into out (a fresh record); leaves out as
    // it is when no question is selected.
    void CopySelectedQuestion(PollQuestion& out) const;
    const PollQuestionList& GetQuestions() const { return questions_; }

    // Stores the edited question; false (with a message) when it is not valid.
    bool ApplyQuestion();
    // Shows a list position that was just selected.
    void ShowQuestion(int position);

    // The controls, read by tests.
    wxChoice* questionList = nullptr;
    wxBitmapButton* newButton = nullptr;
    wxBitmapButton* deleteButton = nullptr;
    wxTextCtrl* questionText = nullptr;
    wxCheckBox* hasCorrectBox = nullptr;
    wxButton* pollButton = nullptr;
    wxButton* applyButton = nullptr;
    wxButton* closeButton = nullptr;
    wxButton* helpButton = nullptr;
    struct AnswerRow {
        wxRadioButton* radio = nullptr;
        wxComboBox* answer = nullptr;
    };
    std::array<AnswerRow, kPollAnswerRows> rows;

private:
    void CreateControls();
    void LoadQuestions();
    PollStore Store() const;
    // Selects the radio button of an answer; any other index unselects all five.
    void SelectRadio(int index);

    void OnQuestionSelected(wxCommandEvent& event);
    void OnNewQuestion(wxCommandEvent& event);
    void OnDeleteQuestion(wxCommandEvent& event);
    void OnCorrectAnswer(wxCommandEvent& event);
    void OnHasCorrectAnswer(wxCommandEvent& event);
    void OnPoll(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxRadioButton* noneRadio_ = nullptr;
    PollQuestionList questions_;
    int shownPosition_ = 0;
};
