// The texts an invitation is made of: the chat and clipboard text and the
// e-mail address handed to the mail program. No GUI types.
#pragma once

#include <wx/string.h>

struct InvitationTexts {
    wxString title;       // the meeting title: e-mail subject
    wxString leadIn;      // the text before the meeting address
    wxString meetingUrl;  // the attendee login address
    wxString password;    // "" for none
    wxString details;     // schedule, telephone and VoIP lines, CR LF ended
};

// The title on a line of its own, lead-in and address, a "Password: " line
// when there is a password, CR LF; then, after an empty line, the details.
wxString InvitationText(const InvitationTexts& texts);

// "mailto:?subject=...&body=..." with both values percent-encoded as UTF-8
// (so line breaks are %0D%0A): the subject is the title, the body a line
// break, lead-in and address, the password line and, after an empty line,
// the details.
wxString InvitationMailto(const InvitationTexts& texts);

// True when a name typed as a messenger recipient can stand in a command:
// not empty, no blanks and no control characters.
bool IsValidSkypeName(const wxString& name);
