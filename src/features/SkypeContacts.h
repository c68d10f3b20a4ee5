// The messenger friend list shown by the invitation dialog: one program-wide
// list, kept sorted, which outlives the dialog and is reused by the next one.
// GUI thread only.
#pragma once

#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

struct SkypeContact {
    int status = -1;  // the status code, also the index of its image; -1 none
    wxString skypeName;
    wxString fullName;
    wxString statusText;
};

// The code of a status text from the client ("ONLINE" 0 ... "SKYPEOUT" 6;
// compared exactly), -1 for any other text.
int SkypeStatusCode(const wxString& statusText);

// Negative, 0 or positive: contacts with codes 5 and 6 (offline, SkypeOut)
// after the others; within a group by full name, ignoring case.
int CompareSkypeContacts(const SkypeContact& a, const SkypeContact& b);

// The program-wide list in its order.
const std::vector<std::unique_ptr<SkypeContact>>& GetSkypeContacts();
// Inserts the contact at its sorted place (after equal ones).
void AddSkypeContact(std::unique_ptr<SkypeContact> contact);
// Deletes every contact.
void ClearSkypeContacts();
// Set by the first refresh of the run, never cleared.
bool AreSkypeContactsRefreshed();
void MarkSkypeContactsRefreshed();

// The Skype names of a "USERS a, b, c" reply.
wxArrayString FriendNamesFromReply(const wxString& reply);
// The full name of a "USER name FULLNAME value..." reply; skypeName when the
// reply has no value.
wxString FullNameFromReply(const wxString& reply, const wxString& skypeName);
// The status text of a "USER name ONLINESTATUS value" reply, "" when none.
wxString StatusTextFromReply(const wxString& reply);
