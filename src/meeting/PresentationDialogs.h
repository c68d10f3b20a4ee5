// What the presentation import, upload and download ask of the user beyond
// the site layer's prompts: the question of what to import (Yes, No or
// Cancel) and the search for the slide converter; their progress displays come
// from the site layer's prompts. One place, so that tests can stand in for the
// dialogs. GUI thread only.
#pragma once

#include "net/SitePrompts.h"

#include <memory>
#include <wx/string.h>

class wxWindow;

class PresentationDialogs {
public:
    virtual ~PresentationDialogs() = default;
    // A progress display from 0 to range (the site layer's prompts); one that
    // shows nothing and is never cancelled when no prompts are installed.
    virtual std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range);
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
