// A failed toolkit assertion in the program becomes a log line: under the GUI
// the toolkit would otherwise run a modal dialog of its own, which would hold
// this test until its time-out.
#include "support/ProgramLogFile.h"
#include "support/ToolkitAssertions.h"
#include "support/WxGuiTest.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <wx/toplevel.h>

namespace {

const auto* const kGui = testsupport::AddWxGuiEnvironment();

TEST(ToolkitAssertions, AreLoggedAndOpenNoDialog)
{
    testsupport::ProgramLogFile log;
    // What the application object installs at its construction.
    LogToolkitAssertions();
    // A value past U+10FFFF has no UTF-8 form: the toolkit's encoder asserts.
    const wxString text(static_cast<wchar_t>(0x126EAC));
    const std::string bytes = text.utf8_string();
    testsupport::FailOnToolkitAssertions();

    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(wxTopLevelWindows.empty());
    const std::string written = log.Text();
    EXPECT_NE(written.find("Toolkit assertion"), std::string::npos) << written;
    EXPECT_NE(written.find("trying to encode undefined Unicode character"), std::string::npos) << written;
}

}  // namespace
