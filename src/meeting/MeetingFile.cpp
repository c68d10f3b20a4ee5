/*
 * Converts a meeting's settings to and from one "meeting" element, working directly on the meeting
 * object given to the constructor. Plain settings are attributes; the description, schedule,
 * telephone and internet phone are child elements, written only when they apply. Read takes the
 * attributes first, because the status decides how the frame count and, after the children, the
 * schedule are handled. Times are milliseconds in memory and whole seconds in the file.
 */
#include "meeting/MeetingFile.h"

#include "meeting/MeetingEventXml.h"
#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"


using namespace eventxml;

namespace {

// Write takes the first entry with a matching status and Read the first with a matching name. Of
// two names for one status, the one to be written must therefore come first.
struct StatusName {
    int status;
    const wchar_t* name;
};

// "archive" is an older name of "recorded"; it is read, never written.
const StatusName kStatusNames[] = {
    {MeetingPending, L"pending"}, {MeetingStarted, L"started"}, {MeetingStopped, L"stopped"},
    {MeetingRecorded, L"recorded"}, {MeetingRecorded, L"archive"},
};

// A time in seconds as milliseconds; 0 for one beyond the calendar.
int64_t ReadMilliseconds(const XmlNode& element, const wchar_t* name)
{
    // The range is checked before the multiplication, on the value in seconds. For example, a
    // stored 1800 becomes 1800000.
    const long long seconds = XmlAttribute(element.FindAttribute(name)).GetLong();
    return IsCalendarTime(seconds) ? int64_t(seconds) * 1000 : 0;
}

// The presence of the "time" element is itself the sign of a scheduled meeting: Write leaves the
// element out for one that is not.
void ReadTime(const XmlNode& time, NMeetingInfoDlg& meeting)
{
    // Starts are 64-bit seconds: a date after January 2038 stays a date.
    meeting.start = ReadMilliseconds(time, L"start");
    meeting.duration = ReadMilliseconds(time, L"duration");
    meeting.scheduled = true;
    meeting.addToCalendar = GetBool(time, L"addToOutlook");
}

}  // namespace

// Read and Write use the meeting pointer without a test, so it must not be null and the meeting
// must outlive this object.
MeetingFile::MeetingFile(const wxString& path, SiteConnection* site, NMeetingInfoDlg* meeting)
    : XmlFile(path, site, false), meeting_(meeting)
{
    SetWithDeclaration(true);
}

bool MeetingFile::Write(XmlNode& root)
{
    const NMeetingInfoDlg& m = *meeting_;
    XmlNode element = AppendElement(root, L"meeting");
    element.AppendAttribute(L"version", ProgramVersionText().wc_str());
    PutNumber(element, L"id", m.id);
    PutBool(element, L"publish", m.publish);
    // Stopping at the first match writes "recorded" and not "archive", and keeps the attribute
    // from being added twice. A status that is not in the table writes no attribute.
    for (const StatusName& entry : kStatusNames) {
        if (entry.status == m.status) {
            element.AppendAttribute(L"status", entry.name);
            break;
        }
    }
    PutNumber(element, L"registration", m.registration);
    const wxString hostName = m.GetHostDisplayName();
    // Without a host name of its own, the meeting is stored under the profile name that the
    // registered host supplies.
    PutText(element, L"hostname", hostName.empty() ? GetMeetingHost().GetProfileFullName() : hostName);
    PutNumber(element, L"login", m.loginMode);
    if (sourceLogin >= 0) PutNumber(element, L"sourcelogin", sourceLogin);
    PutText(element, L"hostid", m.GetHostID());
    PutBool(element, L"webcast", m.webcast);
    if (m.status == MeetingRecorded) PutNumber(element, L"fpf", m.framesPerMovie);
    PutText(element, L"title", m.GetMeetingTitle());

    if (!m.GetDescription().empty()) {
        XmlNode description = AppendElement(element, L"description");
        wxString text = m.GetDescription();
        // Windows line ends are reduced first; otherwise the next step would leave a carriage
        // return before each stored mark. A CR LF pair thus becomes one line feed, then a
        // backslash and an "n".
        text.Replace("\r\n", "\n");
        // Line breaks are stored as the two characters "\n".
        text.Replace("\n", "\\n");
        PutCharacterData(description, text);
    }
    if (m.scheduled) {
        XmlNode time = AppendElement(element, L"time");
        // Any negative start is stored as -1. Division alone would round toward zero and turn -500
        // ms into 0. Fractions of a second are dropped: 1500 ms is stored as 1.
        PutNumber(time, L"start", m.start < 0 ? -1 : long(m.start / 1000));
        PutNumber(time, L"duration", long(m.duration / 1000));
        PutBool(time, L"addToOutlook", m.addToCalendar);
    }
    if (m.telephoneOn) {
        XmlNode telephone = AppendElement(element, L"telephone");
        PutText(telephone, L"number", m.GetPhone());
        PutText(telephone, L"accesscode", m.GetAccessCode());
    }
    if (m.voipOn) {
        XmlNode phone = AppendElement(element, L"ipphone");
        PutText(phone, L"service", m.GetVoIPService());
        PutText(phone, L"userid", m.GetVoIPUserID());
    }
    return true;
}

