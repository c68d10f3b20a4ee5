#include "options/HtmWindow.h"

#include <wx/utils.h>

#include "util/Log.h"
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
        if (!wxLaunchDefaultBrowser(target))
            ReportError("Couldn't open '%s'.", target);
        return;
    }
    LoadPage(target);
}
