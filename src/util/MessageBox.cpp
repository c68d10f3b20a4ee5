#include "util/MessageBox.h"

#include "platform/OpenDialogs.h"
#include "util/PromptParent.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

wxString MessageBoxTitle()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

namespace {

long WithIcon(long style)
{
    if (!(style & wxICON_MASK))
        style |= (style & wxYES_NO) ? wxICON_QUESTION : wxICON_INFORMATION;
    return style;
}

}  // namespace

namespace {

// Runs the box and answers as wxMessageBox does.
int RunBox(wxMessageDialog& box)
{
    const int answer = box.ShowModal();
    // The desktop's box closes through requests to the display that otherwise
    // wait for the windows' loop: during an operation, which goes on working
    // after its question, the box would stay on the screen after the key that
    // answered it, as if it had taken none.
    SendWindowRequestsNow();
    switch (answer) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}

}  // namespace

int ShowMessageBox(const wxString& text, long style, wxWindow* parent)
{
    return ShowCaptionedMessageBox(text, MessageBoxTitle(), style, parent);
}

int ShowCaptionedMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    wxMessageDialog box(PromptParent(parent), text, caption, WithIcon(style));
    return RunBox(box);
}

int ShowMessageBoxWithChoice(const wxString& text, long style, const wxString& extraLabel, wxWindow* parent)
{
    wxMessageDialog box(PromptParent(parent), text, MessageBoxTitle(), WithIcon(style) | wxHELP | wxCENTRE);
    box.SetHelpLabel(extraLabel);
    return RunBox(box);
}