bool MeetingFile::Read(XmlNode& root)
{
    NMeetingInfoDlg& m = *meeting_;
    const XmlNode element = root.FindElement(L"meeting");
    if (element.IsEmpty() || !Has(element, L"id")) {
        Log("Invalid meeting xml");
        return false;
    }
    wxString text;
    if (ReadText(element, L"version", text)) m.fileVersion = VersionNumber(text);
    // When "webaudio" is present it decides alone, and only the text "webcast" turns the setting
    // on. Write produces just the "webcast" attribute, which is read when the other is missing.
    if (ReadText(element, L"webaudio", text))
        m.webcast = text == wxS("webcast");
    else
        m.webcast = GetBool(element, L"webcast");
    m.id = GetNumber(element, L"id");
    m.publish = GetBool(element, L"publish");
    if (XmlAttribute status(element.FindAttribute(L"status")); !status.IsEmpty()) {
        const wxString name = status.GetValue();
        // A name that is not in the table leaves the meeting's status as it was.
        for (const StatusName& entry : kStatusNames) {
            if (name == entry.name) {
                m.status = entry.status;
                break;
            }
        }
    }
    // Must follow the status lookup above. A recorded meeting whose file has no "fpf" gets 5.
    if (m.status == MeetingRecorded) m.framesPerMovie = Has(element, L"fpf") ? GetNumber(element, L"fpf") : 5;
    m.SetMeetingTitle(GetText(element, L"title"));
    m.telephoneOn = false;
    m.SetHostID(GetText(element, L"hostid"));
    m.registration = GetNumber(element, L"registration");
    m.loginMode = GetNumber(element, L"login");
    // Set in both cases, so that a value from an earlier read does not remain.
    sourceLogin = Has(element, L"sourcelogin") ? GetNumber(element, L"sourcelogin") : -1;
    if (m.loginMode == -1) m.loginMode = LoginPlaybackOnly;

    bool hasTime = false;
    // The children may come in any order, and unknown names are skipped. If an element is
    // repeated, the later one overwrites the values of the earlier.
    for (unsigned i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode node = element.GetChild(i);
        const wxString name = node.GetName();
        if (name == wxS("description")) {
            // Without a child there is no text to take, and the meeting keeps the description it
            // had.
            if (node.GetChildCount() == 0) continue;
            wxString description = FirstChildText(node);
            description.Replace(wxS("\\n"), wxS("\n"));
            m.SetDescription(description);
        } else if (name == wxS("time")) {
            ReadTime(node, m);
            hasTime = true;
        } else if (name == wxS("telephone")) {
            m.telephoneOn = true;
            m.SetPhone(GetText(node, L"number"));
            m.SetAccessCode(GetText(node, L"accesscode"));
        } else if (name == wxS("ipphone")) {
            m.voipOn = true;
            m.SetVoIPService(GetText(node, L"service"));
            m.SetVoIPUserID(GetText(node, L"userid"));
        }
    }
    // Done after the loop, once all the settings have been taken over. A recorded meeting keeps
    // its times but is not scheduled.
    if (hasTime && m.status != MeetingRecorded) m.ScheduleStart(true);
    return true;
}
