#include "util/ResultText.h"

#include "util/ReportBox.h"

#include <algorithm>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>

namespace {

// The borders the sizers leave on the right of window, from its own item out
// to sizer; -1 when sizer does not hold it.
int RightBorders(wxSizer* sizer, const wxWindow* window)
{
    for (wxSizerItem* item : sizer->GetChildren()) {
        int inside = -1;
        if (item->GetWindow() == window)
            inside = 0;
        else if (item->GetSizer())
            inside = RightBorders(item->GetSizer(), window);
        if (inside >= 0)
            return inside + ((item->GetFlag() & wxRIGHT) ? item->GetBorder() : 0);
    }
    return -1;
}

}  // namespace

void ShowResultText(wxStaticText* label, const wxString& text)
{
    wxWindow* parent = label->GetParent();
    // The width is measured with the label empty, where it takes no room of
    // its own: a long text would otherwise widen its row first.
    label->SetLabel(wxString());
    label->SetMinSize(wxDefaultSize);
    label->InvalidateBestSize();
    parent->Layout();
    // The room up to the window's edge, less the borders its sizers keep there.
    const int borders = parent->GetSizer() ? RightBorders(parent->GetSizer(), label) : -1;
    const int margin = borders >= 0 ? borders : label->FromDIP(5);
    const int width = parent->GetClientSize().x - label->GetPosition().x - margin - 1;
    // Our own breaks: the toolkit's leave a long address whole, past the edge.
    const wxString wrapped = width > 0 ? WrapToWidth(label, text, width) : text;
    label->SetLabel(wrapped);
    // GTK asks for a line's width rounded down at a scaled font and then
    // breaks the line again, leaving its last word alone: the label takes
    // the width its lines were measured at.
    int widest = 0;
    wxStringTokenizer lines(wrapped, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
        widest = std::max(widest, label->GetTextExtent(lines.GetNextToken()).x);
    label->SetMinSize(wxSize(widest + 1, -1));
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
