#include "options/HtmWindow.h"

#include "util/Shell.h"
#include "util/TextUtil.h"

wxIMPLEMENT_DYNAMIC_CLASS(NHtmWindow, wxHtmlWindow);

NHtmWindow::NHtmWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
}

void NHtmWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString target = link.GetHref();
    if (IsUrl(target)) {
        // The system's opener, as everywhere else in the program: it also
        // answers for mailto: and other schemes a browser may not take.
        OpenUrlOrFile(target.Lower().StartsWith("www.") ? "http://" + target : target, true, false);
        return;
    }
    LoadPage(target);
}
