/*
 * Constructs NMikeCheckDlg by passing its arguments on to wxDialog, with no further setup.
 */
#include "mainframe/PendingDialogs.h"

NMikeCheckDlg::NMikeCheckDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, caption, pos, size, style)
{
}
