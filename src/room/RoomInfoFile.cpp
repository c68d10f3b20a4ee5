/*
 * Saves and restores a room's site account as attributes of one "roominfo" element. PutValue and
 * GetValue are a matched pair that carries text through escaping, so a change to one needs the
 * same change in the other. Read works in two passes: it collects the values into local strings
 * and checks them, and only then assigns to the NRoomDlg that both directions share. An attribute
 * that is absent leaves its field as it was.
 */
#include "room/RoomInfoFile.h"

#include "meeting/MeetingEventXml.h"
#include "meeting/MeetingHost.h"
#include "net/PasswordObscuring.h"
#include "room/NRoomDlg.h"
#include "room/RoomRules.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <wx/intl.h>

namespace {

// Attribute values keep their line breaks as character references, which
// every XML reader turns back into the characters.
void PutValue(XmlNode& element, const wchar_t* name, const wxString& text)
{
    // XmlEscape has to come first, since it would escape the ampersands of the references put in
    // afterwards. A typed "&#13;" is thus stored as "&amp;#13;" and stays distinct from a real
    // carriage return, stored as "&#13;".
    wxString value = XmlEscape(text, false);
    value.Replace("\r", "&#13;");
    value.Replace("\n", "&#10;");
    value.Replace("\t", "&#9;");
    element.AppendAttribute(name, value.wc_str());
}

bool GetValue(const XmlNode& element, const wchar_t* name, wxString& out)
{
    XmlAttributeRecord* record = element.FindAttribute(name);
    if (!record) return false;
    // The steps of PutValue in reverse: unescaping before these replacements would turn a stored
    // "&amp;#13;" into "&#13;" and then into a carriage return.
    wxString value = XmlAttribute(record).GetValue();
    value.Replace("&#13;", "\r");
    value.Replace("&#10;", "\n");
    value.Replace("&#9;", "\t");
    out = XmlUnescape(value, false);
    return true;
}

bool IsTrueText(const wxString& text)
{
    // The first character decides, so "true", "Yes" and "1" count as true, while "false", "0" and
    // an empty text do not.
    return !text.empty() && wxString("1tTyY").Contains(text[0]);
}

}  // namespace

bool RoomInfoFile::Write(XmlNode& root)
{
    const NRoomDlg& r = *room_;
    XmlNode element = eventxml::AppendElement(root, L"roominfo");
    element.AppendAttribute(L"version", ProgramVersionText().wc_str());
    element.AppendAttribute(L"id", L"").SetLong(r.RoomID);
    PutValue(element, L"url", r.RoomURL);
    PutValue(element, L"ftpserver", r.FTPServer);
    PutValue(element, L"ftpfolder", r.FTPFolder);
    PutValue(element, L"ftplogin", r.FTPLogin);
    wxString obscured;
    // A password the service cannot obscure is left out rather than written plain.
    if (EncodePassword(r.FTPPassword, obscured)) element.AppendAttribute(L"ftppassworde", obscured.wc_str());
    element.AppendAttribute(L"usepasv", r.UsePasv ? L"true" : L"false");
    if (!r.PhpExt.empty()) PutValue(element, L"phpext", r.PhpExt);
    if (!r.defaultPage.empty()) PutValue(element, L"defpage", r.defaultPage);
    return true;
}

bool RoomInfoFile::Read(XmlNode& root)
{
    const XmlNode element = root.FindElement(L"roominfo");
    if (element.IsEmpty()) return true;

    wxString id, url, server, folder, login, password, passwordE, pasv, ext, page;
    const bool hasId = GetValue(element, L"id", id);
    const bool hasUrl = GetValue(element, L"url", url);
    const bool hasServer = GetValue(element, L"ftpserver", server);
    const bool hasFolder = GetValue(element, L"ftpfolder", folder);
    const bool hasLogin = GetValue(element, L"ftplogin", login);
    const bool hasPassword = GetValue(element, L"ftppassword", password);
    const bool hasPasswordE = GetValue(element, L"ftppassworde", passwordE);
    const bool hasPasv = GetValue(element, L"usepasv", pasv);
    const bool hasExt = GetValue(element, L"phpext", ext);
    const bool hasPage = GetValue(element, L"defpage", page);

    // These values become script names, page names and request addresses.
    wxString fault;
    long number = 0;
    // An empty value passes each check, as it later stands for 0, a default or a cleared address.
    // The upper bound keeps the id within the int it is cast to below; 2147483648 is refused.
    if (hasId && !id.empty() && (!id.ToLong(&number, 10) || number < 0 || number > 0x7fffffff))
        fault = _("the room id is not a number");
    else if (hasExt && !ext.empty() && !roomrules::IsValidPhpExt(ext))
        fault = wxString::Format(_("'%s' is not a PHP extension"), ext);
    else if (hasPage && !page.empty() && !roomrules::IsPlainFileName(page))
        fault = wxString::Format(_("'%s' is not a page name"), page);
    else if (hasUrl && !url.empty() && !roomrules::IsWebAddress(url))
        fault = wxString::Format(_("'%s' is not a web address"), url);
    if (!fault.empty()) {
        ReportError(_("Couldn't open the room file '%s': %s."), GetPath(), fault);
        return false;
    }

    NRoomDlg& r = *room_;
    if (hasId) r.RoomID = id.empty() ? 0 : int(number);
    if (hasUrl) {
        r.RoomURL = url;
        // The site object gets the address with a trailing slash, while RoomURL keeps the text as
        // it was read.
        r.site.SetSiteUrl(AddTrailingSlash(url));
    }
    if (hasServer) r.FTPServer = server;
    if (hasFolder) r.FTPFolder = folder;
    if (hasLogin) r.FTPLogin = login;
    // A plain ftppassword takes precedence over ftppassworde, which is the only form Write
    // produces.
    if (hasPassword) {
        r.FTPPassword = password;
    } else if (hasPasswordE) {
        wxString decoded;
        DecodePassword(passwordE, decoded);
        r.FTPPassword = decoded;
    }
    if (hasPasv) r.UsePasv = IsTrueText(pasv);
    // An empty extension or page name means the default one (the writer
    // leaves both out when empty, so that is what such a room reads back as).
    if (hasExt) r.PhpExt = ext.empty() ? wxString("php") : ext;
    if (hasPage) r.defaultPage = page.empty() ? wxString("index.html") : page;
    return true;
}
