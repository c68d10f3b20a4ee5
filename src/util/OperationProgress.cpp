#include "util/OperationProgress.h"

OperationProgressDialog::OperationProgressDialog(const wxString& title, const wxString& message, int range,
                                                 long style, wxWindow* owner)
    : wxProgressDialog(title, message, range, owner, style)
{
    // The toolkit keeps its progress dialogs from parenting others; the
    // questions of the operation they show must sit on them.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_TRANSIENT);
}
