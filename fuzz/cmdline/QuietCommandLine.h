// The toolkit and the program's command-line table as the command-line fuzz
// targets use them: what the parser says about a bad command line is
// swallowed.
#pragma once

#include <wx/cmdline.h>
#include <wx/init.h>
#include <wx/msgout.h>

#include "app/CommandLine.h"

namespace fuzzcmdline {

class QuietOutput : public wxMessageOutput {
public:
    void Output(const wxString&) override {}
};

// Starts the toolkit's base once; call from LLVMFuzzerInitialize.
inline void StartQuietToolkit()
{
    static wxInitializer initializer;
    // The toolkit deletes the message output when it shuts down.
    wxMessageOutput::Set(new QuietOutput);
}

// The entries the application's parser holds: the toolkit's own and ours.
inline void AddProgramEntries(wxCmdLineParser& parser)
{
    parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "verbose", "generate verbose log messages");
    AddCommandLineEntries(parser);
}

}  // namespace fuzzcmdline
