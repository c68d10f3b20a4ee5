/*
 * Puts a poll question to an attendee and records which answer was picked. SetQuestion fills the
 * controls and enables one radio button per available choice, with none selected. Picking one runs
 * OnAnswerChosen, which stores its index in chosen_ and enables the Answer button. Answer and
 * Cancel only end the modal loop with different codes, and chosen_ stays in the dialog for the
 * owner to read.
 */
#include "features/NQuestionDlg.h"

#include "features/FeatureDialogs.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// The position in this array is the answer index that GetChosenAnswer returns.
const char* const kLetters[NQuestionDlg::kAnswers] = {"A", "B", "C", "D", "E"};
}  // namespace

wxIMPLEMENT_CLASS(NQuestionDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(NQuestionDlg, wxDialog)
    EVT_RADIOBUTTON(ID_QUESTION_RADIO_A, NQuestionDlg::OnAnswerChosen)
    EVT_RADIOBUTTON(ID_QUESTION_RADIO_A + 1, NQuestionDlg::OnAnswerChosen)
    EVT_RADIOBUTTON(ID_QUESTION_RADIO_A + 2, NQuestionDlg::OnAnswerChosen)
    EVT_RADIOBUTTON(ID_QUESTION_RADIO_A + 3, NQuestionDlg::OnAnswerChosen)
    EVT_RADIOBUTTON(ID_QUESTION_RADIO_A + 4, NQuestionDlg::OnAnswerChosen)
    EVT_BUTTON(ID_QUESTION_ANSWER, NQuestionDlg::OnAnswer)
    EVT_BUTTON(ID_QUESTION_CANCEL, NQuestionDlg::OnCancel)
wxEND_EVENT_TABLE()
// clang-format on

NQuestionDlg::NQuestionDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    // Create has to come first: it is what runs CreateControls, and the button pointer is null
    // until then.
    Create(parent, id, caption, pos, size, style);
    answerButton->Enable(false);
}

bool NQuestionDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    chosen_ = -1;
    return CreateDialogWindow(*this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void NQuestionDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    askerLine = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(askerLine, 0, wxALIGN_LEFT | wxALL, 5);
    questionText = new wxTextCtrl(this, ID_QUESTION_TEXT, wxEmptyString, wxDefaultPosition, wxSize(300, 50),
                                  wxTE_MULTILINE | wxTE_READONLY);
    top->Add(questionText, 1, wxGROW | wxALL, 5);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Answers")), wxVERTICAL);
    top->Add(box, 0, wxGROW | wxALL, 5);
    // One row per answer keeps each radio button level with its line.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // The spare width goes to the answer texts, while the radio column keeps its own.
    grid->AddGrowableCol(1);
    box->Add(grid, 0, wxGROW | wxALL, 0);
    for (int i = 0; i < kAnswers; ++i) {
        // Only the first button carries wxRB_GROUP; those after it join its group, so choosing one
        // clears the others. The ids run on from ID_QUESTION_RADIO_A in answer order, which the
        // event table and OnAnswerChosen both count on.
        radios[i] = new wxRadioButton(this, ID_QUESTION_RADIO_A + i, wxGetTranslation(kLetters[i]),
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        AtLeastSize(radios[i], wxSize(30, -1));
        grid->Add(radios[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        answerLines[i] = new wxStaticText(this, wxID_STATIC, wxEmptyString);
        grid->Add(answerLines[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    // SetQuestion selects this extra button to leave A to E unselected, as buttons of one group
    // exclude each other.
    noneRadio_ = AddUnselectedRadio(this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    answerButton = new wxButton(this, ID_QUESTION_ANSWER, _("Answer"));
    buttons->Add(answerButton, 0, wxALL, 5);
    cancelButton = new wxButton(this, ID_QUESTION_CANCEL, _("Cancel"));
    buttons->Add(cancelButton, 0, wxALL, 5);
    // The close box and Escape act as Cancel.
    SetEscapeId(ID_QUESTION_CANCEL);
}

// Can be called again for another question, since each row is set whether it is used or not. With
// three choices, A to C are enabled, while D and E are disabled and their lines emptied.
void NQuestionDlg::SetQuestion(const PollQuestion& question, const wxString& asker)
{
    askerLine->SetLabelText(wxString::Format(_("%s asks:"), asker));
    // AppendText adds to what the box holds, so the previous question has to be cleared first.
    questionText->Clear();
    questionText->AppendText(question.text);
    // Setting the value from code sends no radio button event, so OnAnswerChosen does not run
    // here.
    noneRadio_->SetValue(true);
    for (int i = 0; i < kAnswers; ++i) {
        const bool used = i < int(question.choices.size());
        radios[i]->Enable(used);
        answerLines[i]->SetLabelText(used ? question.choices[i] : wxString());
    }
    // Nothing is selected now, so Answer waits for OnAnswerChosen to enable it again.
    answerButton->Enable(false);
    // The new labels differ in width from the old ones, so the sizers must place them again.
    Layout();
}

void NQuestionDlg::OnAnswerChosen(wxCommandEvent& event)
{
    // The id gives the answer index: 11404 - 11402 = 2, which is C. The range check below keeps
    // any other id out of chosen_.
    const int index = event.GetId() - ID_QUESTION_RADIO_A;
    if (!event.IsChecked() || index < 0 || index >= kAnswers)
        return;
    if (!answerButton->IsEnabled())
        answerButton->Enable(true);
    chosen_ = index;
}

void NQuestionDlg::OnAnswer(wxCommandEvent&)
{
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

// Leaves chosen_ as it is, so a choice made before cancelling can still be read; the owner has to
// go by the return code. EndModal needs the dialog to be running modally.
void NQuestionDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
