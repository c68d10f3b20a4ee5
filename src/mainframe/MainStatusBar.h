// The main window's status bar: a message field, the mute buttons of the two
// meeting audio inputs and the input level gauge.
#pragma once

#include <wx/statusbr.h>

class wxBitmapBundle;
class wxBitmapButton;
class wxGauge;

class NMainStatusBar : public wxStatusBar {
    wxDECLARE_DYNAMIC_CLASS(NMainStatusBar);
    wxDECLARE_EVENT_TABLE();

public:
    NMainStatusBar() = default;
    NMainStatusBar(wxWindow* parent, wxWindowID id, long style = wxSTB_SIZEGRIP,
                   const wxString& name = "statusBar");

    // Shows or hides the mute-1 button together with the level gauge.
    void EnableMute1(bool enable);
    void EnableMute2(bool enable);
    // Stores the normal and the muted picture (either may be null, not owned);
    // a normal picture is shown at once.
    void SetMute1Bitmaps(const wxBitmapBundle* normal, const wxBitmapBundle* muted);
    void SetMute2Bitmaps(const wxBitmapBundle* normal, const wxBitmapBundle* muted);

    bool IsMute1() const { return mute1; }
    bool IsMute2() const { return mute2; }
    wxGauge* GetLevelGauge() const { return levelGauge; }

    // The gauge position for an input level: level * range * 5 / 32767,
    // truncated, kept within 1..range.
    static int LevelToGaugePosition(int level, int range);

private:
    void OnSize(wxSizeEvent& event);
    void OnMute1(wxCommandEvent& event);
    void OnMute2(wxCommandEvent& event);
    void OnAudioLevel(wxCommandEvent& event);
    void ToggleMute(int input, bool& muted, wxBitmapButton* button, const wxBitmapBundle* normal,
                    const wxBitmapBundle* mutedPicture);
    static void ShowPicture(wxBitmapButton* button, const wxBitmapBundle* picture);

    wxGauge* levelGauge = nullptr;
    bool mute1 = false;
    bool mute2 = false;
    wxBitmapButton* mute1Button = nullptr;
    wxBitmapButton* mute2Button = nullptr;
    const wxBitmapBundle* mute1Normal = nullptr;
    const wxBitmapBundle* mute2Normal = nullptr;
    const wxBitmapBundle* mute1Muted = nullptr;
    const wxBitmapBundle* mute2Muted = nullptr;
};
