// The meeting's entry in the desktop calendar, kept by the calendar program
// "plandrix" beside the program.
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "platform/ProgramLayout.h"
#include "util/Log.h"
#include "util/Shell.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

// Seconds the calendar program may take before it is stopped; "timeout"
// (coreutils) holds the limit, so a stuck calendar never holds the program.
const char kCalendarTimeLimit[] = "30";

wxString StartText(const wxDateTime& start) { return start.IsValid() ? start.Format("%Y-%m-%d %H:%M") : wxString(); }

// Runs plandrix with the arguments and waits for it; its exit code, or -1.
long RunCalendar(const wxArrayString& arguments)
{
    const std::string program = FindHelperProgram("plandrix");
    if (program.empty()) {
        Log("Execution of '%s' failed.", "plandrix");
        return -1;
    }
    wxArrayString args;
    args.push_back("timeout");
    args.push_back("-k");
    args.push_back("5");
    args.push_back(kCalendarTimeLimit);
    args.push_back(wxString::FromUTF8(program));
    for (const wxString& argument : arguments) args.push_back(argument);
    return RunProgram(args, 1);
}

}  // namespace

bool NMeetingInfoDlg::AddToCalendar(bool showMessage)
{
    SiteBusyCursor busy;
    const wxString note = wxString::Format("URL for Attendees: %s\rTelephone:%s\rAccess Code:%s\rDescription: %s",
                                           GetAttendeeUrl(), phone_, accessCode_, description_);
    // Each value is an argument of its own: quotes in a title stay text.
    wxArrayString arguments;
    arguments.push_back("add");
    arguments.push_back(StartText(GetStartDateTime()));
    arguments.push_back(wxString::Format("%d", int(duration / 1000 / 60)));
    arguments.push_back(title_);
    arguments.push_back(note);
    if (RunCalendar(arguments) != 0) {
        ReportError(_("Couldn't add '%s' to the calendar"), title_);
        return false;
    }
    if (showMessage) wxLogMessage(_("'%s' has been added to your calendar"), title_);
    return true;
}

bool NMeetingInfoDlg::RemoveFromCalendar(const wxDateTime& start, const wxString& title, bool showMessage)
{
    SiteBusyCursor busy;
    wxArrayString arguments;
    arguments.push_back("remove");
    arguments.push_back(StartText(start));
    arguments.push_back(title);
    if (RunCalendar(arguments) != 0) {
        ReportError(_("Couldn't remove '%s' from the calendar"), title);
        return false;
    }
    if (showMessage) wxLogMessage(_("'%s' has been removed from your calendar"), title);
    return true;
}
