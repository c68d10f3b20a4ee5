// The program's entry: the toolkit's, with the application factory that
// NApp registers. Naming the factory here also links the application object
// in from its library. Help, the version and command-line mistakes are
// answered here, before the toolkit opens the display or a running copy is
// asked.
#include "app/CommandLine.h"
#include "app/LinkMistakeBox.h"
#include "app/NApp.h"
#include "platform/VersionInfo.h"
#include "util/VersionNumber.h"

#include <cstdio>
#include <glib.h>

wxAppConsole* wxCreateApp();

namespace {

// The name help and mistakes give the program, as its users type it.
const char kProgramName[] = "quorvex";

}  // namespace

int main(int argc, char** argv)
{
    wxArrayString args;
    for (int i = 1; i < argc; ++i) {
        wxString arg = wxString::FromUTF8(argv[i]);
        args.push_back(arg.empty() ? wxString(argv[i]) : arg);
    }
    wxString out, err;
    const wxString version = VersionNumber::FromResourceText(BuiltInVersionInfo().FileVersion).GetText();
    const int answer = AnswerWithoutWindow(args, kProgramName, version, out, err);
    if (answer != kStartProgram) {
        fputs(out.utf8_str(), stdout);
        fputs(err.utf8_str(), stderr);
        bool fromLink = false;
        ResolveUrlForm(JoinArguments(args), &fromLink);
        if (answer == kCommandLineMistake && fromLink) {
            wxString details = err;
            details.Replace(CommandLineHelpHint(kProgramName), wxString());
            ShowLinkMistake(BuiltInVersionInfo().ProductName, details);
        }
        return answer;
    }

    // GTK titles every window made without a title (pop-ups, tool tips, its
    // own hidden ones) after the application's name, the executable's unless
    // named before the display opens.
    g_set_application_name(BuiltInVersionInfo().ProductName.utf8_str());
    wxApp::SetInitializerFunction(wxCreateApp);
    const int status = wxEntry(argc, argv);
    if (NApp::commandHandedOver)
        return 0;
    if (NApp::noCopyToQuit)
        return kNoCopyToQuit;
    // The toolkit's -1 (255) for a start that did not come up is one of ours.
    return status == 0 ? 0 : kCouldNotStart;
}
