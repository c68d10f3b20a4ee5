/*
 * Builds an invitation as plain text and as a mailto address, leaving out the password and details
 * parts when they are empty, and checks typed recipient names.
 */
#include "features/InvitationText.h"

#include "net/SiteConnection.h"
#include "util/TextUtil.h"

#include <wx/crt.h>

wxString InvitationText(const InvitationTexts& texts)
{
    wxString text = texts.title + "\r\n" + texts.leadIn + texts.meetingUrl;
    if (!texts.password.empty())
        text += "\r\nPassword: " + texts.password;
    text += "\r\n";
    if (!texts.details.empty())
        text += "\r\n" + texts.details;
    return text;
}

wxString InvitationMailto(const InvitationTexts& texts)
{
    wxString body = "\r\n" + texts.leadIn + texts.meetingUrl;
    if (!texts.password.empty())
        body += "\r\nPassword: " + texts.password;
    if (!texts.details.empty())
        body += "\r\n\r\n" + texts.details;
    return "mailto:?subject=" + EncodeUrlText(texts.title) + "&body=" + EncodeUrlText(body);
}

bool IsValidSkypeName(const wxString& name)
{
    if (name.empty())
        return false;
    for (wxUniChar c : name) {
        const wxUint32 value = c.GetValue();
        // Rejects the C0 controls, DEL and the C1 range 0x80 to 0x9f; 0xa0 is left to wxIsspace,
        // while a letter such as 0xe9 passes.
        if (value < 0x20 || value == 0x7f || (value >= 0x80 && value < 0xa0) || wxIsspace(c))
            return false;
    }
    return true;
}
