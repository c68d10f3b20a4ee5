/*
 * Edits the stored poll questions and lets the user start a poll with one of them. The choice list
 * and questions_ run in parallel, with two fixed entries ahead of the questions, so a list
 * position is converted to an index by subtracting kFirstQuestionPosition. Questions are loaded
 * once at construction; ShowQuestion copies one into the fields, and ApplyQuestion checks the
 * fields, writes them back and saves. Poll applies first and then closes with wxID_OK, while Close
 * ends with wxID_CANCEL.
 */
#include "features/NPollDlg.h"

#include "features/FeatureDialogs.h"

#include "options/OptionsDlg.h"
#include "options/OptionsHost.h"
#include "util/MessageBox.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>

namespace {

// List positions before the questions.
constexpr int kNewQuestionPosition = 0;
constexpr int kSeparatorPosition = 1;
// Subtracted from a list position to get the index in questions_, so it must equal the number of
// fixed entries that CreateControls appends.
constexpr int kFirstQuestionPosition = 2;

// The letters and the five radio lines of the event table both have to match kPollAnswerRows; a
// further row would have neither a label nor a handler.
const char* const kLetters[kPollAnswerRows] = {"A", "B", "C", "D", "E"};

wxArrayString PresetAnswers()
{
    wxArrayString answers;
    // wxTRANSLATE only marks the texts for the catalogue; the translation itself happens in the
    // loop, with the language in use when the dialog is made.
    for (const char* text : {wxTRANSLATE("Yes"), wxTRANSLATE("No"), wxTRANSLATE("Excellent"), wxTRANSLATE("Good"),
                             wxTRANSLATE("Above Average"), wxTRANSLATE("Average"), wxTRANSLATE("Below Average"),
                             wxTRANSLATE("Fair"), wxTRANSLATE("Poor"), wxTRANSLATE("Not Sure"),
                             wxTRANSLATE("Don't Know"), wxTRANSLATE("All Of The Above"),
                             wxTRANSLATE("None Of The Above")})
        answers.Add(wxGetTranslation(text));
    return answers;
}

}  // namespace

wxIMPLEMENT_CLASS(NPollDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(NPollDlg, wxDialog)
    EVT_CHOICE(ID_POLL_QUESTION_LIST, NPollDlg::OnQuestionSelected)
    EVT_BUTTON(ID_POLL_NEW_QUESTION, NPollDlg::OnNewQuestion)
    EVT_BUTTON(ID_POLL_DELETE_QUESTION, NPollDlg::OnDeleteQuestion)
    EVT_RADIOBUTTON(ID_POLL_RADIO_A, NPollDlg::OnCorrectAnswer)
    EVT_RADIOBUTTON(ID_POLL_RADIO_A + 1, NPollDlg::OnCorrectAnswer)
    EVT_RADIOBUTTON(ID_POLL_RADIO_A + 2, NPollDlg::OnCorrectAnswer)
    EVT_RADIOBUTTON(ID_POLL_RADIO_A + 3, NPollDlg::OnCorrectAnswer)
    EVT_RADIOBUTTON(ID_POLL_RADIO_A + 4, NPollDlg::OnCorrectAnswer)
    EVT_CHECKBOX(ID_POLL_HAS_CORRECT, NPollDlg::OnHasCorrectAnswer)
    EVT_BUTTON(ID_POLL_POLL, NPollDlg::OnPoll)
    EVT_BUTTON(ID_POLL_APPLY, NPollDlg::OnApply)
    EVT_BUTTON(ID_POLL_CLOSE, NPollDlg::OnClose)
    EVT_BUTTON(ID_POLL_HELP, NPollDlg::OnHelp)
wxEND_EVENT_TABLE()
// clang-format on

NPollDlg::NPollDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style)
{
    // Create comes first because LoadQuestions appends to questionList, which CreateControls
    // makes.
    Create(parent, id, caption, pos, size, style);
    LoadQuestions();
    if (!questions_.empty()) {
        // Setting the selection from code sends no event, so ShowQuestion has to be called as
        // well.
        questionList->SetSelection(kFirstQuestionPosition);
        ShowQuestion(kFirstQuestionPosition);
    }
}

NPollDlg::~NPollDlg() = default;

