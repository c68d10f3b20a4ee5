/*
 * Finds and presses buttons on behalf of two keys. HandleDialogKey traces a key event to its
 * dialog; F1 then goes through PressHelpButton and the recursive FindHelpButton, while Escape is
 * taken only when the dialog has no button of its own for it. A false result means the key was not
 * used here.
 */
#include "util/DialogKeys.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/menuitem.h>

namespace {

wxButton* FindHelpButton(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        // A child dialog or frame is also in this list, but its Help button belongs to it alone.
        if (child->IsTopLevel())
            continue;
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            const bool help = button->GetId() == wxID_HELP ||
                              wxStripMenuCodes(button->GetLabel()) == wxStripMenuCodes(_("Help"));
            if (help && button->IsShownOnScreen() && button->IsEnabled())
                return button;
        }
        if (wxButton* found = FindHelpButton(child))
            return found;
    }
    return nullptr;
}

}  // namespace

bool PressHelpButton(wxWindow* window)
{
    wxButton* button = window ? FindHelpButton(window) : nullptr;
    if (!button)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

bool HandleDialogKey(wxKeyEvent& event)
{
    // One key press can also arrive as key-down and character events; taking only the hook keeps
    // it from acting twice.
    if (event.GetEventType() != wxEVT_CHAR_HOOK || event.HasAnyModifiers())
        return false;
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* dialog = dynamic_cast<wxDialog*>(source ? wxGetTopLevelParent(source) : nullptr);
    if (!dialog)
        return false;
    if (event.GetKeyCode() == WXK_F1)
        return PressHelpButton(dialog);
    if (event.GetKeyCode() != WXK_ESCAPE)
        return false;
    // The dialog presses its Cancel (or escape id) button itself. Without one
    // it would press OK: it closes as by its close box instead.
    const int id = dialog->GetEscapeId();
    // With wxID_NONE the dialog refuses Escape altogether; wxID_ANY, the default, stands for
    // Cancel below.
    if (id == wxID_NONE)
        return false;
    if (dialog->FindWindow(id == wxID_ANY ? int(wxID_CANCEL) : id))
        return false;
    dialog->Close();
    return true;
}
