// The meeting record: construction, derived names, texts, the copy of settings
// and the stored password.
#include "meeting/NMeetingInfoDlg.h"

#include "meeting/AttendeePages.h"
#include "meeting/MeetingRoom.h"
#include "net/HiddenSiteFile.h"
#include "net/PasswordObscuring.h"
#include "platform/SecureRandom.h"
#include "util/TextUtil.h"

#include <ctime>

#include <uuid/uuid.h>

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/timer.h>

namespace {

// The name-based UUID (SHA-1) of the password's UTF-8 bytes in the
// namespace, in hexadecimal.
wxString PasswordUuidText(const uuid_t space, const wxString& password)
{
    const wxScopedCharBuffer text = password.utf8_str();
    uuid_t part;
    uuid_generate_sha1(part, space, text.data(), text.length());
    return HexText(part, sizeof part);
}

}  // namespace

int32_t WeightedCharacterSum(const wxString& text)
{
    uint32_t sum = 0;
    uint32_t position = 1;
    // The sum runs over UTF-16 code units, as the stored names were made: a
    // character beyond the basic plane counts as its two surrogates.
    for (const wxUniChar c : text) {
        const uint32_t code = c.GetValue();
        if (code < 0x10000) {
            sum += code * position++;
        } else {
            sum += (0xD800 + ((code - 0x10000) >> 10)) * position++;
            sum += (0xDC00 + ((code - 0x10000) & 0x3FF)) * position++;
        }
    }
    return int32_t(sum);
}

wxString GetPasswordFileName(const wxString& password)
{
    return wxString::Format("%s%d.%s", "pas", int(WeightedCharacterSum(password)), "php");
}

wxString GetOldPasswordFileName(const wxString& password)
{
    return wxString::Format("%s%d.%s", "pas", int(WeightedCharacterSum(password)), "inf");
}

wxString GetEventFolderName(const wxString& password)
{
    if (password.empty()) return "evt";
    // Meetings given a password before event folders were random keep this
    // name: the password file of such a meeting names it.
    static const uuid_t kNamespace = {0x05, 0x8a, 0x6b, 0xab, 0x4f, 0x6c, 0x40, 0x24,
                                      0xa9, 0x88, 0x7c, 0x8c, 0x35, 0x6e, 0x6a, 0x53};
    return wxString::Format("%s%d_%s", "evt", int(WeightedCharacterSum(password)),
                            PasswordUuidText(kNamespace, password));
}

wxString MakeEventFolderName()
{
    unsigned char bytes[16];
    if (!SecureRandomBytes(bytes, sizeof bytes)) return wxString();
    return "evt_" + HexText(bytes, sizeof bytes);
}

