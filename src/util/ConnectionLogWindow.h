// The "Connection Logs" window: a toolkit log window that shows the transfer
// client's protocol trace. Closing its frame clears the text and hides it.
#pragma once

#include <wx/log.h>

class ConnectionLogWindow : public wxLogWindow {
public:
    ConnectionLogWindow(wxWindow* parent, const wxString& title);
    bool OnFrameClose(wxFrame* frame) override;
};
