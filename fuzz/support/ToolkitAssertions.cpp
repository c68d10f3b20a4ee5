// Linked into every fuzz target: a failed toolkit assertion ends the run, so
// that the fuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>
#include <wx/string.h>

namespace {

void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: %s: toolkit assertion %s failed: %s\n", file.utf8_string().c_str(), line,
                 func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

const bool kAborting = (wxSetAssertHandler(AbortOnAssert), true);

}  // namespace
