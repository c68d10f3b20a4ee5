// The poll editor under Xvfb: driven inside its modal loop, its store in a
// private settings file read back by a fresh editor, and its list handling.
// Also the question window.
#include "PollTestSupport.h"
#include "features/NPollDlg.h"
#include "features/NQuestionDlg.h"
#include "net/SettingsFixture.h"
#include "options/OptionsHost.h"
#include "util/MessageBox.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using namespace polltest;

// The variable is there for its initializer: that runs before main, so the environment is
// registered before the first test starts.
auto* const gui = testsupport::AddWxGuiEnvironment();

const char kCaption[] = "Polling/Quiz";

// Windows of wxWidgets are given up with Destroy, not delete, as events for them may still be
// waiting. Holding the editor in a unique_ptr with this deleter also covers tests that an ASSERT
// leaves early.
struct EditorDeleter {
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using EditorPtr = std::unique_ptr<NPollDlg, EditorDeleter>;

// The constructor reads the questions from the current wxConfig, so a TempSettings must exist
// before this is called.
EditorPtr MakeEditor()
{
    return EditorPtr(new NPollDlg(nullptr, 11300, kCaption, wxDefaultPosition, wxSize(400, 300),
                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER));
}

// Rows after the given answers are emptied, so nothing is left over from an earlier Fill. There is
// no bounds check: give at most kPollAnswerRows answers. ChangeValue sets the question without
// sending a text event.
void Fill(NPollDlg& editor, const wxString& text, std::initializer_list<const char*> answers)
{
    editor.questionText->ChangeValue(text);
    int i = 0;
    for (const char* answer : answers)
        editor.rows[i++].answer->SetValue(wxString::FromUTF8(answer));
    for (; i < kPollAnswerRows; ++i)
        editor.rows[i].answer->SetValue(wxString());
}

// The first two entries are fixed, "New Question" and the separator, so stored questions start at
// index 2.
std::vector<std::string> ListEntries(const NPollDlg& editor)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < editor.questionList->GetCount(); ++i)
        entries.push_back(editor.questionList->GetString(i).utf8_string());
    return entries;
}

// Gives -1 when no button is on. Two at once are reported as a failure, and the later one is
// returned.
int SelectedRadio(const NPollDlg& editor)
{
    int selected = -1;
    for (int i = 0; i < kPollAnswerRows; ++i) {
        if (editor.rows[i].radio->GetValue()) {
            EXPECT_EQ(-1, selected) << "two radio buttons selected";
            selected = i;
        }
    }
    return selected;
}

