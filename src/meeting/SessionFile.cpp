/*
 * Saves and loads the description of a running meeting as attributes of one XML element, and
 * obtains the event folder when the file does not give it. Write obscures the login and the rc
 * password. Read checks the folder and script references before it changes any member, since later
 * requests are built from them: AskSessionEventFolder joins meetingDir and eventScript into the
 * address to which it sends the meeting password.
 */
#include "meeting/SessionFile.h"

#include "meeting/MeetingEventXml.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/PasswordObscuring.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <wx/intl.h>
#include <wx/log.h>

using namespace eventxml;

namespace {

// The obscured form; empty when the value cannot be obscured (never the clear text).
wxString Obscured(const wxString& value)
{
    wxString hex;
    if (value.empty() || !EncodePassword(value, hex)) return wxString();
    return hex;
}

// The result tells only whether the attribute was present; out is not touched when it is missing.
bool ReadObscured(const XmlNode& element, const wchar_t* name, wxString& out)
{
    wxString hex;
    if (!ReadText(element, name, hex)) return false;
    DecodePassword(hex, out);
    return true;
}

// A script reference stays below the meeting folder: no scheme, no "//", no "..".
bool IsLocalReference(const wxString& reference)
{
    return !reference.Contains(":") && !reference.Contains("//") && !reference.Contains("..") &&
           !reference.Contains("\\");
}

bool IsWebUrl(const wxString& url)
{
    // Lowered first, because a URL scheme may be written in either case.
    const wxString lower = url.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

}  // namespace

SessionFile::SessionFile(const wxString& path, SiteConnection* site) : XmlFile(path, site, false) {}

bool SessionFile::Write(XmlNode& root)
{
    XmlNode element = AppendElement(root, L"dravosc");
    PutText(element, L"version", version);
    PutText(element, L"meetingTitle", meetingTitle);
    PutText(element, L"meetingDir", meetingDir);
    PutText(element, L"meetingId", meetingId);
    PutText(element, L"login", Obscured(login));
    // Every attendee can fetch this file: the site password never goes in,
    // not even obscured with a key every copy of the program holds.
    PutText(element, L"password", wxString());
    PutText(element, L"sessionDir", sessionDir);
    PutText(element, L"frameDir", frameDir);
    PutText(element, L"uploadScript", uploadScript);
    PutText(element, L"eventScript", eventScript);
    PutBool(element, L"recording", recording);
    PutText(element, L"rcServer", rcServer);
    PutText(element, L"rcClient", rcClient);
    PutText(element, L"rcPassword", Obscured(rcPassword));
    PutText(element, L"rcUserID", rcUserID);
    PutText(element, L"rcUserName", rcUserName);
    return true;
}

bool SessionFile::Read(XmlNode& root)
{
    const XmlNode element = root.FindElement(L"dravosc");
    // The three checked values go into locals, so a refusal leaves every member as it was. A
    // missing attribute is no reason to refuse; only one that is present and unsuitable is.
    wxString dir, upload, event;
    const bool hasDir = !element.IsEmpty() && ReadText(element, L"meetingDir", dir);
    const bool hasUpload = !element.IsEmpty() && ReadText(element, L"uploadScript", upload);
    const bool hasEvent = !element.IsEmpty() && ReadText(element, L"eventScript", event);
    if (element.IsEmpty() || (hasDir && !IsWebUrl(dir)) || (hasUpload && !IsLocalReference(upload)) ||
        (hasEvent && !IsLocalReference(event))) {
        if (!element.IsEmpty()) Log("Session file refused: meeting folder '%s', scripts '%s' '%s'", dir, upload, event);
        ReportErrorText(_("Couldn't read the session file: it is not a meeting session of this program, or it points "
                          "outside its meeting site. Open a session file that the program wrote."));
        return false;
    }
    ReadText(element, L"version", version);
    ReadText(element, L"meetingTitle", meetingTitle);
    ReadText(element, L"meetingId", meetingId);
    // A member whose attribute is absent keeps its earlier value, so reading into a used record
    // merges the two.
    if (hasDir) meetingDir = dir;
    ReadText(element, L"sessionDir", sessionDir);
    ReadObscured(element, L"login", login);
    ReadObscured(element, L"password", password);
    ReadText(element, L"frameDir", frameDir);
    if (hasUpload) uploadScript = upload;
    if (hasEvent) eventScript = event;
    ReadBool(element, L"recording", recording);
    ReadText(element, L"rcServer", rcServer);
    ReadText(element, L"rcClient", rcClient);
    ReadObscured(element, L"rcPassword", rcPassword);
    ReadText(element, L"rcUserID", rcUserID);
    ReadText(element, L"rcUserName", rcUserName);
    return true;
}

wxString SessionShareKey(const wxString& scriptReference)
{
    wxArrayString pairs;
    // Without a "?" the query is empty and so is the result.
    SplitString(scriptReference.AfterFirst('?'), pairs, '&', false, false);
    for (const wxString& pair : pairs) {
        // The first "share=" wins, and Mid(6) skips its six characters: "a.php?s=b&share=k1" gives
        // "k1". Decoding works on bytes before the UTF-8 conversion because one character may be
        // spread over several escapes.
        if (pair.StartsWith("share=")) return wxString::FromUTF8(DecodeUrlBytes(pair.Mid(6).utf8_string(), true));
    }
    return wxString();
}

// Derives the password script's address from eventScript, posts the password there and takes the
// folder name from the second line of the reply. Every failure gives an empty string, so the
// caller cannot tell a wrong password from a failed transfer.
wxString AskSessionEventFolder(UrlTransfer& http, const SessionFile& session, const wxString& password)
{
    if (password.empty()) return wxString();
    // The password check lies beside the event script: the same stub with
    // another script name, or the script of that name in the same folder.
    wxString script = session.eventScript.BeforeFirst('?');
    wxString query = session.eventScript.AfterFirst('?');
    const wxString extension = script.AfterLast('.');
    const wxString plainName = "npostevent." + extension;
    // The name must end at "&" or at the end of the query, so a longer name that merely begins
    // with npostevent does not match. "stub.php?s=npostevent&share=k" becomes
    // "stub.php?s=npassword&" and the other parameters are dropped.
    if (query.StartsWith("s=npostevent&") || query == "s=npostevent") {
        query = "s=npassword&";
    } else if (script.AfterLast('/') == plainName) {
        // For "cgi/npostevent.php" the 14 characters of the plain name are cut from 18, which
        // leaves "cgi/" and gives "cgi/npassword.php".
        script = script.Left(script.length() - plainName.length()) + "npassword." + extension;
        query.clear();
    } else {
        return wxString();
    }
    // The transfer layer sends the password in the body.
    const wxString url = JoinPath(session.meetingDir, script) + "?" + query + "password=" + EncodeUrlText(password);
    if (!http.PostFields(url, std::string(), false)) return wxString();
    size_t length = 0;
    const char* data = http.GetResponseData(length);
    wxArrayString lines;
    SplitString(data ? wxString::FromUTF8(data, length) : wxString(), lines, '\n', false, false);
    // The reply must have "OK" as its exact first line and an acceptable folder name as its
    // second. A null reply counts as empty text and is turned down by the same test.
    if (lines.size() < 2 || lines[0] != "OK" || !IsEventFolderName(lines[1])) {
        // The url holds the password, so it goes through AddressForLog and is not logged as it
        // stands.
        Log("%s gives no event folder for the session", UrlTransfer::AddressForLog(url));
        return wxString();
    }
    return lines[1];
}
