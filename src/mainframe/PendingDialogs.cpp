#include "mainframe/PendingDialogs.h"

#include <wx/config.h>

NProfileDlg::NProfileDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, caption, pos, size, style)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Read("/Profile/FullName", &fullName);
}

NPollDlg::NPollDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, caption, pos, size, style)
{
}
