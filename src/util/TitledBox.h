// A group box that asks for the room of its title only: what it holds is
// measured by its wxStaticBoxSizer. GTK measures a box from where its
// children lie once it has been laid out, border included, so a box
// measured again after a change (its title, a row shown or hidden) would
// ask for more than its content needs, and more at each change. GUI thread
// only.
#pragma once

#include <wx/statbox.h>

class TitledBox : public wxStaticBox {
public:
    TitledBox(wxWindow* parent, const wxString& title) : wxStaticBox(parent, wxID_ANY, title) {}

protected:
    wxSize DoGetBestSize() const override;
};
