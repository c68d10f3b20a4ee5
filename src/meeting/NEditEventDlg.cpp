/*
 * Event texts and the time code live in member strings, and text validators carry them to and from
 * the fields. The caller sets them before the dialog is shown, because showing it fills the fields
 * from the strings. OK checks the fields themselves and copies them back only when the time code
 * is readable and within bounds. After a refusal or Cancel the strings therefore still hold their
 * earlier values.
 */
#include "meeting/NEditEventDlg.h"
#include "util/MessageBox.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_CLASS(NEditEventDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NEditEventDlg, wxDialog)
    EVT_BUTTON(ID_EDIT_EVENT_OK, NEditEventDlg::OnOkClick)
    EVT_BUTTON(ID_EDIT_EVENT_CANCEL, NEditEventDlg::OnCancelClick)
wxEND_EVENT_TABLE()

namespace {

// Time codes are whole seconds.
wxTimeSpan SecondsSpan(long long seconds) { return wxTimeSpan::Seconds(wxLongLong(seconds)); }

// Minutes and seconds have no limit of 59 here: 0, 90 and 0 give 5400 seconds, the same as
// 1:30:00. A negative part is subtracted, so 1, -5 and 0 give 3300 seconds. On failure time is
// left untouched.
bool BuildTimeCode(const wxString& hours, const wxString& minutes, const wxString& seconds, wxTimeSpan& time)
{
    long h = 0;
    long m = 0;
    long s = 0;
    if (!ReadTimeCodePart(hours, h) || !ReadTimeCodePart(minutes, m) || !ReadTimeCodePart(seconds, s)) return false;
    time = SecondsSpan(static_cast<long long>(h) * 3600 + static_cast<long long>(m) * 60 + s);
    return true;
}

}  // namespace

// The digit check comes first because ToLong alone would also take leading blanks or a plus sign.
// A lone "-" is refused like an empty text, and ToLong still fails for a number too large for a
// long.
bool ReadTimeCodePart(const wxString& text, long& value)
{
    size_t i = 0;
    if (i < text.length() && text[i] == '-') ++i;
    if (i == text.length()) return false;
    for (; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return text.ToLong(&value);
}

// Both bounds start as zero spans, so until SetTimeCode is called OK accepts only a time code of
// zero.
NEditEventDlg::NEditEventDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                             const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
    hoursField_->SetMaxLength(2);
    minutesField_->SetMaxLength(2);
    secondsField_->SetMaxLength(2);
    timeEditable_ = true;
}

bool NEditEventDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                           const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, caption, position, size, style);
    CreateControls();
    if (GetSizer()) {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    return true;
}

void NEditEventDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(timeRow, 0, wxEXPAND | wxALL, 5);
    // The validator keeps the pointer to the member string, which is how the base class's
    // transfers reach it.
    const auto timeField = [&](wxWindowID id, wxString* text) {
        auto* field = new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_CENTRE,
                                     wxTextValidator(wxFILTER_NONE, text));
        // Room for two digits and the caret at any text size.
        field->SetInitialSize(field->GetSizeFromTextSize(field->GetTextExtent("000")));
        timeRow->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return field;
    };
    const auto colon = [&] { timeRow->Add(new wxStaticText(this, wxID_STATIC, _(":")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5); };
    hoursField_ = timeField(ID_EDIT_EVENT_HOURS, &hoursText_);
    colon();
    minutesField_ = timeField(ID_EDIT_EVENT_MINUTES, &minutesText_);
    colon();
    secondsField_ = timeField(ID_EDIT_EVENT_SECONDS, &secondsText_);
    timeRow->Add(new wxTextCtrl(this, ID_EDIT_EVENT_LABEL, wxString(), wxDefaultPosition, wxSize(250, -1), 0,
                                wxTextValidator(wxFILTER_NONE, &labelText_)),
                 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_EDIT_EVENT_OK, _("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_EDIT_EVENT_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Escape and the close box work as Cancel.
    SetEscapeId(ID_EDIT_EVENT_CANCEL);
}

void NEditEventDlg::SetTimeCode(const wxTimeSpan& time, const wxTimeSpan& minimum, const wxTimeSpan& maximum,
                                bool editable)
{
    // Hours count past a day, as a time span's "%H" does; no leading zeros.
    const long long seconds = time.GetSeconds().GetValue();
    // 3725 seconds become 1, 2 and 5: 3725 / 3600 is 1, the remaining 125 / 60 is 2, and 3725 % 60
    // is 5.
    hoursText_ = wxString::Format("%lld", seconds / 3600);
    minutesText_ = wxString::Format("%lld", seconds % 3600 / 60);
    secondsText_ = wxString::Format("%lld", seconds % 60);
    minimum_ = minimum;
    maximum_ = maximum;
    timeEditable_ = editable;
}

bool NEditEventDlg::GetTimeCode(wxTimeSpan& time) const
{
    return BuildTimeCode(hoursText_, minutesText_, secondsText_, time);
}

// Needed while OK is being checked, when the member strings don't hold the user's edits yet.
bool NEditEventDlg::ReadTimeCode(wxTimeSpan& time) const
{
    return BuildTimeCode(hoursField_->GetValue(), minutesField_->GetValue(), secondsField_->GetValue(), time);
}

// The lock is applied at each transfer, so a SetTimeCode call made earlier takes effect when the
// dialog is shown.
bool NEditEventDlg::TransferDataToWindow()
{
    hoursField_->Enable(timeEditable_);
    minutesField_->Enable(timeEditable_);
    secondsField_->Enable(timeEditable_);
    return wxDialog::TransferDataToWindow();
}

bool NEditEventDlg::TransferDataFromWindow()
{
    wxTimeSpan time;
    if (!ReadTimeCode(time)) {
        ShowMessageBox(_("Invalid time code entered."), wxOK, this);
        return false;
    }
    // Locked time fields are checked too, so the bounds must include a time code the user can't
    // change.
    if (time < minimum_ || time > maximum_) {
        ShowMessageBox(wxString::Format(_("Time code must be between %s and %s."), minimum_.Format("%H:%M:%S"),
                                      maximum_.Format("%H:%M:%S")), wxOK, this);
        return false;
    }
    // Only now do the strings, the label among them, take the fields' values.
    return wxDialog::TransferDataFromWindow();
}

// The button has its own id, not wxID_OK, so checking, transferring and closing are done here.
void NEditEventDlg::OnOkClick(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow()) return;
    if (IsModal())
        EndModal(wxID_OK);
    else {
        // EndModal is valid only for a modal dialog; a modeless one is hidden, not destroyed, and
        // its result stays readable.
        SetReturnCode(wxID_OK);
        Hide();
    }
}

void NEditEventDlg::OnCancelClick(wxCommandEvent&)
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else {
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}
