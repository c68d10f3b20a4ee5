// The validator of a password field whose text is stored: it refuses, with
// the limit named, a text that the password store cannot hold, before the
// dialog closes and the password would be lost. GUI thread only.
#pragma once

#include <cstddef>
#include <wx/valtext.h>

class PasswordValidator : public wxTextValidator {
public:
    // value receives the field's text on transfer (may be null: check only);
    // texts of maxBytes UTF-8 bytes or more are refused.
    PasswordValidator(wxString* value, size_t maxBytes);

    wxObject* Clone() const override { return new PasswordValidator(*this); }
    wxString IsValid(const wxString& text) const override;

private:
    size_t maxBytes_;
};
