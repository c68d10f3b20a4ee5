#include "app/InstanceThread.h"

#include "app/CommandLine.h"
#include "app/NApp.h"

#include <memory>

InstanceThread::InstanceThread(NApp* app, const wxString& topic, const wxString& text)
    : wxThread(wxTHREAD_DETACHED), app_(app), topic_(topic), text_(text)
{
}

InstanceThread::~InstanceThread() = default;

wxThread::ExitCode InstanceThread::Entry()
{
    // The second copy sends its arguments as they came; the link form is
    // resolved here so that a command from a link is known as such.
    bool fromLink = false;
    const wxString text = ResolveUrlForm(text_, &fromLink);
    auto parser = std::make_shared<wxCmdLineParser>();
    app_->OnInitCmdLine(*parser);
    const int result = ParseCommandText(*parser, text);
    NApp* app = app_;
    app->CallAfter([app, parser, result, fromLink] {
        app->ApplyForwardedCommandLine(parser, result, fromLink);
    });
    return 0;
}
