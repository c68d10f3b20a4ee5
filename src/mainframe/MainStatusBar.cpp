/*
 * Runs a status bar with a stretching message field and a fixed-width field for the mute buttons
 * and level gauge, which are placed again on each resize. A click flips the stored mute state,
 * passes it to the main frame and swaps the button's picture. Audio level events move the gauge
 * or, when negative, put an upload error in the message field. The buttons and gauge start hidden,
 * and their owner turns them on through the enable methods.
 */
#include "mainframe/MainStatusBar.h"

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>
#include <wx/intl.h>

#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrm.h"
#include "mainframe/MainFrmEvents.h"
#include "mainframe/MainFrmIds.h"

using namespace mainframe_ids;

wxIMPLEMENT_DYNAMIC_CLASS(NMainStatusBar, wxStatusBar);

wxBEGIN_EVENT_TABLE(NMainStatusBar, wxStatusBar)
    EVT_SIZE(NMainStatusBar::OnSize)
    EVT_BUTTON(ID_MUTE_1_BUTTON, NMainStatusBar::OnMute1)
    EVT_BUTTON(ID_MUTE_2_BUTTON, NMainStatusBar::OnMute2)
    EVT_COMMAND(wxID_ANY, EVT_AUDIO_LEVEL, NMainStatusBar::OnAudioLevel)
wxEND_EVENT_TABLE()

namespace {
constexpr int kGaugeRange = 100;
}

NMainStatusBar::NMainStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name)
{
    const int widths[] = {-1, 116};
    SetFieldsCount(2, widths);
    SetMinHeight(15);

    const wxBitmapBundle& microphone = GetBuiltInBundle(BuiltInPicture::Microphone);
    levelGauge = new wxGauge(this, ID_LEVEL_GAUGE, kGaugeRange, wxDefaultPosition, wxSize(44, 16),
                             wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
    levelGauge->Hide();
    mute1Button = new wxBitmapButton(this, ID_MUTE_1_BUTTON, microphone, wxDefaultPosition,
                                     wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "button");
    mute1Button->SetToolTip(_("Mute Audio 1"));
    mute1Button->Hide();
    mute2Button = new wxBitmapButton(this, ID_MUTE_2_BUTTON, microphone, wxDefaultPosition,
                                     wxDefaultSize, wxBORDER_NONE);
    mute2Button->SetToolTip(_("Mute Audio 2"));
    mute2Button->Hide();
}

void NMainStatusBar::EnableMute1(bool enable)
{
    mute1Button->Show(enable);
    levelGauge->Show(enable);
}

void NMainStatusBar::EnableMute2(bool enable)
{
    mute2Button->Show(enable);
}

// Only the pointers are kept, and ToggleMute reads them on later clicks, so the pictures must
// outlive their use here. A null normal picture leaves the shown one as it is.
void NMainStatusBar::SetMute1Bitmaps(const wxBitmapBundle* normal, const wxBitmapBundle* muted)
{
    mute1Normal = normal;
    mute1Muted = muted;
    if (normal) {
        ShowPicture(mute1Button, normal);
        mute1Button->Refresh();
    }
}

void NMainStatusBar::SetMute2Bitmaps(const wxBitmapBundle* normal, const wxBitmapBundle* muted)
{
    mute2Normal = normal;
    mute2Muted = muted;
    if (normal) {
        ShowPicture(mute2Button, normal);
        mute2Button->Refresh();
    }
}

int NMainStatusBar::LevelToGaugePosition(int level, int range)
{
    // The product is taken in 32 bits first, as the meter always did.
    const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(level) * range);
    // With range 100, level 1000 gives 100000 * 5 / 32767 = 15.26, cut to 15. The gauge is already
    // full at level 6554, about a fifth of 32767.
    int position = static_cast<int>(static_cast<double>(scaled) * 5 * (1.0 / 32767));
    if (position < 1)
        position = 1;
    if (position > range)
        position = range;
    return position;
}

void NMainStatusBar::ShowPicture(wxBitmapButton* button, const wxBitmapBundle* picture)
{
    // An unchanged picture is not set again, and a null one leaves the button alone.
    if (picture && !button->GetBitmapLabel().IsSameAs(picture->GetBitmapFor(button)))
        button->SetBitmapLabel(*picture);
}

void NMainStatusBar::ToggleMute(int input, bool& muted, wxBitmapButton* button,
                                const wxBitmapBundle* normal, const wxBitmapBundle* mutedPicture)
{
    muted = !muted;
    // The bar's own field, passed in by reference, is already flipped here. Under a parent of
    // another class only the bar's state and picture change.
    if (NMainFrm* frame = wxDynamicCast(GetParent(), NMainFrm))
        frame->SetMute(input, muted);
    ShowPicture(button, muted ? mutedPicture : normal);
    Refresh();
}

void NMainStatusBar::OnMute1(wxCommandEvent&)
{
    ToggleMute(0, mute1, mute1Button, mute1Normal, mute1Muted);
}

void NMainStatusBar::OnMute2(wxCommandEvent&)
{
    ToggleMute(1, mute2, mute2Button, mute2Normal, mute2Muted);
}

void NMainStatusBar::OnAudioLevel(wxCommandEvent& event)
{
    // The pointer carries the level itself as an integer, so it must not be dereferenced or freed.
    const int level = static_cast<int>(reinterpret_cast<intptr_t>(event.GetClientData()));
    if (level < 0) {
        SetStatusText(_("Couldn't upload audio"), 0);
        return;
    }
    levelGauge->SetValue(LevelToGaugePosition(level, levelGauge->GetRange()));
}

void NMainStatusBar::OnSize(wxSizeEvent& event)
{
    wxRect field;
    if (GetFieldRect(1, field)) {
        auto place = [&field](wxWindow* window, int x) {
            const wxSize size = window->GetSize();
            window->Move(x, field.y + (field.height - size.y) / 2);
        };
        // The order matters: the gauge is placed from the second button's new position. Hidden
        // buttons still keep their space.
        place(mute1Button, field.x);
        place(mute2Button, field.x + mute1Button->GetSize().x);
        place(levelGauge, mute2Button->GetPosition().x + mute2Button->GetSize().x + 2);
    }
    // Lets wxStatusBar do its own resize work too.
    event.Skip();
}
