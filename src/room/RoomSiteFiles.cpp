/*
 * Converts an NRoomDlg to and from its two site documents. MeetingRoomFile maps the room's fields
 * to attributes of one element, plus a child element for the description; when reading, a missing
 * attribute leaves the field as it was. MeetingListFile stores just the ids of published meetings,
 * and its Read turns each id back into a full object by way of NewRoomMeeting, SetFolderFromId and
 * LoadRoomMeeting, in that order. Both work on the room passed to the constructor, which has to
 * outlive their use.
 */
#include "room/RoomSiteFiles.h"

#include "meeting/MeetingEventXml.h"
#include "meeting/MeetingFile.h"
#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SitePrompts.h"
#include "room/NRoomDlg.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <wx/intl.h>

using namespace eventxml;

namespace {

// Texts written as they are (page paths, addresses); read the same way.
void PutPlain(XmlNode& element, const wchar_t* name, const wxString& text)
{
    element.AppendAttribute(name, text.wc_str());
}

bool ReadPlain(const XmlNode& element, const wchar_t* name, wxString& out)
{
    XmlAttributeRecord* record = element.FindAttribute(name);
    if (!record) return false;
    out = XmlAttribute(record).GetValue();
    return true;
}

void ReadInt(const XmlNode& element, const wchar_t* name, int& field)
{
    // A local takes the number, so the field changes only if ReadNumber reports success.
    int32_t value = 0;
    if (ReadNumber(element, name, value)) field = value;
}

// The meeting list's progress: a display without Cancel.
std::unique_ptr<SiteProgress> OpenLoadingProgress(int range)
{
    return GetSitePrompts().OpenProgress(_("Progress"), _("Loading meetings..."), range);
}

}  // namespace

