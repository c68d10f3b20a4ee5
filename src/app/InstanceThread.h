// The worker that parses a command line handed over by a second start of the
// program and gives the result to the GUI thread.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

class NApp;

class InstanceThread : public wxThread {
public:
    // Detached: the object deletes itself when Entry returns.
    InstanceThread(NApp* app, const wxString& topic, const wxString& text);
    ~InstanceThread() override;

protected:
    // Parses the text with the program's table and posts the parser and the
    // result to the application; touches no window and no application field.
    ExitCode Entry() override;

private:
    NApp* app_;
    wxString topic_;
    wxString text_;
};
