// The dialogs that the presentation import, upload and download open: a
// progress dialog with its Cancel, the question of what to import and the
// search for the slide converter. They are kept in this one place so that a
// front end other than the toolkit's dialogs (tests, among others) can stand in
// for them. GUI thread only.
#pragma once

#include <memory>
#include <wx/string.h>

class wxProgressDialog;
class wxWindow;

class PresentationProgress {
public:
    virtual ~PresentationProgress() = default;
    // Moves to value, with a new message when one is given. False once the
    // user asked to stop.
    virtual bool Update(int value, const wxString& message = wxString()) = 0;
    // The toolkit dialog that a transfer's progress record may move, or null.
    virtual wxProgressDialog* GetDialog() = 0;
};

class PresentationDialogs {
public:
    virtual ~PresentationDialogs() = default;
    // A progress dialog from 0 to maximum; style holds the toolkit's wxPD_* bits.
    virtual std::unique_ptr<PresentationProgress> OpenProgress(const wxString& title, const wxString& message,
                                                               int maximum, wxWindow* parent, int style);
    // A question with Yes, No and Cancel: wxYES, wxNO or wxCANCEL.
    virtual int AskYesNoCancel(const wxString& question, const wxString& caption, wxWindow* parent);
    // The path of an existing program named name, chosen by the user starting
    // in folder; empty when none was chosen.
    virtual wxString FindProgram(const wxString& title, const wxString& folder, const wxString& name);
};

// The dialogs in use; the toolkit's own unless replaced.
PresentationDialogs& GetPresentationDialogs();
// Replaces them (not owned); null restores the toolkit's own.
void SetPresentationDialogs(PresentationDialogs* dialogs);
