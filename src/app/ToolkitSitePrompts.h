// The site layer's questions and progress shown with the toolkit's message
// box and progress dialog; the application installs it at start.
#pragma once

#include "net/SitePrompts.h"

class ToolkitSitePrompts : public SitePrompts {
public:
    bool AskYesNo(const wxString& question, const wxString& caption) override;
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range) override;
};
