/*
 * Helpers that create and fit a dialog, set a control's minimum size and let a radio group appear
 * unselected.
 */
#include "features/FeatureDialogs.h"

#include <algorithm>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

bool CreateDialogWindow(wxDialog& dialog, wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style, const std::function<void()>& createControls)
{
    dialog.SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!dialog.Create(parent, id, caption, pos, size, style))
        return false;
    createControls();
    // If createControls set no sizer, the dialog keeps the size it was created with.
    if (wxSizer* sizer = dialog.GetSizer()) {
        sizer->Fit(&dialog);
        sizer->SetSizeHints(&dialog);
    }
    dialog.Centre(wxBOTH);
    return true;
}

void AtLeastSize(wxWindow* control, const wxSize& size)
{
    const wxSize best = control->GetBestSize();
    // Size (80, -1) with a best size of (60, 23) gives (80, 23).
    control->SetMinSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
}

wxRadioButton* AddUnselectedRadio(wxWindow* parent)
{
    // Created without wxRB_GROUP, so it joins the group before it.
    auto* radio = new wxRadioButton(parent, wxID_ANY, wxEmptyString);
    radio->Hide();
    radio->SetValue(true);
    return radio;
}
