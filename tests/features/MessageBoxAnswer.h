// Answers the program's information boxes (its own title) with OK in the
// tests and keeps the text they showed. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "util/MessageBox.h"

namespace testsupport {

class MessageAnswer : public wxExpectModal<wxMessageDialog> {
public:
    explicit MessageAnswer(wxString& message) : wxExpectModal<wxMessageDialog>(wxID_OK), message_(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        message_ = dialog->GetMessage();
        EXPECT_EQ(dialog->GetCaption(), MessageBoxTitle());
        EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_INFORMATION);
        return wxID_OK;
    }

private:
    wxString& message_;
};

}  // namespace testsupport
