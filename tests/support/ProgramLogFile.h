// The program log sent to a file of the test's own temporary folder while the
// object lives, and read back. Header-only, for test programs that link the
// program's util library.
#pragma once

#include "support/TestSupport.h"
#include "util/Log.h"

#include <string>

namespace testsupport {

class ProgramLogFile {
public:
    ProgramLogFile() { SetLogFile(wxString::FromUTF8(dir_.File("dravo.log"))); }
    ~ProgramLogFile() { SetLogFile(wxString()); }
    ProgramLogFile(const ProgramLogFile&) = delete;
    ProgramLogFile& operator=(const ProgramLogFile&) = delete;

    // What the program logged so far.
    std::string Text() const { return ReadBytes(dir_.File("dravo.log")); }

private:
    TempDir dir_;
};

}  // namespace testsupport