NMeetingInfoDlg* NewRoomMeeting(NRoomDlg& room)
{
    auto* meeting = new NMeetingInfoDlg(GetMeetingHost().GetParentWindow(), wxID_ANY, _("Meeting Properties"),
                                        wxDefaultPosition, wxDefaultSize,
                                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    // The back pointer has to be set before loading, as LoadRoomMeeting refuses a meeting without
    // a room.
    meeting->room = &room;
    return meeting;
}

// A room's meeting loads itself: the record, the deployment's switches, its
// stored password and its event folder.
bool LoadRoomMeeting(NMeetingInfoDlg& meeting)
{
    if (!meeting.room) return false;
    return meeting.Load();
}

MeetingRoomFile::MeetingRoomFile(const wxString& path, SiteConnection* site, bool viaFtp, NRoomDlg* room)
    : XmlFile(path, site, viaFtp), room_(room)
{
    SetWithDeclaration(true);
}

bool MeetingRoomFile::Write(XmlNode& root)
{
    const NRoomDlg& r = *room_;
    XmlNode element = AppendElement(root, L"meetingroom");
    element.AppendAttribute(L"version", ProgramVersionText().wc_str());
    PutNumber(element, L"id", r.RoomID);
    PutNumber(element, L"updatetime", r.updatetime);
    PutText(element, L"roomname", r.roomname);
    PutText(element, L"hostname", r.hostname);
    PutText(element, L"hosttitle", r.hosttitle);
    PutText(element, L"hostcompany", r.hostcompany);
    PutText(element, L"hostemail", r.hostemail);
    PutText(element, L"hostphone", r.hostphone);
    PutText(element, L"hostiphone", r.hostiphone);
    PutText(element, L"hostiphoneid", r.hostiphoneid);
    PutBool(element, L"hostpict", r.hostpict);
    if (!r.roompage.empty()) PutPlain(element, L"roompage", r.roompage);
    if (!r.meetingpage.empty()) PutPlain(element, L"meetingpage", r.meetingpage);
    if (!r.regispage.empty()) PutPlain(element, L"regispage", r.regispage);
    PutBool(element, L"hasbanner", r.hasbanner);
    // The test looks at the stored value, but the address from GetBannerURL() is what gets
    // written, so Read puts that address in the banner field. The picture, music and logo are
    // handled alike.
    if (!r.banner.empty()) PutPlain(element, L"banner", r.GetBannerURL());
    PutNumber(element, L"bgcolor", r.bgcolor);
    PutBool(element, L"haspict", r.haspict);
    if (!r.pict.empty()) PutPlain(element, L"pict", r.GetPictureURL());
    if (!r.fileperms.empty()) PutPlain(element, L"fileperms", r.fileperms);
    PutBool(element, L"sendall", r.sendall);
    PutBool(element, L"seeall", r.seeall);
    PutBool(element, L"hasmusic", r.hasmusic);
    if (!r.music.empty()) PutPlain(element, L"music", r.GetMusicURL());
    PutBool(element, L"haslogo", r.haslogo);
    if (!r.logo.empty()) PutPlain(element, L"logo", r.GetLogoURL());
    PutBool(element, L"redirect", r.redirect);
    if (!r.redirecturl.empty()) PutPlain(element, L"redirecturl", r.redirecturl);
    if (!r.viewerbg.empty()) PutPlain(element, L"viewerbg", r.viewerbg);
    // A size of 0 is left out, and a reader then keeps the size it already has.
    if (r.headerwidth != 0) PutNumber(element, L"headerwidth", r.headerwidth);
    if (r.headerheight != 0) PutNumber(element, L"headerheight", r.headerheight);
    // The background colour is stored twice, as bgcolor and as tempbgcolor; the text colour only
    // as tempfontcolor.
    PutNumber(element, L"tempbgcolor", r.bgcolor);
    PutNumber(element, L"tempfontcolor", r.fontcolor);
    if (!r.font.empty()) PutPlain(element, L"tempfont", r.font);
    if (!r.description.empty()) {
        XmlNode description = AppendElement(element, L"description");
        wxString text = r.description;
        // CR LF pairs become single line feeds first, or a carriage return would stay in front of
        // each stored break. Two lines "a" and "b" end up as the four characters a, \, n, b.
        text.Replace("\r\n", "\n");
        // Line breaks are stored as the two characters "\n".
        text.Replace("\n", "\\n");
        PutCharacterData(description, text);
    }
    return true;
}

bool MeetingRoomFile::Read(XmlNode& root)
{
    NRoomDlg& r = *room_;
    const XmlNode element = root.FindElement(L"meetingroom");
    if (element.IsEmpty()) return true;

    ReadInt(element, L"id", r.RoomID);
    ReadInt(element, L"updatetime", r.updatetime);
    ReadText(element, L"hostname", r.hostname);
    ReadText(element, L"roomname", r.roomname);
    ReadText(element, L"hosttitle", r.hosttitle);
    ReadText(element, L"hostcompany", r.hostcompany);
    ReadText(element, L"hostemail", r.hostemail);
    ReadText(element, L"hostphone", r.hostphone);
    // Write has no counterpart for this attribute, so a room saved here and read back keeps its
    // current hoststatus.
    ReadText(element, L"hoststatus", r.hoststatus);
    ReadText(element, L"hostiphone", r.hostiphone);
    ReadText(element, L"hostiphoneid", r.hostiphoneid);
    ReadBool(element, L"hostpict", r.hostpict);
    ReadPlain(element, L"roompage", r.roompage);
    ReadPlain(element, L"meetingpage", r.meetingpage);
    ReadPlain(element, L"regispage", r.regispage);
    // "Default" and an empty text mean the same page here; clearing it makes the next Write leave
    // the attribute out.
    for (wxString* page : {&r.roompage, &r.meetingpage, &r.regispage})
        if (*page == "Default") page->clear();

    ReadBool(element, L"hasbanner", r.hasbanner);
    ReadPlain(element, L"banner", r.banner);
    ReadInt(element, L"bgcolor", r.bgcolor);
    ReadBool(element, L"haspict", r.haspict);
    ReadPlain(element, L"pict", r.pict);
    ReadPlain(element, L"fileperms", r.fileperms);
    ReadBool(element, L"sendall", r.sendall);
    ReadBool(element, L"seeall", r.seeall);
    ReadBool(element, L"hasmusic", r.hasmusic);
    ReadPlain(element, L"music", r.music);
    ReadBool(element, L"haslogo", r.haslogo);
    ReadPlain(element, L"logo", r.logo);
    ReadBool(element, L"redirect", r.redirect);
    ReadPlain(element, L"redirecturl", r.redirecturl);
    r.DropDefaultEndPage();

    ReadPlain(element, L"viewerbg", r.viewerbg);
    ReadInt(element, L"headerwidth", r.headerwidth);
    ReadInt(element, L"headerheight", r.headerheight);
    // Both background attributes fill the same field, and this one is read later, so tempbgcolor
    // wins if the two differ.
    ReadInt(element, L"tempbgcolor", r.bgcolor);
    ReadInt(element, L"tempfontcolor", r.fontcolor);
    ReadPlain(element, L"tempfont", r.font);

    // A document may also hold the names as child elements. They are visited after the attributes
    // and so replace the values taken from them.
    for (unsigned i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode child = element.GetChild(i);
        const wxString name = child.GetName();
        if (name == "roomname")
            r.roomname = FirstChildText(child);
        else if (name == "hostname")
            r.hostname = FirstChildText(child);
        else if (name == "description" && child.GetChildCount() > 0) {
            // A description element without content never gets here, so the room keeps its earlier
            // description.
            wxString text = FirstChildText(child);
            text.Replace("\\n", "\n");
            r.description = text;
        }
    }
    return true;
}

MeetingListFile::MeetingListFile(const wxString& path, SiteConnection* site, bool viaFtp, NRoomDlg* room)
    : XmlFile(path, site, viaFtp), room_(room)
{
    SetWithDeclaration(true);
}

bool MeetingListFile::Write(XmlNode& root)
{
    XmlNode list = AppendElement(root, L"meetinglist");
    for (const NMeetingInfoDlg* meeting : room_->meetings) {
        if (!meeting->publish) continue;
        XmlNode entry = AppendElement(list, L"meeting");
        PutNumber(entry, L"id", meeting->id);
    }
    return true;
}

bool MeetingListFile::Read(XmlNode& root)
{
    const XmlNode list = root.FindElement(L"meetinglist");
    if (list.IsEmpty()) return true;
    const int count = int(list.GetChildCount());
    // The range is the count of child nodes of whatever kind, an upper bound for seen, which
    // counts only the "meeting" elements. The display may be null, hence the tests before each
    // use.
    std::unique_ptr<SiteProgress> progress = OpenLoadingProgress(count);
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        const XmlNode child = list.GetChild(unsigned(i));
        if (child.GetType() != XmlTypeElement || child.GetName() != "meeting") continue;
        NMeetingInfoDlg* meeting = NewRoomMeeting(*room_);
        // The folder is derived from the id, and loading needs that folder, so these steps can't
        // be swapped.
        meeting->id = GetNumber(child, L"id");
        meeting->SetFolderFromId();
        if (progress) progress->Update(seen);
        ++seen;
        // A loaded meeting passes to the room's list; one that fails is deleted here, as the list
        // never received it. The list isn't cleared first, so new meetings follow those already in
        // it.
        if (LoadRoomMeeting(*meeting))
            room_->meetings.push_back(meeting);
        else
            delete meeting;
    }
    if (progress && seen > 0) progress->Update(seen);
    return true;
}
