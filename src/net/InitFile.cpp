/*
 * Reads the product's initialisation element into an InitFile by means of tables. Each table row
 * ties an attribute to a member pointer, and ReadFields applies a table to one record, whether
 * that is the InitFile itself, a preset profile or a list item. Read takes the main element's own
 * attributes first and then walks its children, so a child can override them. ResolveManualPages
 * is a separate step that works on the addresses held when it is called, so it belongs after Read.
 */
#include "net/InitFile.h"

#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlNode.h"

#include <limits>
#include <wx/intl.h>

namespace {

// The name of the profile that scripts/run (quorvex-local-site) gives the
// local try-it site.
const char* const kLocalSiteProfile = wxTRANSLATE("Local meeting site");

// One attribute and the field it fills: a text (unescaped or as written), a
// switch or a number.
template <typename Record>
struct Field {
    const wchar_t* attribute;
    // Exactly one of text, flag and number is set in a row. ReadFields tests text, then flag, and
    // takes what is left as a number, so a row with all three null would write through a null
    // member pointer.
    wxString Record::*text;
    // Looked at only for texts.
    bool escaped;
    bool Record::*flag;
    int32_t Record::*number;
};

// These helpers build the rows, so that each table entry names its kind and the unused pointers
// are null. Record is deduced from the member pointer, which makes a row for the wrong record type
// fail to compile.
template <typename Record>
constexpr Field<Record> Text(const wchar_t* attribute, wxString Record::*text)
{
    return {attribute, text, false, nullptr, nullptr};
}

// For attributes whose value goes through XmlUnescape; Text takes the value just as GetValue
// returns it.
template <typename Record>
constexpr Field<Record> EscapedText(const wchar_t* attribute, wxString Record::*text)
{
    return {attribute, text, true, nullptr, nullptr};
}

template <typename Record>
constexpr Field<Record> Switch(const wchar_t* attribute, bool Record::*flag)
{
    return {attribute, nullptr, false, flag, nullptr};
}

template <typename Record>
constexpr Field<Record> Number(const wchar_t* attribute, int32_t Record::*number)
{
    return {attribute, nullptr, false, nullptr, number};
}

// A vector lets tables of different lengths share one type, which ReadFields and the nested lists
// of kAttributeElements rely on.
template <typename Record>
using Fields = std::vector<Field<Record>>;

// The value's leading decimal digits, held to the 32-bit range.
int32_t ToNumber(long value)
{
    // Where long has 64 bits, 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number. Where it has 32 bits, neither test can be true.
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Fills the fields whose attributes the element has; the others keep their values.
template <typename Record>
void ReadFields(const XmlNode& element, Record& record, const Fields<Record>& fields)
{
    for (const Field<Record>& f : fields) {
        XmlAttributeRecord* found = element.FindAttribute(f.attribute);
        if (!found)
            continue;
        XmlAttribute attribute(found);
        if (f.text)
            record.*f.text = f.escaped ? XmlUnescape(attribute.GetValue(), false) : attribute.GetValue();
        else if (f.flag)
            record.*f.flag = attribute.GetBool();
        else
            record.*f.number = ToNumber(attribute.GetLong());
    }
}

// Appends a record for every child element of that name (attributes or not).
template <typename Record>
void ReadList(const XmlNode& list, const wxString& itemName, std::vector<Record>& records,
              const Fields<Record>& fields)
{
    for (XmlChildIterator it = list.ChildrenBegin(); it != list.ChildrenEnd(); ++it) {
        // Text and other non-element nodes between the items are passed over, as are elements of
        // another name.
        if (it->GetType() != XmlTypeElement || it->GetName() != itemName)
            continue;
        // The record is added first and filled in place, so attributes that the item lacks keep
        // the record type's defaults. The reference from back() holds because ReadFields does not
        // touch the vector.
        records.emplace_back();
        ReadFields(*it, records.back(), fields);
    }
}

// The strings are the file's own spelling: members can be renamed freely, but a changed string
// means that existing files lose that setting.
const Fields<InitFile> kInitFields = {
    Text(L"vendor", &InitFile::vendor),
    Text(L"vendorId", &InitFile::vendorId),
    Text(L"drleName", &InitFile::productName1),
    Text(L"drName", &InitFile::productName2),
    Text(L"drpName", &InitFile::productName3),
    Switch(L"useOwnSite", &InitFile::useOwnSite),
    Switch(L"autoInvite", &InitFile::autoInvite),
    Switch(L"canRecord", &InitFile::canRecord),
    Switch(L"singleRoom", &InitFile::singleRoom),
    Text(L"roomName", &InitFile::roomName),
    Switch(L"canAudio", &InitFile::canAudio),
    Switch(L"canVoip", &InitFile::canVoip),
    Switch(L"canRegister", &InitFile::canRegister),
    Number(L"maxMeetingTime", &InitFile::maxMeetingTime),
};

// Fills the same field as "useOwnSite" in kInitFields. Children are read after the main element,
// so if "useOwnSite" reads as true and "allowEdit" as false, the result is false.
const Fields<InitFile> kOwnSiteField = {Switch(L"allowEdit", &InitFile::useOwnSite)};

// The password is only unescaped here; there is no decoding step like the one for "passworde" in a
// profile file.
const Fields<FtpProfile> kPresetProfileFields = {
    EscapedText(L"profileName", &FtpProfile::name),
    EscapedText(L"serverAddress", &FtpProfile::server),
    EscapedText(L"loginName", &FtpProfile::user),
    EscapedText(L"password", &FtpProfile::password),
    EscapedText(L"ftpDirPath", &FtpProfile::folderPath),
    EscapedText(L"ftpDirURL", &FtpProfile::folderUrl),
    Switch(L"usepasv", &FtpProfile::passive),
    Text(L"phpext", &FtpProfile::phpExtension),
    Text(L"defpage", &FtpProfile::defaultPage),
    Text(L"permission", &FtpProfile::permission),
};

const Fields<AudioVendor> kAudioVendorFields = {
    Text(L"name", &AudioVendor::name),
    Text(L"description", &AudioVendor::description),
    Text(L"getUrl", &AudioVendor::getUrl),
};

const Fields<RelayServer> kRelayServerFields = {
    Text(L"name", &RelayServer::name),
    Text(L"serverUrl", &RelayServer::serverUrl),
    Text(L"clientUrl", &RelayServer::clientUrl),
    Text(L"password", &RelayServer::password),
};

// The four numbers pass through ToNumber, which bounds them only to 32 bits; no narrower range is
// checked here.
const Fields<VideoServer> kVideoServerFields = {
    Text(L"name", &VideoServer::name),
    Text(L"url", &VideoServer::url),
    Text(L"type", &VideoServer::type),
    Number(L"windowWidth", &VideoServer::windowWidth),
    Number(L"windowHeight", &VideoServer::windowHeight),
    Number(L"bandwidth", &VideoServer::bandwidth),
    Number(L"maxWindows", &VideoServer::maxWindows),
};

// Children of "dravoInit" that only carry attributes of the file's own fields.
// "allowEdit" and "enable" of "templates" and the viewer's "edit..." switches
// are part of the format but not used.
const struct {
    // Compared with the child's name in Read. The names differ from one another, so a child
    // matches one row at most and the order of rows does not matter.
    const wchar_t* element;
    Fields<InitFile> fields;
} kAttributeElements[] = {
    {L"relayServers",
     {Switch(L"allowOwn", &InitFile::relayAllowOwn), Switch(L"enabled", &InitFile::relayEnabled)}},
    {L"videoServers",
     {Switch(L"allowOwn", &InitFile::videoAllowOwn), Switch(L"enabled", &InitFile::videoEnabled)}},
    {L"templates",
     {Text(L"roomTemplate", &InitFile::roomTemplate), Text(L"meetingTemplate", &InitFile::meetingTemplate),
      Text(L"registrationTemplate", &InitFile::registrationTemplate)}},
    {L"user",
     {Text(L"regName", &InitFile::userRegName), Text(L"fullName", &InitFile::userFullName),
      Text(L"title", &InitFile::userTitle), Text(L"company", &InitFile::userCompany),
      Text(L"email", &InitFile::userEmail), Text(L"phone", &InitFile::userPhone),
      Text(L"acNumber", &InitFile::acNumber), Text(L"acModcode", &InitFile::acModeratorCode),
      Text(L"acAttcode", &InitFile::acAttendeeCode)}},
    {L"viewer",
     {Text(L"endPage", &InitFile::endPage), Text(L"logo", &InitFile::logo), Text(L"aboutUrl", &InitFile::aboutUrl),
      Text(L"helpUrl", &InitFile::helpUrl), Switch(L"shareMedia", &InitFile::shareMedia)}},
    {L"url",
     {Text(L"welcomeUrl", &InitFile::welcomeUrl), Text(L"getHelpUrl", &InitFile::getHelpUrl),
      Text(L"purchaseUrl", &InitFile::purchaseUrl), Text(L"getVersionUrl", &InitFile::getVersionUrl),
      Text(L"checkUpdateUrl", &InitFile::checkUpdateUrl), Text(L"reportProblemUrl", &InitFile::reportProblemUrl),
      Text(L"signupUrl", &InitFile::signupUrl), Text(L"feedbackUrl", &InitFile::feedbackUrl),
      Text(L"faqUrl", &InitFile::faqUrl), Text(L"downloadUrl", &InitFile::downloadUrl),
      Text(L"invitationUrl", &InitFile::invitationUrl), Text(L"startUrl", &InitFile::startUrl)}},
};

}  // namespace

void InitFile::ResolveManualPages(const wxString& folder)
{
    // Goes over pointers to the members so that each is changed in place; the other addresses,
    // helpUrl among them, stay as read.
    for (wxString* address : {&getHelpUrl, &faqUrl, &feedbackUrl, &reportProblemUrl}) {
        // Only relative paths go on. A colon is taken as the sign of a scheme, which also makes a
        // second call harmless, since the addresses made below contain one.
        if (address->empty() || address->StartsWith("/") || address->Contains(":"))
            continue;
        *address = "file://" + EncodeUrlText(folder + "/" + *address, UrlEncoding::Path);
    }
}

bool InitFile::Read(XmlNode& root)
{
    XmlNode init = root.FindElement(L"dravoInit");
    // Returns before anything is cleared, so a file without the element leaves the object as it
    // was.
    if (init.IsEmpty()) {
        Log("Invalid init file");
        return false;
    }
    // The lists are only ever appended to below, so a second Read would double them without this.
    // The plain fields are not reset: those the new file does not mention keep their earlier
    // values.
    profiles.clear();
    audioVendors.clear();
    relayServers.clear();
    videoServers.clear();
    ReadFields(init, *this, kInitFields);

    // In document order: a later element overwrites what an earlier one set.
    for (XmlChildIterator it = init.ChildrenBegin(); it != init.ChildrenEnd(); ++it) {
        XmlNode child = *it;
        if (child.GetType() != XmlTypeElement)
            continue;
        const wxString name = child.GetName();
        if (name == "ftpProfile") {
            // Done before the name is checked, so an "ftpProfile" element without a profile can
            // still carry the switch.
            ReadFields(child, *this, kOwnSiteField);
            XmlAttributeRecord* profileName = child.FindAttribute(L"profileName");
            // A missing or empty name means that the element describes no preset, and its other
            // attributes are ignored.
            if (profileName && !XmlAttribute(profileName).GetValue().empty()) {
                // Starts from the profile defaults and a fresh random id, so a preset that omits
                // "usepasv" is passive.
                FtpProfile preset("");
                preset.fromInit = true;
                ReadFields(child, preset, kPresetProfileFields);
                // The local try-it site's profile, which scripts/run writes
                // in English, reads in the user's language.
                if (preset.name == kLocalSiteProfile)
                    preset.name = wxGetTranslation(kLocalSiteProfile);
                profiles.push_back(preset);
            }
        } else if (name == "audioVendors") {
            // Adds to the list, so two "audioVendors" elements with 2 and 3 vendors give 5 in all.
            ReadList(child, "audioVendor", audioVendors, kAudioVendorFields);
        } else if (name == "relayServers") {
            ReadList(child, "relayServer", relayServers, kRelayServerFields);
        } else if (name == "videoServers") {
            ReadList(child, "videoServer", videoServers, kVideoServerFields);
        }
        // Runs for every child element and not as a last else, because "relayServers" and
        // "videoServers" have both list items, read above, and switches of their own, read here.
        // An element that no table or branch knows is ignored.
        for (const auto& element : kAttributeElements) {
            if (name == element.element)
                ReadFields(child, *this, element.fields);
        }
    }
    return true;
}