bool IsEventFolderName(const wxString& name)
{
    if (!name.StartsWith("evt") || name.length() > 64) return false;
    for (const wxUniChar c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

wxString MakePasswordFileText(const wxString& password, const wxString& eventFolder)
{
    uuid_t salt;
    if (!IsEventFolderName(eventFolder) || !SecureRandomBytes(salt, sizeof salt)) return wxString();
    // The folder's name holds no "*/" (IsEventFolderName), so the lines stay
    // inside the comment.
    return wxString::Format("<?php /*\ndir=%s\nsalt=%s\ncheck=%s\n*/ ?>", eventFolder, HexText(salt, sizeof salt),
                            PasswordUuidText(salt, password)) +
           kHostFileAnswer;
}

NMeetingInfoDlg::NMeetingInfoDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                                 const wxSize& size, long style)
    : title_(_("My Meeting"))
{
    windowArguments_.parent = parent;
    windowArguments_.id = id;
    windowArguments_.caption = caption.empty() ? _("Meeting Properties") : caption;
    windowArguments_.position = position;
    windowArguments_.size = size;
    windowArguments_.style = style;
}

NMeetingInfoDlg::~NMeetingInfoDlg()
{
    if (startTimer) startTimer->Stop();
    startTimer.reset();
    events.clear();
}

void NMeetingInfoDlg::SetFolderFromId()
{
    folder_ = wxString::Format("%s/%s%x", "nmeetings", "mt", id);
    folderURL_ = (room ? room->GetRoomURL() : wxString()) + "/" + folder_;
}

int NMeetingInfoDlg::AssignNewId()
{
    if (room) id = room->NewMeetingID();
    return room ? id : 0;
}

wxString NMeetingInfoDlg::SettingsGroup() const
{
    return wxString::Format("/MeetingRooms/%x/MeetingPasswords", room ? room->GetRoomId() : 0);
}

wxString NMeetingInfoDlg::SettingsKey() const { return wxString::Format("%x", id); }

void NMeetingInfoDlg::LoadPassword()
{
    wxConfigBase* store = wxConfigBase::Get();
    if (!store || !room) return;
    store->SetPath(SettingsGroup());
    const wxString key = SettingsKey();
    ReadStoredPassword(*store, key, password_);
}

bool NMeetingInfoDlg::NeedsPassword() const
{
    return loginMode == LoginNameAndPassword || loginMode == LoginRegistrationAndPassword;
}

wxString NMeetingInfoDlg::GetStatusText() const
{
    switch (status) {
    case MeetingPending:
    case MeetingStopped: return _("not in session");
    case MeetingStarted: return _("in progress");
    case MeetingRecorded: return _("recorded");
    default: return wxString();
    }
}

wxString NMeetingInfoDlg::GetWebcastText() const { return webcast ? _("yes") : _("no"); }

wxString NMeetingInfoDlg::GetActionText() const
{
    if (loginMode == LoginRegistration || loginMode == LoginRegistrationAndPassword) return _("Register");
    if (status == MeetingRecorded) return _("Play Recording");
    return _("Attend Meeting");
}

wxDateTime NMeetingInfoDlg::GetStartDateTime() const
{
    return start < 0 ? wxDateTime() : wxDateTime(wxLongLong(start));
}

wxString NMeetingInfoDlg::GetStartDateText() const
{
    return scheduled ? wxDateTime(wxLongLong(start)).Format("%x") : wxString();
}

wxString NMeetingInfoDlg::GetStartTimeText() const
{
    return scheduled ? wxDateTime(wxLongLong(start)).Format("%H:%M") : wxString();
}

wxString NMeetingInfoDlg::GetStartTextWithZone() const
{
    return scheduled ? FormatMeetingStart(start) : wxString();
}

wxString NMeetingInfoDlg::GetStartZoneText() const
{
    // The offset in force at the start, which a change to summer time since
    // may have moved away from today's.
    return scheduled ? FormatZone(static_cast<std::time_t>(start / 1000)) : wxString();
}

wxString NMeetingInfoDlg::GetDurationText() const
{
    if (!scheduled) return wxString();
    // A time span's "%H" counts whole hours, not hours of a day.
    return wxTimeSpan::Milliseconds(wxLongLong(duration)).Format(status == MeetingRecorded ? "%H:%M:%S" : "%H:%M");
}

wxString NMeetingInfoDlg::GetVoiceText() const
{
    wxString text;
    if (telephoneOn) text += _("phone");
    if (voipOn) text += (text.empty() ? "" : "/") + voipService_;
    if (webcast) text += (text.empty() ? "" : "/") + _("webcast");
    return text;
}

NMeetingInfoDlg& NMeetingInfoDlg::CopyFrom(const NMeetingInfoDlg& other)
{
    description_ = other.description_;
    hostID_ = other.hostID_;
    publish = other.publish;
    title_ = other.title_;
    scheduled = other.scheduled;
    start = other.start;
    duration = other.duration;
    telephoneOn = other.telephoneOn;
    webcast = other.webcast;
    phone_ = other.phone_;
    accessCode_ = other.accessCode_;
    voipOn = other.voipOn;
    voipService_ = other.voipService_;
    voipUserID_ = other.voipUserID_;
    // A folder the site did not name for the source stays unknown here too.
    eventFolder_ = other.GetEventFolder();
    eventFolderAsked_ = !eventFolder_.empty();
    keepCopiedFolder_ = true;
    password_ = other.password_;
    loginMode = other.loginMode;
    return *this;
}
