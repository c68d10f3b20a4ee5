#include "platform/TextFieldHeight.h"

#include <algorithm>
#include <functional>

#include <gtk/gtk.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// The lines a field shows at least: two where the user writes several, one
// in a field only shown.
int Lines(const wxTextCtrl* field)
{
    return field->IsMultiLine() && !field->HasFlag(wxTE_READONLY) ? 2 : 1;
}

// The least height that shows the field's text: the lines and the border
// (a multi-line view's margin besides).
int LeastHeight(const wxTextCtrl* field)
{
    return Lines(field) * field->GetCharHeight() + 2;
}

// What the field's text needs: GTK's own height of the entry for a line (the
// text, its padding and border), the lines and the view's border and margin
// for a multi-line field.
int NeededHeight(wxTextCtrl* field)
{
    if (field->IsMultiLine())
        return Lines(field) * field->GetCharHeight() + 5;
    int natural = 0;
    gtk_widget_get_preferred_height(field->GetHandle(), nullptr, &natural);
    return std::max(natural, LeastHeight(field));
}

// The windows between the field and the top whose least size was fixed from
// their content (SetSizeHints) grow with it, the innermost first.
void GrowHolders(wxWindow* field, wxWindow* top)
{
    for (wxWindow* holder = field->GetParent(); holder && holder != top; holder = holder->GetParent()) {
        const wxSize least = holder->GetMinSize();
        if (!holder->GetSizer() || least == wxDefaultSize)
            continue;
        const wxSize fitting = holder->GetSizer()->ComputeFittingWindowSize(holder);
        holder->SetMinSize(wxSize(std::max(least.x, fitting.x), std::max(least.y, fitting.y)));
    }
}

}  // namespace

void FitTextFields(wxWindow* top)
{
    bool changed = false;
    std::function<void(wxWindow*)> visit = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel())
                continue;
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                // Only a field too low for its text is raised.
                if (field->GetEffectiveMinSize().y < LeastHeight(field)) {
                    field->SetMinSize(wxSize(field->GetMinSize().x, NeededHeight(field)));
                    field->InvalidateBestSize();
                    GrowHolders(field, top);
                    changed = true;
                }
                continue;
            }
            visit(child);
        }
    };
    visit(top);
    if (!changed)
        return;
    if (wxSizer* sizer = top->GetSizer()) {
        const wxSize needed = sizer->ComputeFittingWindowSize(top);
        top->SetMinSize(needed);
        const wxSize size = top->GetSize();
        top->SetSize(std::max(size.x, needed.x), std::max(size.y, needed.y));
    }
    // A page that keeps its size is not laid out again by its book.
    std::function<void(wxWindow*)> layout = [&](wxWindow* window) {
        if (window->GetSizer())
            window->Layout();
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                layout(child);
    };
    layout(top);
}