bool NPollDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style)
{
    return CreateDialogWindow(*this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void NPollDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Select a question:")), 0, wxALIGN_LEFT | wxALL, 5);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(listRow, 0, wxGROW | wxLEFT | wxRIGHT, 5);
    questionList = new wxChoice(this, ID_POLL_QUESTION_LIST);
    // This entry and the separator must come first and in this order, since the position constants
    // count on them.
    questionList->Append(_("New Question"));
    questionList->Append("------");
    questionList->SetSelection(kNewQuestionPosition);
    listRow->Add(questionList, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    newButton = new wxBitmapButton(this, ID_POLL_NEW_QUESTION, NOptionsDlg::GetBitmapResource("img/add.xpm"),
                                   wxDefaultPosition, wxDefaultSize);
    AtLeastSize(newButton, wxSize(24, 24));
    newButton->SetToolTip(_("Add a new question"));
    listRow->Add(newButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    deleteButton = new wxBitmapButton(this, ID_POLL_DELETE_QUESTION,
                                      NOptionsDlg::GetBitmapResource("img/trashcan2.xpm"), wxDefaultPosition,
                                      wxDefaultSize);
    AtLeastSize(deleteButton, wxSize(24, 24));
    deleteButton->SetToolTip(_("Delete the question"));
    listRow->Add(deleteButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* questionBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Question")), wxVERTICAL);
    top->Add(questionBox, 1, wxGROW | wxALL, 5);
    questionText = new wxTextCtrl(this, ID_POLL_QUESTION_TEXT, wxEmptyString, wxDefaultPosition, wxSize(300, 50),
                                  wxTE_MULTILINE);
    questionBox->Add(questionText, 1, wxGROW | wxALL, 5);

    auto* answersBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Answers")), wxHORIZONTAL);
    top->Add(answersBox, 0, wxGROW | wxALL, 5);
    auto* radioColumn = new wxBoxSizer(wxVERTICAL);
    auto* answerColumn = new wxBoxSizer(wxVERTICAL);
    answersBox->Add(radioColumn, 0, wxALL, 0);
    answersBox->Add(answerColumn, 1, wxGROW | wxALL, 0);
    hasCorrectBox = new wxCheckBox(this, ID_POLL_HAS_CORRECT, _("Has correct answer (select one)"));
    AtLeastSize(hasCorrectBox, wxSize(200, -1));
    answerColumn->Add(hasCorrectBox, 0, wxALIGN_LEFT | wxALL, 5);
    // The spacer keeps each radio button level with its answer below the check box.
    radioColumn->Add(5, hasCorrectBox->GetBestSize().y + 10 - 5, 0, wxALL, 0);
    const wxArrayString presets = PresetAnswers();
    for (int i = 0; i < kPollAnswerRows; ++i) {
        AnswerRow& row = rows[i];
        // The first button opens the radio group and the others join it, so choosing one letter
        // clears the rest.
        row.radio = new wxRadioButton(this, ID_POLL_RADIO_A + i, wxGetTranslation(kLetters[i]), wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        AtLeastSize(row.radio, wxSize(30, -1));
        row.answer = new wxComboBox(this, ID_POLL_ANSWER_A + i, wxEmptyString, wxDefaultPosition,
                                    wxSize(250, -1), presets, wxCB_DROPDOWN);
        // All answers alike, as wide as the box.
        answerColumn->Add(row.answer, 0, wxGROW | wxALL, 5);
        // Each radio row is as high as its combo box row.
        radioColumn->Add(row.radio, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT, 5);
        // The 10 stands for the border of 5 above and below the combo box: a box 30 high gives a
        // radio row of 40. The button has to be in the sizer already, as its item is looked up
        // there.
        radioColumn->SetItemMinSize(row.radio, row.radio->GetMinSize().x, row.answer->GetBestSize().y + 10);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    pollButton = new wxButton(this, ID_POLL_POLL, _("Poll"));
    applyButton = new wxButton(this, ID_POLL_APPLY, _("Apply"));
    closeButton = new wxButton(this, ID_POLL_CLOSE, _("Close"));
    helpButton = new wxButton(this, ID_POLL_HELP, _("Help"));
    for (wxButton* button : {pollButton, applyButton, closeButton, helpButton})
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // An extra button that SelectRadio turns on when none of the letters is to be selected.
    noneRadio_ = AddUnselectedRadio(this);
    // The close box and Escape act as the Close button.
    SetEscapeId(ID_POLL_CLOSE);
    // Matches the New Question entry selected above; ShowQuestion enables it once a stored
    // question is shown.
    deleteButton->Enable(false);
}

PollStore NPollDlg::Store() const
{
    // Passing false means that no configuration object is created on demand, so the store gets a
    // null pointer if the program has set none.
    return PollStore(wxConfigBase::Get(false));
}

void NPollDlg::LoadQuestions()
{
    // The names are appended in the order of questions_, which is what makes the position
    // arithmetic hold.
    questions_ = Store().LoadAll();
    for (const auto& question : questions_)
        questionList->Append(question->name);
}

void NPollDlg::EnablePoll(bool enable)
{
    // Affects Poll alone, so questions can still be edited and saved with Apply while polling is
    // disabled.
    pollButton->Enable(enable);
}

// Returns null for New Question, the separator and no selection (-1). With three questions,
// position 4 gives questions_[2] and position 5 is out of range. The pointer stays owned by
// questions_ and is valid until that question is deleted.
PollQuestion* NPollDlg::GetSelectedQuestion() const
{
    const int position = questionList->GetSelection();
    if (position < kFirstQuestionPosition || position - kFirstQuestionPosition >= int(questions_.size()))
        return nullptr;
    return questions_[position - kFirstQuestionPosition].get();
}

// Leaves out untouched when no stored question is selected. Answers are appended to those already
// in out.choices, so it expects a fresh question.
void NPollDlg::CopySelectedQuestion(PollQuestion& out) const
{
    const PollQuestion* question = GetSelectedQuestion();
    if (!question)
        return;
    out.correct = question->correct;
    out.id = question->id;
    out.name = question->name;
    out.text = question->text;
    for (const wxString& answer : question->choices)
        out.choices.Add(answer);
}

// Validates before changing anything, so a false return leaves the question, the list and the
// store as they were. The user has then already seen the reason, and callers need not report it.
bool NPollDlg::ApplyQuestion()
{
    const int position = questionList->GetSelection();
    wxArrayString answerTexts;
    for (const AnswerRow& row : rows)
        answerTexts.Add(row.answer->GetValue());
    const wxString text = questionText->GetValue();
    switch (CheckPollQuestion(text, answerTexts)) {
    case PollCheck::EmptyQuestion:
        ShowMessageBox(_("Question cannot be empty"), wxOK | wxICON_EXCLAMATION, this);
        return false;
    case PollCheck::EmptyAnswers:
        ShowMessageBox(_("Answers cannot be empty"), wxOK | wxICON_EXCLAMATION, this);
        return false;
    case PollCheck::Ok:
        break;
    }
    const wxString name = MakePollQuestionName(text);
    const int answerCount = CountPollAnswers(answerTexts);

    PollQuestion* question = GetSelectedQuestion();
    if (!question) {
        auto created = std::make_unique<PollQuestion>();
        // The id is made while questions_ holds only the existing questions, before the new one
        // joins them.
        created->id = MakeNewPollId(questions_, Store().GetStore(), wxGetUTCTimeMillis());
        // The raw pointer is taken before the move; ownership passes to the vector, but the object
        // stays where it is.
        question = created.get();
        questions_.push_back(std::move(created));
        questionList->Append(name);
        // Selects the new entry, so a second Apply updates this question instead of adding
        // another.
        questionList->SetSelection(int(questionList->GetCount()) - 1);
    } else {
        questionList->SetString(position, name);
        questionList->SetSelection(position);
        // The loop below appends, so without this the old answers would stay in front of the new
        // ones.
        question->choices.clear();
    }
    question->name = name;
    question->text = text;
    // Stays -1 unless a selected letter is among the counted answers. With three answers and D
    // selected, the loop checks only indexes 0 to 2 and no correct answer is stored.
    question->correct = -1;
    for (int i = 0; i < answerCount; ++i) {
        question->choices.Add(answerTexts[i]);
        if (rows[i].radio->GetValue())
            question->correct = i;
    }
    Store().Save(*question);
    return true;
}

// Expects the list selection to be at position already, because the question is taken from the
// selection and not from the argument. Anything but a stored question gives blank fields ready for
// a new one.
void NPollDlg::ShowQuestion(int position)
{
    shownPosition_ = position;
    const PollQuestion* question = GetSelectedQuestion();
    if (position >= kFirstQuestionPosition && question) {
        deleteButton->Enable(true);
        questionText->Clear();
        questionText->AppendText(question->text);
        hasCorrectBox->SetValue(question->correct >= 0);
        SelectRadio(question->correct);
        for (int i = 0; i < kPollAnswerRows; ++i) {
            // Rows past the last answer are blanked, so a question with two answers does not keep
            // the other three of the one shown before.
            rows[i].answer->SetValue(i < int(question->choices.size()) ? question->choices[i] : wxString());
        }
        return;
    }
    deleteButton->Enable(false);
    questionText->Clear();
    hasCorrectBox->SetValue(false);
    SelectRadio(-1);
    for (AnswerRow& row : rows)
        row.answer->SetValue(wxString());
}

void NPollDlg::OnQuestionSelected(wxCommandEvent&)
{
    int position = questionList->GetSelection();
    if (position == kSeparatorPosition) {
        // The separator cannot be chosen; picking it counts as New Question.
        position = kNewQuestionPosition;
        questionList->SetSelection(position);
    }
    // Choosing the shown question again keeps unsaved edits. The New Question case always reloads,
    // because ApplyQuestion selects the entry it adds without updating shownPosition_, which then
    // still says New Question.
    if (shownPosition_ == kNewQuestionPosition || shownPosition_ != position)
        ShowQuestion(position);
}

void NPollDlg::OnNewQuestion(wxCommandEvent&)
{
    questionList->SetSelection(kNewQuestionPosition);
    ShowQuestion(kNewQuestionPosition);
}

void NPollDlg::OnDeleteQuestion(wxCommandEvent&)
{
    const int position = questionList->GetSelection();
    PollQuestion* question = GetSelectedQuestion();
    if (position <= kSeparatorPosition || !question)
        return;
    if (ShowMessageBox(wxString::Format(_("Do you want to delete '%s'?"), question->name),
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
        return;
    // Position 3, for example, is the second question and gives index 1.
    const auto index = size_t(position - kFirstQuestionPosition);
    // Moved out first, so the question outlives its place in the vector and can still be passed to
    // the store. The vector and the list each lose the same entry before ShowQuestion looks
    // anything up.
    std::unique_ptr<PollQuestion> removed = std::move(questions_[index]);
    questions_.erase(questions_.begin() + long(index));
    Store().Delete(*removed);
    questionList->Delete(unsigned(position));
    // Goes to the last remaining question. With three questions the list has 5 entries, 4 after
    // the deletion, so position 3 is next; when only the two fixed entries are left, New Question
    // is.
    const int next = questionList->GetCount() > unsigned(kFirstQuestionPosition)
                         ? int(questionList->GetCount()) - 1
                         : kNewQuestionPosition;
    questionList->SetSelection(next);
    ShowQuestion(next);
}

void NPollDlg::OnCorrectAnswer(wxCommandEvent& event)
{
    if (event.IsChecked() && !hasCorrectBox->IsChecked())
        hasCorrectBox->SetValue(true);
}

void NPollDlg::OnHasCorrectAnswer(wxCommandEvent& event)
{
    if (event.IsChecked()) {
        // Ticking the box starts with A, so that an answer is marked at once; the user may then
        // pick another letter.
        SelectRadio(0);
        return;
    }
    SelectRadio(-1);
}

// An index outside the rows, such as the -1 of a question without a correct answer, selects
// noneRadio_. A radio group is cleared by turning on another of its buttons, not by turning one
// off.
void NPollDlg::SelectRadio(int index)
{
    if (index >= 0 && index < kPollAnswerRows)
        rows[index].radio->SetValue(true);
    else
        noneRadio_->SetValue(true);
}

void NPollDlg::OnPoll(wxCommandEvent&)
{
    // The question is saved before the dialog closes, so the selection is a stored question by the
    // time the dialog ends with wxID_OK, even if it was typed in as new.
    if (!ApplyQuestion())
        return;
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

void NPollDlg::OnApply(wxCommandEvent&)
{
    // The result is not needed: ApplyQuestion shows its own message, and the dialog stays open
    // either way.
    ApplyQuestion();
}

void NPollDlg::OnClose(wxCommandEvent&)
{
    // Text not yet applied is dropped, but questions applied or deleted earlier are already
    // changed in the store and are not restored.
    EndModal(wxID_CANCEL);
}

void NPollDlg::OnHelp(wxCommandEvent&)
{
    GetOptionsHost().OpenHelp("Polling");
}
