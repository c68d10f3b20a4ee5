#include "util/ResultText.h"

#include "util/ReportBox.h"

#include <algorithm>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

void ShowResultText(wxStaticText* label, const wxString& text)
{
    wxWindow* parent = label->GetParent();
    // The width is measured with the label empty, where it takes no room of
    // its own: a long text would otherwise widen its row first.
    label->SetLabel(wxString());
    label->InvalidateBestSize();
    parent->Layout();
    const int margin = label->FromDIP(5);
    const int width = parent->GetClientSize().x - label->GetPosition().x - margin;
    // Our own breaks: the toolkit's leave a long address whole, past the edge.
    label->SetLabel(width > 0 ? WrapToWidth(label, text, width) : text);
    label->InvalidateBestSize();
    parent->Layout();
    wxWindow* top = wxGetTopLevelParent(label);
    if (top && top->GetSizer()) {
        const wxSize has = top->GetClientSize();
        const wxSize needs = top->GetSizer()->CalcMin();
        if (needs.y > has.y)
            top->SetClientSize(has.x, needs.y);
        top->Layout();
    }
}
