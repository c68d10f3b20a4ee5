// The dialog that edits one event of a recording: its time code (hours,
// minutes and seconds from the start of the meeting) within the bounds the
// caller gives, and its label. GUI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/datetime.h>

class wxTextCtrl;

// Control ids of the edit-event dialog.
enum EditEventIds {
    ID_EDIT_EVENT_HOURS = 11701,
    ID_EDIT_EVENT_MINUTES = 11702,
    ID_EDIT_EVENT_SECONDS = 11703,
    ID_EDIT_EVENT_LABEL = 11704,
    ID_EDIT_EVENT_OK = 11705,
    ID_EDIT_EVENT_CANCEL = 11706,
};

// The number a time field holds: the whole text is a decimal integer (a
// leading minus sign allowed). False for anything else, an empty text too.
bool ReadTimeCodePart(const wxString& text, long& value);

class NEditEventDlg : public wxDialog {
    wxDECLARE_CLASS(NEditEventDlg);
    wxDECLARE_EVENT_TABLE();

public:
    NEditEventDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxCAPTION | wxCLOSE_BOX);

    // Splits the time code into the three fields and keeps the inclusive
    // bounds that OK checks; editable false locks the time fields.
    void SetTimeCode(const wxTimeSpan& time, const wxTimeSpan& minimum, const wxTimeSpan& maximum, bool editable);
    void SetEventLabel(const wxString& text) { labelText_ = text; }
    wxString GetEventLabel() const { return labelText_; }
    // The accepted time code (after OK); false when a part is not a number.
    bool GetTimeCode(wxTimeSpan& time) const;
    // The same, read from the fields as they stand.
    bool ReadTimeCode(wxTimeSpan& time) const;

    bool TransferDataToWindow() override;
    // Refuses an unreadable or out-of-range time code with a message.
    bool TransferDataFromWindow() override;

private:
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                const wxSize& size, long style);
    void CreateControls();
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);

    wxTextCtrl* hoursField_ = nullptr;
    wxTextCtrl* minutesField_ = nullptr;
    wxTextCtrl* secondsField_ = nullptr;
    wxString hoursText_;
    wxString minutesText_;
    wxString secondsText_;
    wxString labelText_;
    wxTimeSpan minimum_;
    wxTimeSpan maximum_;
    bool timeEditable_ = true;
};
