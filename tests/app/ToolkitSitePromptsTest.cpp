// The toolkit's form of the site layer's prompts: the resume question as a
// message box, the progress display as a cancellable progress dialog.
#include "app/ToolkitSitePrompts.h"

#include "support/WxGuiTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

namespace {

const auto* const kGui = testsupport::AddWxGuiEnvironment();

// Answers the message box with id and keeps what it showed.
class MessageAnswer : public wxExpectModalBase<wxMessageDialog, MessageAnswer> {
public:
    MessageAnswer(int id, wxString& message, wxString& caption) : answer_(id), message_(message), caption_(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        message_ = dialog->GetMessage();
        caption_ = dialog->GetCaption();
        EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxYES_NO);
        return answer_;
    }

private:
    int answer_;
    wxString& message_;
    wxString& caption_;
};

// The progress dialog open now, or null.
wxProgressDialog* OpenProgressDialog()
{
    wxProgressDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxProgressDialog*>(window))
            dialog = found;
    }
    return dialog;
}

// The text the dialog's message line shows.
wxString ShownMessage(wxWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            return text->GetLabelText();
    }
    return "(no message)";
}

// Keeps the parent of the message box it answers.
class ParentOfQuestion : public wxExpectModalBase<wxMessageDialog, ParentOfQuestion> {
public:
    explicit ParentOfQuestion(wxWindow*& parent) : parent_(parent) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        parent_ = dialog->GetParent();
        return wxID_NO;
    }

private:
    wxWindow*& parent_;
};

// A question asked while a site operation shows its progress sits on that
// progress, not behind it; without one it has no parent of its own.
TEST(ToolkitSitePrompts, AQuestionDuringProgressIsParentedToIt)
{
    ToolkitSitePrompts prompts;
    ScopedSitePrompts installed(prompts);
    std::unique_ptr<SiteProgress> display = prompts.OpenProgress("Progress", "Uploading...", 10);
    wxProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // A dialog takes a parent that the screen shows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dialog->IsShownOnScreen() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    ASSERT_TRUE(dialog->IsShownOnScreen());
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(AskResumeTransfer("Timeout was reached", "Confirmation"), ParentOfQuestion(parent));
    EXPECT_EQ(parent, dialog);
    display.reset();
    parent = dialog;
    wxTEST_DIALOG(AskResumeTransfer("Timeout was reached", "Confirmation"), ParentOfQuestion(parent));
    EXPECT_NE(parent, dialog);
}

// Titles of rooms and meetings reach the progress line as written, '&' and all.
TEST(ToolkitSitePrompts, ProgressShowsAmpersandsAsWritten)
{
    ToolkitSitePrompts prompts;
    std::unique_ptr<SiteProgress> display = prompts.OpenProgress("Progress", "Deleting 'Q&A'...", 10);
    wxProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ShownMessage(dialog), "Deleting 'Q&A'...");
    EXPECT_TRUE(display->Update(3, "Uploading 'R&&D & Sales'..."));
    EXPECT_EQ(ShownMessage(dialog), "Uploading 'R&&D & Sales'...");
}

TEST(ToolkitSitePrompts, ResumeQuestionIsAYesNoMessageBox)
{
    ToolkitSitePrompts prompts;
    ScopedSitePrompts installed(prompts);
    const struct {
        int button;
        bool answer;
    } cases[] = {{wxID_YES, true}, {wxID_NO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        wxString message, caption;
        bool answer = !c.answer;
        wxTEST_DIALOG(answer = AskResumeTransfer("Timeout was reached", "Confirmation"),
                      MessageAnswer(c.button, message, caption));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(message, "Operation is interrupted because of an error.\nError=Timeout was reached\n"
                           "Do you want to resume?");
        EXPECT_EQ(caption, "Confirmation");
    }
}

TEST(ToolkitSitePrompts, ProgressDialogMovesAndReportsCancel)
{
    ToolkitSitePrompts prompts;
    std::unique_ptr<SiteProgress> display = prompts.OpenProgress("Progress", "Connecting...", 100);
    ASSERT_NE(display, nullptr);
    wxProgressDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxProgressDialog*>(window))
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Progress");
    EXPECT_EQ(dialog->GetMessage(), "Connecting...");
    EXPECT_EQ(display->GetRange(), 100);

    EXPECT_TRUE(display->Update(25));
    EXPECT_EQ(dialog->GetValue(), 25);
    EXPECT_TRUE(display->Update(40, "Uploading"));
    EXPECT_EQ(dialog->GetMessage(), "Uploading");
    EXPECT_TRUE(display->Update(150));  // cut to the range, not a toolkit assertion
    // One at a time: without a running main loop the first dialog's event loop
    // is the one the second would use.
    display.reset();
    display = prompts.OpenProgress("Progress", "Connecting...", 100);
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxProgressDialog*>(window))
            dialog = found;
    }
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(display->Update(10));
}

TEST(ToolkitSitePrompts, QuickStepsNeverLoseTheEndAMessageOrCancel)
{
    // A copy of many files steps the display once a file; the steps between
    // two redraws may be left out, but not what the user must see or did.
    ToolkitSitePrompts prompts;
    std::unique_ptr<SiteProgress> display = prompts.OpenProgress("Progress", "Exporting...", 20000);
    wxProgressDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxProgressDialog*>(window))
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    for (int step = 1; step < 19000; ++step)
        ASSERT_TRUE(display->Update(step));
    EXPECT_TRUE(display->Update(19000, "Downloading 'dravo.html'..."));
    EXPECT_EQ(dialog->GetValue(), 19000);
    EXPECT_EQ(dialog->GetMessage(), "Downloading 'dravo.html'...");
    for (int step = 19001; step < 19500; ++step)
        ASSERT_TRUE(display->Update(step));
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(display->Update(19500));
    EXPECT_FALSE(display->Update(19501));

    display.reset();  // one at a time, as above
    display = prompts.OpenProgress("Progress", "Importing...", 300);
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxProgressDialog*>(window))
            dialog = found;
    }
    for (int step = 1; step <= 300; ++step)
        ASSERT_TRUE(display->Update(step));
    EXPECT_EQ(dialog->GetValue(), 300);
}

}  // namespace
