/*
 * Turns the outcome of fits_ into wxTextValidator's answer: an empty string accepts the text, any
 * other is the message shown.
 */
#include "util/PasswordValidator.h"

#include <wx/intl.h>

PasswordValidator::PasswordValidator(wxString* value, FitsFunction fits, size_t maxBytes)
    : wxTextValidator(wxFILTER_NONE, value), fits_(fits), maxBytes_(maxBytes)
{
}

wxString PasswordValidator::IsValid(const wxString& text) const
{
    if (fits_(text))
        return wxString();
    // Counted in UTF-8 bytes: with maxBytes_ at 8, four two-byte letters are too long.
    if (text.utf8_str().length() >= maxBytes_)
        return wxString::Format(_("This password is too long to be stored: passwords must be shorter than %d "
                                  "bytes (letters outside English take two or more)."),
                                int(maxBytes_));
    return _("This password cannot be stored: it contains a NUL character.");
}
