// The toolkit's form of the site layer's prompts: the resume question as a
// message box, the progress display as a cancellable progress dialog.
#include "app/ToolkitSitePrompts.h"

#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>

namespace {

const auto* const kGui = testsupport::AddWxGuiEnvironment();

// Answers the message box with id and keeps what it showed.
class MessageAnswer : public wxExpectModal<wxMessageDialog> {
public:
    MessageAnswer(int id, wxString& message, wxString& caption)
        : wxExpectModal<wxMessageDialog>(id), message_(message), caption_(caption)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        message_ = dialog->GetMessage();
        caption_ = dialog->GetCaption();
        EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxYES_NO);
        return m_id;
    }

private:
    wxString& message_;
    wxString& caption_;
};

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

}  // namespace
