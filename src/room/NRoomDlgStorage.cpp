// The room in the settings (one group per room under "/MeetingRooms", with the
// move of the keys older versions wrote), in the local room file, and the copy
// of the user's profile into the host fields.
#include "room/NRoomDlg.h"

#include "net/InitFile.h"
#include "net/PasswordObscuring.h"
#include "options/NProfileDlg.h"
#include "options/OptionsHost.h"
#include "room/RoomInfoFile.h"
#include "util/TextUtil.h"

#include <wx/config.h>

namespace {

// An absolute path, so SetPath finds it from wherever the store happens to stand. LoadSettings
// also looks for it in the current path to make sure that a room's group is open.
const char kRoomsGroup[] = "/MeetingRooms";

// Reads an older version's key into the field and deletes the key.
template <typename T>
void MoveKey(wxConfigBase& store, const wxString& key, T& field)
{
    if (!store.HasEntry(key)) return;
    // Read into a copy, so a value that cannot be read leaves the field as it was. The key is
    // deleted in either case.
    T value = field;
    if (store.Read(key, &value)) field = value;
    // The false keeps the group in place even when this was its last entry; by default wxConfig
    // would delete the emptied group, which is the current path.
    store.DeleteEntry(key, false);
}

// Taken instead of the template for int fields, since a plain function wins over an equally good
// template. The value passes through a long, the type in which wxConfig keeps whole numbers.
void MoveKey(wxConfigBase& store, const wxString& key, int& field)
{
    long value = field;
    if (!store.HasEntry(key)) return;
    if (store.Read(key, &value)) field = int(value);
    store.DeleteEntry(key, false);
}

}  // namespace

// The group is named by the room's id in hexadecimal: room 26 is stored under "/MeetingRooms/1a".
// Ids below 1 are refused. The store's current path is shared by the whole program, so it is put
// back at the end.
bool NRoomDlg::SaveSettings()
{
    wxConfigBase* store = wxConfigBase::Get();
    if (RoomID < 1 || !store) return false;
    const wxString previous = store->GetPath();
    store->SetPath(kRoomsGroup);
    store->SetPath(wxString::Format("%x", RoomID));
    store->Write("RoomID", long(RoomID));
    store->Write("RoomURL", RoomURL);
    store->Write("EditFTP", EditFTP);
    store->Write("FTPServer", FTPServer);
    store->Write("FTPFolder", FTPFolder);
    store->Write("FTPLogin", FTPLogin);
    WritePassword(*store, "FTPPassword", FTPPassword);
    store->Write("UsePasv", UsePasv);
    store->Write("PhpExt", PhpExt);
    store->Write("LoginAsHost", LoginAsHost);
    // When the login is not to be remembered, empty values are written instead of nothing, which
    // wipes a login stored earlier.
    store->Write("Login", RememberLogin ? Login : wxString());
    WritePassword(*store, "Password", RememberLogin ? Password : wxString());
    // Stored whether or not the login is remembered, because CreateRoomFolder makes new
    // credentials when it finds either of these empty.
    store->Write("HostID", HostID);
    WritePassword(*store, "HostCode", HostCode);
    store->Flush();
    store->SetPath(previous);
    return true;
}