TEST(PollEditorTest, PollRefusesAnEmptyQuestionAndEndsWithOkForAValidOne)
{
    TempSettings settings;
    EditorPtr editor = MakeEditor();
    editor->EnablePoll(true);
    // The first list names the windows that are really shown, here the editor itself; the second
    // holds the answers for the boxes that come up, one for each refusal.
    AnswerDialogs answers({kCaption}, {wxID_OK, wxID_OK});
    int endedAfterEmpty = -1;
    // The steps run inside the editor's modal loop, and the result is the code the loop ended
    // with.
    const int code = ShowAndAct(editor.get(), [&] {
        Fill(*editor, "", {"Yes", "No"});
        Click(editor->pollButton, wxEVT_BUTTON);
        // An end of the loop asked for by the click would take effect here, before the state is
        // read.
        RunEventsFor(50);
        // Despite its name this holds whether the editor is still modal, so 1 means that the
        // refusal left it open. It stays -1 if the steps do not run.
        endedAfterEmpty = editor->IsModal();
        Fill(*editor, "Lunch?", {""});
        Click(editor->pollButton, wxEVT_BUTTON);
        // Answers count up to the first empty row: "Yes" and "No" are taken, and "Maybe" behind
        // the gap is dropped. Hence two choices below.
        Fill(*editor, "Lunch at noon?", {"Yes", "No", "", "Maybe"});
        Select(editor->rows[1].radio);
        Click(editor->pollButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(wxID_OK, code);
    EXPECT_EQ(1, endedAfterEmpty);  // still open after the refusal
    EXPECT_EQ((std::vector<std::string>{"Question cannot be empty", "Answers cannot be empty"}), answers.messages);
    EXPECT_EQ((std::vector<std::string>{MessageBoxTitle().utf8_string(), MessageBoxTitle().utf8_string()}), answers.captions);

    PollQuestion chosen;
    editor->CopySelectedQuestion(chosen);
    EXPECT_EQ("Lunch at noon?", chosen.text);
    EXPECT_EQ("Lunch at noon?", chosen.name);
    ASSERT_EQ(2u, chosen.choices.size());
    EXPECT_EQ("No", chosen.choices[1]);
    EXPECT_EQ(1, chosen.correct);
    EXPECT_GT(chosen.id, 0);
    EXPECT_EQ(editor->GetSelectedQuestion()->id, chosen.id);

    // A fresh editor on the same settings file finds it and shows it.
    settings.Store().Flush();
    auto reopened = settings.Reopen();
    // The editor looks for the current settings while it is being built, so the reopened ones are
    // put in place just for that. Set returns the earlier object, which must go back because the
    // reopened one is a local that ends with this test.
    wxConfigBase* previous = wxConfigBase::Set(reopened.get());
    EditorPtr fresh = MakeEditor();
    wxConfigBase::Set(previous);
    EXPECT_EQ((std::vector<std::string>{"New Question", "------", "Lunch at noon?"}), ListEntries(*fresh));
    // The first stored question follows the two fixed entries and is chosen on opening.
    EXPECT_EQ(2, fresh->questionList->GetSelection());
    EXPECT_EQ("Lunch at noon?", fresh->questionText->GetValue());
    EXPECT_EQ("No", fresh->rows[1].answer->GetValue());
    EXPECT_EQ("", fresh->rows[2].answer->GetValue());
    EXPECT_TRUE(fresh->hasCorrectBox->GetValue());
    EXPECT_EQ(1, SelectedRadio(*fresh));
    EXPECT_TRUE(fresh->deleteButton->IsEnabled());
}

TEST(PollEditorTest, CloseAndTheCloseBoxEndWithCancel)
{
    TempSettings settings;
    EditorPtr editor = MakeEditor();
    // There are no answers to give: neither way of closing may bring up a box.
    AnswerDialogs noOthers({kCaption}, {});
    // Ending the modal loop just hides the editor, so the same one can be shown for the second
    // round.
    for (bool closeBox : {false, true}) {
        const int code = ShowAndAct(editor.get(), [&] {
            if (closeBox)
                editor->Close();
            else
                Click(editor->closeButton, wxEVT_BUTTON);
        });
        EXPECT_EQ(wxID_CANCEL, code) << closeBox;
    }
    EXPECT_FALSE(settings.Store().HasGroup("/Polling"));
}

TEST(PollEditorTest, HelpOpensThePollingTopic)
{
    // Records the topics in place of the main program. The host is registered as a plain pointer
    // to this local, so it must be taken out again before the function ends.
    struct HelpHost : OptionsHost {
        const InitFile* GetInitFile() const override { return nullptr; }
        void OpenHelp(const wxString& topic) override { topics.push_back(topic.utf8_string()); }
        std::vector<std::string> topics;
    } host;
    SetOptionsHost(&host);
    TempSettings settings;
    EditorPtr editor = MakeEditor();
    // The editor is not shown here; the event goes straight to the button's handler.
    Click(editor->helpButton, wxEVT_BUTTON);
    SetOptionsHost(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Polling"}, host.topics);
}

// Edits applied with Apply, then what the store holds and what a fresh editor shows.
TEST(PollEditorTest, AppliedEditsAreStoredAsTheEditorShowsThem)
{
    const std::string forty = "What do you think of the new building???";  // 40 characters
    // count and correct are what the store must hold. In the gap case a, b, "", d gives a count of
    // 2, so the chosen row 3 lies behind the stored answers and correct becomes -1. Five full rows
    // with row 4 chosen give 5 and 4. Blanks alone are not an empty question.
    const struct {
        const char* name;
        std::string text;
        std::initializer_list<const char*> answers;
        int radio;  // -1 none
        bool untickAfter;
        std::string storedName;
        long count;
        long correct;
    } cases[] = {
        {"forty characters listed by 32", forty, {"Good", "Bad"}, 0, false, forty.substr(0, 32), 2, 0},
        {"gap: D not stored, D's radio no answer", "Gap?", {"a", "b", "", "d"}, 3, false, "Gap?", 2, -1},
        {"unticked box stores none", "Tick?", {"a", "b", "c"}, 2, true, "Tick?", 3, -1},
        {"five answers, E correct", "All?", {"1", "2", "3", "4", "5"}, 4, false, "All?", 5, 4},
        {"blanks are a question", "   ", {"x"}, -1, false, "   ", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each case, so that its question is the only one: index 0 in the
        // editor's questions and 2 in its list.
        TempSettings settings;
        EditorPtr editor = MakeEditor();
        testsupport::ForbidDialogs noMessages;
        Fill(*editor, wxString::FromUTF8(c.text), c.answers);
        if (c.radio >= 0) {
            Select(editor->rows[c.radio].radio);
            EXPECT_TRUE(editor->hasCorrectBox->GetValue());  // a chosen answer ticks the box
        }
        if (c.untickAfter) {
            // Taking the tick away also has to clear the radio buttons, or a hidden choice would
            // still be stored.
            Tick(editor->hasCorrectBox, false);
            EXPECT_EQ(-1, SelectedRadio(*editor));
        }
        Click(editor->applyButton, wxEVT_BUTTON);
        ASSERT_EQ(1u, editor->GetQuestions().size());
        // Refers to an object the editor holds, so it is good while the editor lives and keeps the
        // question.
        const PollQuestion& question = *editor->GetQuestions()[0];
        EXPECT_EQ(2, editor->questionList->GetSelection());
        const wxString group = "/Polling/" + PollStore::GroupName(question.id) + "/";
        wxConfigBase& store = settings.Store();
        EXPECT_EQ(question.id, store.ReadLong(group + "ID", 0));
        EXPECT_EQ(c.storedName, store.Read(group + "QuestionName", "?").utf8_string());
        EXPECT_EQ(c.text, store.Read(group + "QuestionText", "?").utf8_string());
        EXPECT_EQ(c.count, store.ReadLong(group + "ChoiceCount", 0));
        // The defaults here are values that no case expects, so a missing entry fails. -1 would
        // not do as a default, since it is a real stored value meaning no correct answer.
        EXPECT_EQ(c.correct, store.ReadLong(group + "CorrectAnswer", 99));
        // ChoiceD may exist only from four answers on. In the gap case this shows that "d" was not
        // left in the store under a count of 2.
        EXPECT_FALSE(store.HasEntry(group + "ChoiceD") && c.count < 4);

        // No flush is needed this time: the new editor reads the same settings object the first
        // one wrote to.
        EditorPtr fresh = MakeEditor();
        EXPECT_EQ(c.storedName, ListEntries(*fresh).at(2));
        EXPECT_EQ(c.text, fresh->questionText->GetValue().utf8_string());
        // The row chosen by the fresh editor must equal the stored number, with -1 meaning no
        // button on and the box unticked.
        EXPECT_EQ(c.correct, SelectedRadio(*fresh));
        EXPECT_EQ(c.correct >= 0, fresh->hasCorrectBox->GetValue());
        // Ticking again selects A.
        Tick(fresh->hasCorrectBox, true);
        EXPECT_EQ(0, SelectedRadio(*fresh));
    }
}

TEST(PollEditorTest, ListHandlingNewSeparatorUpdateAndDelete)
{
    TempSettings settings;
    EditorPtr editor = MakeEditor();
    EXPECT_EQ((std::vector<std::string>{"New Question", "------"}), ListEntries(*editor));
    EXPECT_FALSE(editor->deleteButton->IsEnabled());
    EXPECT_EQ(-1, SelectedRadio(*editor));
    {
        // A made-up id shows whether the call writes to its argument while no stored question is
        // chosen.
        PollQuestion untouched;
        untouched.id = 77;
        editor->CopySelectedQuestion(untouched);  // "New Question": left as it is
        EXPECT_EQ(77, untouched.id);
        EXPECT_TRUE(untouched.choices.empty());
        EXPECT_EQ(nullptr, editor->GetSelectedQuestion());
    }
    testsupport::ForbidDialogs noMessages;
    // Two questions made at once get their own groups.
    Fill(*editor, "First", {"a"});
    Click(editor->applyButton, wxEVT_BUTTON);
    // Without New, the next Apply would change "First", which is still the chosen question, as the
    // update further down shows.
    Click(editor->newButton, wxEVT_BUTTON);
    EXPECT_EQ("", editor->questionText->GetValue());
    Fill(*editor, "Second", {"a", "b"});
    Click(editor->applyButton, wxEVT_BUTTON);
    ASSERT_EQ(2u, editor->GetQuestions().size());
    // The ids are copied because the questions themselves go away when they are deleted, while
    // their group names are still needed to look into the store.
    const int32_t firstId = editor->GetQuestions()[0]->id;
    const int32_t secondId = editor->GetQuestions()[1]->id;
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ((std::vector<std::string>{"New Question", "------", "First", "Second"}), ListEntries(*editor));

    // A second Apply updates the same question and group.
    Fill(*editor, "Second, changed", {"a"});
    Click(editor->applyButton, wxEVT_BUTTON);
    EXPECT_EQ(2u, editor->GetQuestions().size());
    EXPECT_EQ("Second, changed", settings.Store().Read("/Polling/" + PollStore::GroupName(secondId) +
                                                       "/QuestionText", ""));
    // Two fixed entries and "First" come before it, so an update must leave the selection on 3.
    EXPECT_EQ(3, editor->questionList->GetSelection());

    // Choosing the shown question keeps unsaved edits; the separator goes to "New Question".
    Choose(editor->questionList, 3);
    editor->questionText->ChangeValue("unsaved");
    // A reload on choosing the same entry would put back the stored text and lose what was typed.
    Choose(editor->questionList, 3);
    EXPECT_EQ("unsaved", editor->questionText->GetValue());
    Choose(editor->questionList, 1);
    // The separator is no question, so choosing index 1 moves on to 0 with empty fields and
    // nothing to delete.
    EXPECT_EQ(0, editor->questionList->GetSelection());
    EXPECT_EQ("", editor->questionText->GetValue());
    EXPECT_FALSE(editor->deleteButton->IsEnabled());
    Choose(editor->questionList, 2);
    EXPECT_EQ("First", editor->questionText->GetValue());
    EXPECT_TRUE(editor->deleteButton->IsEnabled());

    // Delete: No keeps it; Yes removes the question and only its group.
    {
        // The answers are used in order: No for the first click, Yes for the second. No caption is
        // listed since the editor is not shown modally here.
        AnswerDialogs answers({}, {wxID_NO, wxID_YES});
        Click(editor->deleteButton, wxEVT_BUTTON);
        EXPECT_EQ(2u, editor->GetQuestions().size());
        Click(editor->deleteButton, wxEVT_BUTTON);
        EXPECT_EQ((std::vector<std::string>{"Do you want to delete 'First'?", "Do you want to delete 'First'?"}),
                  answers.messages);
        EXPECT_EQ(MessageBoxTitle().utf8_string(), answers.captions.at(0));
    }
    EXPECT_FALSE(settings.Store().HasGroup("/Polling/" + PollStore::GroupName(firstId)));
    EXPECT_TRUE(settings.Store().HasGroup("/Polling/" + PollStore::GroupName(secondId)));
    // "Second, changed" has moved up from index 3 to 2, and its group is still there under its own
    // id: groups go by id, not by place in the list.
    EXPECT_EQ((std::vector<std::string>{"New Question", "------", "Second, changed"}), ListEntries(*editor));
    EXPECT_EQ(2, editor->questionList->GetSelection());  // the last entry
    EXPECT_EQ("Second, changed", editor->questionText->GetValue());
    {
        AnswerDialogs answers({}, {wxID_YES});
        Click(editor->deleteButton, wxEVT_BUTTON);
    }
    // With no question left the last entry would be the separator, so the selection falls back to
    // "New Question" at 0.
    EXPECT_EQ(0, editor->questionList->GetSelection());
    EXPECT_EQ("", editor->questionText->GetValue());
    EXPECT_TRUE(editor->GetQuestions().empty());
    EXPECT_FALSE(settings.Store().HasGroup("/Polling/" + PollStore::GroupName(secondId)));
}

TEST(PollEditorTest, EditorScreenshot)
{
    TempSettings settings;
    EditorPtr editor = MakeEditor();
    AnswerDialogs answers({kCaption}, {});
    ShowAndAct(editor.get(), [&] {
        Fill(*editor, "Which room suits the next meeting best?", {"Room 1", "Room 2", "The hall"});
        Select(editor->rows[2].radio);
        // Applied first, so that the picture also shows the question in the list.
        Click(editor->applyButton, wxEVT_BUTTON);
        Screenshot(editor.get(), "editor");
        // The modal loop has to be ended from inside, or ShowAndAct would not return.
        Click(editor->closeButton, wxEVT_BUTTON);
    });
}

// The question window.
struct QuestionDeleter {
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};

// The returned window destroys itself through the deleter when it leaves the test, in the same way
// as the editor.
std::unique_ptr<NQuestionDlg, QuestionDeleter> MakeQuestionWindow()
{
    return std::unique_ptr<NQuestionDlg, QuestionDeleter>(
        new NQuestionDlg(nullptr, 11400, "Question", wxDefaultPosition, wxSize(400, 300)));
}

PollQuestion Asked(const char* text, std::initializer_list<const char*> answers)
{
    PollQuestion question;
    question.id = 5;
    question.text = wxString::FromUTF8(text);
    for (const char* answer : answers)
        question.choices.Add(wxString::FromUTF8(answer));
    return question;
}

TEST(QuestionWindowTest, AnswersEnableTheirButtonsAndAnswerWaitsForAChoice)
{
    auto window = MakeQuestionWindow();
    // Nothing has been asked yet, so there is no answer to send and the chosen one is -1.
    EXPECT_FALSE(window->answerButton->IsEnabled());
    EXPECT_EQ(-1, window->GetChosenAnswer());

    window->SetQuestion(Asked("Tea & cake?", {"Tea", "Cake", "Both & more"}), "Ann & Bob");
    // The label text is read with mnemonic marks taken out. A lone ampersand would count as such a
    // mark and vanish, so it must have been escaped when the label was set.
    EXPECT_EQ("Ann & Bob asks:", window->askerLine->GetLabelText());
    EXPECT_EQ("Tea & cake?", window->questionText->GetValue());
    for (int i = 0; i < NQuestionDlg::kAnswers; ++i) {
        SCOPED_TRACE(i);
        // Three answers for five buttons: 0 to 2 can be chosen, 3 and 4 are disabled, and none is
        // chosen beforehand.
        EXPECT_EQ(i < 3, window->radios[i]->IsEnabled());
        EXPECT_FALSE(window->radios[i]->GetValue());
    }
    EXPECT_EQ("Both & more", window->answerLines[2]->GetLabelText());
    EXPECT_EQ("", window->answerLines[3]->GetLabelText());
    EXPECT_FALSE(window->answerButton->IsEnabled());

    AnswerDialogs answers({"Question"}, {});
    const int code = ShowAndAct(window.get(), [&] {
        // Choosing an answer is what enables the Answer button; a click on that button then ends
        // the loop with OK.
        Select(window->radios[1]);
        EXPECT_TRUE(window->answerButton->IsEnabled());
        Screenshot(window.get(), "question");
        Click(window->answerButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(wxID_OK, code);
    EXPECT_EQ(1, window->GetChosenAnswer());

    // A second question resets the choice on screen; the last answer stays until a new choice.
    window->SetQuestion(Asked("Again?", {"Yes", "No", "Maybe", "Later", "Never"}), "Cy");
    EXPECT_FALSE(window->answerButton->IsEnabled());
    for (int i = 0; i < NQuestionDlg::kAnswers; ++i) {
        EXPECT_TRUE(window->radios[i]->IsEnabled());
        EXPECT_FALSE(window->radios[i]->GetValue());
    }
    // Still the answer to the first question: after SetQuestion this number alone does not tell
    // whether the new question was answered. The code the window ends with does.
    EXPECT_EQ(1, window->GetChosenAnswer());
    const int cancelled = ShowAndAct(window.get(), [&] { window->Close(); });
    EXPECT_EQ(wxID_CANCEL, cancelled);
}

TEST(QuestionWindowTest, MoreThanFiveAnswersShowFiveAndNoneNeverEnablesAnswer)
{
    auto window = MakeQuestionWindow();
    // Answers 6 and 7 have no row and are left out; the last row, index 4, shows "5".
    window->SetQuestion(Asked("Many?", {"1", "2", "3", "4", "5", "6", "7"}), "Di");
    for (int i = 0; i < NQuestionDlg::kAnswers; ++i)
        EXPECT_TRUE(window->radios[i]->IsEnabled());
    EXPECT_EQ("5", window->answerLines[4]->GetLabelText());

    // The same window is used again, so the five earlier texts must be cleared and their buttons
    // disabled. With nothing to choose, the Answer button cannot become enabled.
    window->SetQuestion(Asked("None?", {}), "Di");
    for (int i = 0; i < NQuestionDlg::kAnswers; ++i) {
        EXPECT_FALSE(window->radios[i]->IsEnabled());
        EXPECT_EQ("", window->answerLines[i]->GetLabelText());
    }
    EXPECT_FALSE(window->answerButton->IsEnabled());
}

}  // namespace
