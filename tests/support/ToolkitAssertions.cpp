// Linked into every test program: a failed toolkit assertion fails the running
// test (or the program, outside a test) instead of passing as a line on stderr
// or as a dialog.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include "support/ToolkitAssertions.h"

namespace testsupport {

void FailOnToolkitAssertions()
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond.utf8_string() << " (" << msg.utf8_string() << ") in "
                      << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
    });
}

namespace {

const bool kFailing = (FailOnToolkitAssertions(), true);

}  // namespace

}  // namespace testsupport
