#include "sharing/ShareToolsDlg.h"

#include "sharing/SharedFrm.h"
#include "sharing/SharingPictures.h"
#include "util/MessageBox.h"

#include <algorithm>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kButtonSize = 24;
// Room beside the status text, so that either text fits without a resize.
constexpr int kStatusPadding = 12;

}  // namespace

wxBEGIN_EVENT_TABLE(NShareToolsDlg, wxDialog)
    EVT_BUTTON(ID_TOOL_MENU, NShareToolsDlg::OnMenuButton)
    EVT_BUTTON(ID_TOOL_WINDOW, NShareToolsDlg::OnWindowButton)
    EVT_BUTTON(ID_TOOL_PEN, NShareToolsDlg::OnPenButton)
    EVT_BUTTON(ID_TOOL_PLAY, NShareToolsDlg::OnPlayButton)
    EVT_BUTTON(ID_TOOL_CLOSE, NShareToolsDlg::OnCloseButton)
    EVT_CHAR_HOOK(NShareToolsDlg::OnCharHook)
    EVT_CLOSE(NShareToolsDlg::OnClose)
wxEND_EVENT_TABLE()

NShareToolsDlg::NShareToolsDlg(NSharedFrm* frame, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
    : frame_(frame)
{
    Create(frame, id, caption, pos, size, style);
}

bool NShareToolsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    row_ = nullptr;
    menuButton_ = windowButton_ = penButton_ = playButton_ = closeButton_ = nullptr;
    statusLabel_ = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // Untitled, the window manager would name the bar after the executable.
    if (!wxDialog::Create(parent, id, caption.empty() ? MessageBoxTitle() : caption, pos, size, style, "dialog"))
        return false;
    // A dialog hides itself on Esc; the toolbar stays with its frame.
    SetEscapeId(wxID_NONE);
    CreateControls();
    GetSizer()->Fit(this);
    Centre();
    const wxRect close = closeButton_->GetRect();
    expandedSize_ = wxSize(close.x + close.width, close.height);
    collapsedSize_ = menuButton_->GetSize();
    return true;
}

void NShareToolsDlg::SetButtonTip(wxBitmapButton* button, const wxString& tip)
{
    auto known = std::find_if(tips_.begin(), tips_.end(), [&](const auto& entry) { return entry.first == button; });
    if (known == tips_.end())
        tips_.emplace_back(button, tip);
    else
        known->second = tip;
    if (quiet_)
        button->UnsetToolTip();
    else
        button->SetToolTip(tip);
}

void NShareToolsDlg::SetQuiet(bool quiet)
{
    quiet_ = quiet;
    for (const auto& [button, tip] : tips_) {
        if (quiet)
            button->UnsetToolTip();
        else
            button->SetToolTip(tip);
    }
}

void NShareToolsDlg::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    row_ = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row_, 0, wxEXPAND);

    const auto button = [this](int id, const char* picture, const wxString& tip) {
        auto* b = new wxBitmapButton(this, id, GetBitmapResource(picture), wxDefaultPosition,
                                     wxSize(kButtonSize, kButtonSize), wxBORDER_NONE);
        SetButtonTip(b, tip);
        row_->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        return b;
    };
    menuButton_ = button(ID_TOOL_MENU, "img/menu2.xpm", _("Show menu"));
    windowButton_ = button(ID_TOOL_WINDOW, "img/panel.gif", _("Choose sharing window"));
    penButton_ = button(ID_TOOL_PEN, "img/pen.xpm", _("Annotation"));
    playButton_ = button(ID_TOOL_PLAY, "img/play.gif", _("Start sharing"));

    statusLabel_ = new wxStaticText(this, ID_TOOL_STATUS, _("Paused"), wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    statusLabel_->SetBackgroundColour(wxColour(255, 255, 128));
    statusLabel_->SetFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold().FaceName("Microsoft Sans Serif"));
    wxClientDC dc(statusLabel_);
    dc.SetFont(statusLabel_->GetFont());
    const int width = std::max(dc.GetTextExtent(_("Paused")).x, dc.GetTextExtent(_("Sharing")).x);
    statusLabel_->SetMinSize(wxSize(width + kStatusPadding, -1));
    row_->Add(statusLabel_, 0, wxEXPAND);

    closeButton_ = button(ID_TOOL_CLOSE, "img/close.gif", _("Close"));
}

void NShareToolsDlg::SetExpanded(bool expanded)
{
    expanded_ = expanded;
    const wxSize size = expanded ? expandedSize_ : collapsedSize_;
    // GTK maps the bar, which cannot be resized, at the size its client area
    // asks for. The toolkit sets that request from the client width it
    // remembers, and only when the bar's outer size changes. It forgets that
    // width whenever the window manager changes the bar's frame (openbox
    // gives the bar a one-pixel frame as it maps it and takes it away as it
    // unmaps it) and learns it again only when GTK lays out the shown bar.
    // Once the frame has gone from a hidden bar, the next show would ask for
    // a client area 0 pixels wide and map the bar one pixel wide, without
    // its buttons. A passing outer size makes the toolkit work the client
    // width out afresh before the request is set.
    SetSize(GetSize() + wxSize(1, 1));
    SetClientSize(size);
    Refresh();
}

wxBitmap NShareToolsDlg::GetBitmapResource(const wxString& name)
{
    return GetSharingPicture(name);
}

void NShareToolsDlg::OnMenuButton(wxCommandEvent&)
{
    frame_->ShowSharingMenu();
}

void NShareToolsDlg::OnWindowButton(wxCommandEvent&)
{
    frame_->ChooseSharingWindow();
}

void NShareToolsDlg::OnPenButton(wxCommandEvent&)
{
    frame_->ToggleAnnotation();
}

void NShareToolsDlg::OnPlayButton(wxCommandEvent&)
{
    frame_->StartOrPause();
}

void NShareToolsDlg::OnCloseButton(wxCommandEvent&)
{
    frame_->CloseFromToolbar();
}

void NShareToolsDlg::OnCharHook(wxKeyEvent& event)
{
    // After a click on a button the toolbar has the keys: Esc, the
    // annotation key, ends annotation as it does in the frame.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        frame_->OnEscape();
        return;
    }
    event.Skip();
}

void NShareToolsDlg::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}
