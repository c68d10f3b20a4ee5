// The validator of a password field whose text is stored: it refuses, with
// the reason named, a text that the password store cannot hold, before the
// dialog closes and the password would be lost. GUI thread only.
#pragma once

#include <cstddef>
#include <wx/valtext.h>

class PasswordValidator : public wxTextValidator {
public:
    // The store's own test of a password it can hold.
    using FitsFunction = bool (*)(const wxString& password);

    // value receives the field's text on transfer (may be null: check only);
    // texts that fits refuses are refused, and the message names maxBytes,
    // the store's limit in UTF-8 bytes.
    PasswordValidator(wxString* value, FitsFunction fits, size_t maxBytes);

    wxObject* Clone() const override { return new PasswordValidator(*this); }
    wxString IsValid(const wxString& text) const override;

private:
    FitsFunction fits_;
    size_t maxBytes_;
};
