/*
 * Converts between the fields of a site profile and the attributes of a single XML element. Small
 * tables pair each attribute with a member pointer, so Write and Read go through the same names;
 * the password and the passive switch are handled by hand because they are not escaped text. On
 * export SetFromProfile has to fill the fields before Write runs. On import Read fills them and
 * FtpProfile::SetFromFtpInfo takes them over.
 */
#include "net/FtpInfoFile.h"

#include "net/FtpProfile.h"
#include "net/PasswordObscuring.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlNode.h"

#include <wx/intl.h>

namespace {

// The escaped text attributes in file order, "passworde" and "usepasv" aside.
struct TextAttribute {
    const wchar_t* name;
    wxString FtpInfoFile::*field;
};

// The texts are split into three tables because Write puts "passworde" between the first and
// second and "usepasv" between the second and third.
const TextAttribute kLeadingTexts[] = {
    {L"profile", &FtpInfoFile::name},
    {L"server", &FtpInfoFile::server},
    {L"login", &FtpInfoFile::user},
};
const TextAttribute kFolderTexts[] = {
    {L"ftpdir", &FtpInfoFile::folderPath},
    {L"ftpurl", &FtpInfoFile::folderUrl},
};
const TextAttribute kTrailingTexts[] = {
    {L"phpext", &FtpInfoFile::phpExtension},
    {L"defpage", &FtpInfoFile::defaultPage},
    {L"permission", &FtpInfoFile::permission},
};

template <size_t N>
void WriteTexts(const FtpInfoFile& file, XmlNode& element, const TextAttribute (&attributes)[N])
{
    for (const TextAttribute& a : attributes)
        element.AppendAttribute(a.name, XmlEscape(file.*a.field, false).wc_str());
}

template <size_t N>
void ReadTexts(FtpInfoFile& file, const XmlNode& element, const TextAttribute (&attributes)[N])
{
    // An absent attribute leaves its field alone, so phpExtension stays "php" in a new object; one
    // that is present but empty does overwrite it.
    for (const TextAttribute& a : attributes) {
        if (XmlAttributeRecord* record = element.FindAttribute(a.name))
            file.*a.field = XmlUnescape(XmlAttribute(record).GetValue(), false);
    }
}

}  // namespace

void FtpInfoFile::SetFromProfile(const FtpProfile& profile)
{
    // Copied apart, since CopySiteFields leaves the name out so that an import can keep the
    // receiving profile's own.
    name = profile.name;
    CopySiteFields(profile, *this);
}

bool FtpInfoFile::Write(XmlNode& root)
{
    // Obscured before anything is appended, so a refusal leaves root without a half-filled
    // element.
    wxString obscured;
    if (!EncodePassword(password, obscured)) {
        ReportError(_("Couldn't store the password in file '%s': passwords must be shorter than %d bytes."),
                    GetPath(), int(kObscuredMaxBytes));
        return false;
    }
    XmlNode element = root.AppendChild(XmlTypeElement);
    element.SetName(L"ftpinfo");
    WriteTexts(*this, element, kLeadingTexts);
    element.AppendAttribute(L"passworde", obscured.wc_str());
    WriteTexts(*this, element, kFolderTexts);
    element.AppendAttribute(L"usepasv", passive ? L"true" : L"false");
    WriteTexts(*this, element, kTrailingTexts);
    return true;
}

bool FtpInfoFile::Read(XmlNode& root)
{
    XmlNode element = root.FindElement(L"ftpinfo");
    if (element.IsEmpty()) {
        Log("Invalid init file");
        return false;
    }
    ReadTexts(*this, element, kLeadingTexts);
    ReadTexts(*this, element, kFolderTexts);
    ReadTexts(*this, element, kTrailingTexts);
    // A plain "password" wins over "passworde" when both are there; Write produces only the
    // second.
    if (XmlAttributeRecord* plain = element.FindAttribute(L"password"))
        password = XmlUnescape(XmlAttribute(plain).GetValue(), false);
    else if (XmlAttributeRecord* obscured = element.FindAttribute(L"passworde"))
        DecodePassword(XmlAttribute(obscured).GetValue(), password);
    if (XmlAttributeRecord* passiveMode = element.FindAttribute(L"usepasv"))
        passive = XmlAttribute(passiveMode).GetBool();
    return true;
}
