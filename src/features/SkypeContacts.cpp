/*
 * Holds one sorted list of messenger contacts for the whole program and picks names and status
 * texts out of the client's replies. The status code assigned here decides, through the
 * comparison, which part of the list a contact lands in. The order is kept by inserting at the
 * right place, not by sorting later, so a contact needs its final status and full name before it
 * is added. The refreshed flag is separate from the list: clearing the contacts leaves it set.
 */
#include "features/SkypeContacts.h"

#include "features/SkypeReplies.h"
#include "util/TextUtil.h"

#include <algorithm>

namespace {

std::vector<std::unique_ptr<SkypeContact>>& Contacts()
{
    // Built on the first call, so use does not depend on the order in which static objects are set
    // up.
    static std::vector<std::unique_ptr<SkypeContact>> contacts;
    return contacts;
}

bool refreshed = false;

}  // namespace

int SkypeStatusCode(const wxString& statusText)
{
    // The position in this array is the code, and CompareSkypeContacts relies on OFFLINE and
    // SKYPEOUT being the ones above 4.
    static const char* const texts[] = {"ONLINE", "SKYPEME", "AWAY", "NA", "DND", "OFFLINE", "SKYPEOUT"};
    for (int code = 0; code < 7; ++code)
        if (statusText == texts[code])
            return code;
    return -1;
}

int CompareSkypeContacts(const SkypeContact& a, const SkypeContact& b)
{
    // When just one of the two is above 4, the difference has the right sign: 5 against 0 gives 5,
    // and -1 against 5 gives -6. Codes 5 and 6 share a group and are ordered by name.
    if ((a.status > 4) != (b.status > 4))
        return a.status - b.status;
    return a.fullName.CmpNoCase(b.fullName);
}

const std::vector<std::unique_ptr<SkypeContact>>& GetSkypeContacts()
{
    return Contacts();
}

void AddSkypeContact(std::unique_ptr<SkypeContact> contact)
{
    auto& contacts = Contacts();
    // The comparison dereferences both pointers, so a null contact must not be passed in.
    auto at = std::upper_bound(contacts.begin(), contacts.end(), contact,
                               [](const std::unique_ptr<SkypeContact>& a, const std::unique_ptr<SkypeContact>& b) {
                                   return CompareSkypeContacts(*a, *b) < 0;
                               });
    contacts.insert(at, std::move(contact));
}

void ClearSkypeContacts()
{
    Contacts().clear();
}

bool AreSkypeContactsRefreshed()
{
    return refreshed;
}

void MarkSkypeContactsRefreshed()
{
    refreshed = true;
}

wxArrayString FriendNamesFromReply(const wxString& reply)
{
    wxArrayString pieces;
    SplitString(reply, pieces, ',', true, false);
    // RemoveAt needs an element to remove, so a reply that gave no pieces is returned as the empty
    // list.
    if (!pieces.empty())
        pieces.RemoveAt(0);
    return pieces;
}

wxString FullNameFromReply(const wxString& reply, const wxString& skypeName)
{
    const wxArrayString words = ReplyWords(reply);
    if (words.size() < 4)
        return skypeName;
    // The value starts at the fourth word and may have several: "USER anna FULLNAME Anna Maria
    // Berg" gives "Anna Maria Berg", joined again with single spaces.
    wxString name = words[3];
    for (size_t i = 4; i < words.size(); ++i)
        name += " " + words[i];
    return name;
}

wxString StatusTextFromReply(const wxString& reply)
{
    const wxArrayString words = ReplyWords(reply);
    return words.size() >= 4 ? words[3] : wxString();
}