// Unlike SaveSettings, this does not open the group itself: the caller must have set the store's
// path to the room's group. Keys that are missing leave their fields as they are. After the
// current keys, those of older versions are moved into the fields and deleted, so they are taken
// over once.
bool NRoomDlg::LoadSettings()
{
    wxConfigBase* store = wxConfigBase::Get();
    if (!store) return false;
    const wxString path = store->GetPath();
    if (!path.Contains(kRoomsGroup)) return false;
    wxConfigBase& s = *store;

    // The group's name gives the id first, so "1a" yields 26. A stored RoomID entry then takes
    // precedence.
    unsigned long fromName = 0;
    if (path.AfterLast('/').ToULong(&fromName, 16)) RoomID = int(fromName);
    long id = RoomID;
    if (s.Read("RoomID", &id)) RoomID = int(id);
    s.Read("RoomURL", &RoomURL);
    s.Read("EditFTP", &EditFTP);
    s.Read("FTPServer", &FTPServer);
    s.Read("FTPFolder", &FTPFolder);
    s.Read("FTPLogin", &FTPLogin);
    wxString secret;
    ReadPassword(s, "FTPPassword", secret);
    // An empty result does not overwrite a password that the field already holds.
    if (!secret.empty()) FTPPassword = secret;
    s.Read("UsePasv", &UsePasv);
    s.Read("PhpExt", &PhpExt);
    s.Read("LoginAsHost", &LoginAsHost);
    s.Read("Login", &Login);
    ReadPassword(s, "Password", secret);
    if (!secret.empty()) Password = secret;
    s.Read("HostID", &HostID);
    // An address stored with a login in it (typed so by an earlier version)
    // gives the login up; the next save stores both apart.
    TakeUrlLogin(RoomURL, Login, Password);
    ReadPassword(s, "HostCode", secret);
    if (!secret.empty()) HostCode = secret;

    MoveKey(s, "MeetingRoomPage", roompage);
    MoveKey(s, "MeetingPage", meetingpage);
    MoveKey(s, "RegistrationPage", regispage);
    MoveKey(s, "DirPermissions", fileperms);
    // Older versions stored the untranslated word for the default template.
    for (wxString* page : {&roompage, &meetingpage, &regispage})
        if (*page == "Default") page->clear();

    MoveKey(s, "TemplateHasHeader", hasbanner);
    MoveKey(s, "TemplateHeader", banner);
    MoveKey(s, "TemplateBackColor", bgcolor);
    MoveKey(s, "HasPict", haspict);
    MoveKey(s, "RoomPict", pict);
    MoveKey(s, "ViewerHasLogo", haslogo);
    MoveKey(s, "ViewerLogo", logo);
    MoveKey(s, "ViewerCanSendAll", sendall);
    MoveKey(s, "ViewerCanSeeAll", seeall);
    MoveKey(s, "ViewerHasMusic", hasmusic);
    MoveKey(s, "ViewerMusicFile", music);
    // MoveKey does not fit here: a value that cannot be read must end as false, not leave the
    // field unchanged. The end page below is likewise emptied in that case.
    if (s.HasEntry("ViewerHasEndPage")) {
        bool on = false;
        if (!s.Read("ViewerHasEndPage", &on)) on = false;
        s.DeleteEntry("ViewerHasEndPage", false);
        redirect = on;
    }
    if (s.HasEntry("ViewerEndPage")) {
        wxString page;
        if (!s.Read("ViewerEndPage", &page)) page.clear();
        s.DeleteEntry("ViewerEndPage", false);
        redirecturl = page;
    }
    // Has to wait until both redirect and redirecturl have been moved, as it judges them together.
    DropDefaultEndPage();
    // Deleted without being read, since no field takes its value.
    if (s.HasEntry("TemplateBgColor")) s.DeleteEntry("TemplateBgColor", false);
    // This key marks a store in the oldest form, whose ViewerBackground must not be read as a file
    // name. The entry is rewritten as empty text, so the next load takes the other branch and
    // moves it like an ordinary key.
    if (s.HasEntry("ViewerHasBackground")) {
        s.DeleteEntry("ViewerHasBackground", false);
        if (s.HasEntry("ViewerBackground")) {
            // The oldest versions stored a number; it names nothing now.
            s.DeleteEntry("ViewerBackground", false);
            s.Write("ViewerBackground", wxString());
        }
        viewerbg.clear();
    } else if (s.HasEntry("ViewerBackground")) {
        MoveKey(s, "ViewerBackground", viewerbg);
    }
    MoveKey(s, "TemplateFontColor", fontcolor);
    MoveKey(s, "TemplateFont", font);
    s.Flush();
    s.SetPath(path);
    return true;
}

// When redirect is on and the address equals the init file's end page, both fields are reset.
// Another address, or no init file, changes nothing.
void NRoomDlg::DropDefaultEndPage()
{
    if (!redirect || redirecturl.empty()) return;
    const InitFile* init = GetOptionsHost().GetInitFile();
    if (init && redirecturl == init->endPage) {
        redirect = false;
        redirecturl.clear();
    }
}

// The group name has to be formatted just as in SaveSettings. Written in decimal, room 10 would
// become "10", which is the group of room 16, and the wrong room would be deleted.
void NRoomDlg::DeleteSettings()
{
    wxConfigBase* store = wxConfigBase::Get();
    if (!store) return;
    const wxString previous = store->GetPath();
    store->SetPath(kRoomsGroup);
    store->DeleteGroup(wxString::Format("%x", RoomID));
    store->Flush();
    store->SetPath(previous);
}

bool NRoomDlg::SaveRoomFile(const wxString& path)
{
    RoomInfoFile file(path, this);
    return file.Save();
}

bool NRoomDlg::LoadRoomFile(const wxString& path)
{
    RoomInfoFile file(path, this);
    return file.Load();
}

// Copies the values as they are now; later changes in the profile reach the room only through
// another call. GetVCard and GetPublishing read these fields. Of the picture, only whether there
// is one is kept.
void NRoomDlg::CopyProfile(const NProfileDlg& profile)
{
    hostname = profile.GetName();
    hosttitle = profile.GetTitle();
    hostcompany = profile.GetCompany();
    hostemail = profile.GetEmail();
    hostphone = profile.GetPhone();
    hostiphone = profile.GetIPPhoneName();
    hostiphoneid = profile.GetIPPhoneID();
    hostpict = profile.HasPicture();
}
