// What a meeting publishes for its viewers: the viewer parameter texts, the
// meeting page and the registration page made from their templates, and the
// addresses and snippet the host hands out.
#include "meeting/AttendeePages.h"
#include "meeting/MeetingHost.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/RegionOptions.h"
#include "net/InitFile.h"
#include "net/SiteConnection.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// Text shown on a public page: typed characters stay characters, never markup.
wxString HtmlText(const wxString& text) { return XmlEscape(text, false); }

// The whole file as UTF-8 text; false when it cannot be read, with missing
// set when there is no such file. A relative name ("res/meeting_template.html")
// is one of the program's files. Publishing a room reads the same template
// for every meeting: the text last read is kept while the file (its name,
// identity, size and change times) stays the same.
bool ReadTemplate(const wxString& name, wxString& text, bool* missing = nullptr)
{
    // The resolved path, not the name passed in, is the key compared below, so two names that
    // resolve to the same file share the kept text.
    const wxString path = ShippedFile(name);
    struct Kept {
        wxString path;
        struct stat status {};
        wxString text;
    };
    // There is a single slot for the whole program. Reading the registration template after the
    // meeting template replaces the kept text, and the next meeting page reads its file again.
    static Kept kept;
    struct stat status {};
    // Anything that is not a regular file, a directory for example, counts as missing, and so does
    // a path that stat cannot reach.
    const bool found = ::stat(path.fn_str(), &status) == 0 && S_ISREG(status.st_mode);
    if (missing) *missing = !found;
    if (!found) return false;
    // The nanoseconds matter: an edit that keeps the size and falls within the same second would
    // otherwise pass for the old file. The inode catches a file replaced by another of the same
    // name.
    const auto same = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    };
    // Before the first read kept.path is empty and cannot match, because stat has just succeeded
    // on a real path. The caller gets its own string, so filling in markers leaves the kept
    // template untouched.
    if (kept.path == path && same(kept.status, status)) {
        text = kept.text;
        return true;
    }
    // A file that exists but cannot be read returns false with missing still false, which lets
    // callers tell the two failures apart. The slot keeps what it held.
    if (!ReadShippedText(name, text)) return false;
    // The status was taken before the read. If the file changes in between, the newer text is
    // stored with the older status, and the next call sees a difference and reads again.
    kept = Kept{path, status, text};
    return true;
}

// The values both viewer texts share.
struct ViewerValues {
    // Held without a closing slash; ViewerHead adds it.
    wxString baseUrl;
    wxString logo;
    wxString endPage;
    wxString music;
    wxString background;
    bool initLoaded = false;
    // Borrowed from the meeting host, never freed here, and null when there is no init file, so
    // users of it must test it.
    const InitFile* init = nullptr;
};

// Settles each value by rank: the room's own setting first, then the init file's where there is
// one, then a built-in name for the logo alone.
ViewerValues GetViewerValues(const RoomPublishing& publishing, const wxString& folderUrl)
{
    ViewerValues values;
    values.baseUrl = StripUrlLogin(folderUrl);
    values.init = GetMeetingHost().GetInitFile();
    if (values.init) values.logo = values.init->logo;
    // The switch decides, not the text. A room with hasLogo set and an empty logoUrl drops the
    // init file's logo too, and ends with mylogo.jpg.
    if (publishing.hasLogo) values.logo = publishing.logoUrl;
    if (values.logo.empty()) values.logo = "mylogo.jpg";
    // With redirect on, an empty redirectUrl means no end page at all; the init file's page is
    // used only when redirect is off.
    if (publishing.redirect)
        values.endPage = publishing.redirectUrl;
    else if (values.init)
        values.endPage = values.init->endPage;
    // Music has no fallback in the init file. Left empty, it makes GetViewerParams omit the
    // WaitMusic row.
    if (publishing.hasMusic) values.music = publishing.musicUrl;
    values.background = publishing.background;
    return values;
}

// Rows 1 to 6 of both texts.
wxString ViewerHead(const ViewerValues& values, const RoomPublishing& publishing, const MeetingRoom& room,
                    const wxString& userId)
{
    // This row must stay first: it alone has no leading ampersand, and every later row brings its
    // own.
    wxString text = wxS("BaseDir=") + values.baseUrl + wxS("/");
    text += wxS("&RoomDir=../../");
    text += wxS("&HostVcf=../../") + userId + wxS(".vcf");
    const wxString picture = GetMeetingHost().GetProfilePicturePath();
    // Only the extension of the local picture is used; the published name is the user id. A
    // picture me.png for user 42 gives ../../42.png. The test for a dot is needed because
    // AfterLast returns the whole string when it finds none.
    if (publishing.hostPicture && !picture.empty()) {
        const wxString extension = picture.Contains(".") ? picture.AfterLast('.') : wxString();
        text += wxS("&HostPict=../../") + userId + wxS(".") + extension;
    }
    text += wxS("&ScriptFile=") + GetSiteScriptName() + wxS(".") + room.GetPhpExt();
    text += wxS("&LocaleDir=../../../") + GetMeetingHost().GetVersionText() + wxS("/locale/");
    return text;
}

// Index 0 stands for the default sound and writes a row; any other index writes nothing for that
// sound.
wxString SoundRows(const MeetingHostOptions& options)
{
    wxString text;
    if (options.attendeeSoundIndex == 0) text += "&AttendSoundName=default";
    if (options.raiseHandSoundIndex == 0) text += "&HandSoundName=default";
    if (options.messageSoundIndex == 0) text += "&MessageSoundName=default";
    return text;
}

// Gives no row for an empty value. Callers must still test init themselves, since an argument such
// as init->aboutUrl is read before this function starts.
wxString InitUrlRow(const InitFile* init, const char* key, const wxString& value)
{
    return init && !value.empty() ? wxString::Format("&%s=%s", key, value) : wxString();
}

// Accepts a null init, so callers need no test of their own. With sharing on, the address comes
// out as ../../../nmedia/ with its closing slash.
wxString MediaRow(const InitFile* init)
{
    return init && init->shareMedia ? wxString::Format("&CanShareMedia=1&MediaListUrl=%s%s/", "../../../", "nmedia")
                                    : wxString();
}

// Replaces every occurrence, so a template may repeat a marker. The text goes in as it stands:
// callers escape whatever must not act as markup.
void ReplaceMarker(wxString& page, const char* marker, const wxString& text)
{
    page.Replace(wxString::FromAscii(marker), text, true);
}

// Codes and names are not escaped here, so the tables must hold text that is already fit for HTML.
wxString OptionLines(const RegionOption* rows, size_t count)
{
    wxString text;
    for (size_t i = 0; i < count; ++i)
        text += wxString::Format("<option value=\"%s\">%s</option>\n", rows[i].code, rows[i].name);
    return text;
}

}  // namespace

// Cuts a locale to its language, de_DE to de, but leaves zh_TW and zh_CN whole, because the
// language alone would not tell Traditional from Simplified Chinese.
wxString GetViewerLocale()
{
    const wxString locale = GetMeetingHost().GetLocaleName();
    if (locale.length() > 2 && locale != "zh_TW" && locale != "zh_CN") return locale.Left(2);
    return locale;
}

// The room's choice wins, then the init file's, then the built-in one. The room's value counts as
// unset when it is empty or equals the word "Default" as translated into the current language.
wxString ChooseTemplate(const wxString& roomTemplate, const wxString& initTemplate, const wxString& builtIn)
{
    if (!roomTemplate.empty() && roomTemplate != wxGetTranslation("Default")) return roomTemplate;
    if (!initTemplate.empty()) return initTemplate;
    return builtIn;
}

// Works without a room too: the empty room choice lets the init file or the shipped template
// decide.
wxString NMeetingInfoDlg::GetMeetingTemplatePath() const
{
    const InitFile* init = GetMeetingHost().GetInitFile();
    return ChooseTemplate(room ? room->GetPublishing().meetingTemplate : wxString(),
                          init ? init->meetingTemplate : wxString(), "res/meeting_template.html");
}

wxString NMeetingInfoDlg::GetRegistrationTemplatePath() const
{
    const InitFile* init = GetMeetingHost().GetInitFile();
    return ChooseTemplate(room ? room->GetPublishing().registrationTemplate : wxString(),
                          init ? init->registrationTemplate : wxString(), "res/registration_template.html");
}

// Builds the attendees' text from the room's published settings. Rows with nothing to say are left
// out rather than written empty, and without a room the whole text is empty.
wxString NMeetingInfoDlg::GetViewerParams() const
{
    if (!room) return wxString();
    const RoomPublishing publishing = room->GetPublishing();
    const ViewerValues values = GetViewerValues(publishing, folderURL_);
    const MeetingHostOptions options = GetMeetingHost().GetOptions();
    const InitFile* init = values.init;

    wxString text = ViewerHead(values, publishing, *room, GetMeetingHost().GetUserID());
    text += wxS("&LogoFile=") + values.logo;
    text += SoundRows(options);
    text += wxS("&ShowVideo=1");
    if (!values.music.empty()) text += wxS("&WaitMusic=") + values.music;
    if (!values.endPage.empty()) text += wxS("&EndPage=") + values.endPage;
    if (!values.background.empty()) text += wxS("&Background=") + values.background;
    if (publishing.sendAll) text += wxS("&CanSendAll=1");
    if (publishing.seeAll) text += wxS("&CanSeeAll=1");
    if (status == MeetingRecorded) text += wxS("&HideWindows=1");
    // The stream operator writes the number as decimal digits, which += would not do for an int.
    text << wxS("&FrameCount=") << framesPerMovie;
    text += wxS("&DefLocale=") + GetViewerLocale();
    if (init) {
        text += InitUrlRow(init, "AboutUrl", init->aboutUrl);
        text += InitUrlRow(init, "HelpUrl", init->helpUrl);
        text += InitUrlRow(init, "DownloadUrl", init->downloadUrl);
    }
    text += MediaRow(init);
    text += wxS("&AppName=") + GetMeetingHost().GetDisplayName();
    text += wxS("&AppVersion=") + GetMeetingHost().GetVersionText();
    // The last row is a bare random number without a name, so two texts made for the same meeting
    // normally differ.
    text << wxS("&") << std::rand();
    return text;
}

// Builds the host's own text. It shares the head, sounds and media rows with GetViewerParams, but
// hostId takes the place of the signed-in user's id, and there are no WaitMusic, EndPage or
// DownloadUrl rows.
wxString NMeetingInfoDlg::GetHostViewerParams(const wxString& hostName, const wxString& hostId, int presenterControls,
                                              int drawingTools) const
{
    if (!room) return wxString();
    const RoomPublishing publishing = room->GetPublishing();
    const ViewerValues values = GetViewerValues(publishing, folderURL_);
    const MeetingHostOptions options = GetMeetingHost().GetOptions();
    const InitFile* init = values.init;

    wxString text = ViewerHead(values, publishing, *room, hostId);
    text += "&ShowDownloads=0&HideTitlebar=0&AddAttendee=0&EnableAudio=0";
    text += SoundRows(options);
    if (!options.videoServerUrl.empty()) {
        // Choice 0 becomes 1, choice 1 becomes 2, and any other choice becomes 0.
        const int showVideo = options.enableVideoChoice == 0 ? 1 : options.enableVideoChoice == 1 ? 2 : 0;
        // The random hexadecimal suffix gives each call its own video address: folder m7 with the
        // random value 255 ends in m7_ff. The text must therefore be built once and reused where
        // the same address is needed.
        const wxString videoUrl =
            JoinPath(options.videoServerUrl, wxString::Format("%s_%x", folder_, unsigned(std::rand())));
        text += wxString::Format("&ShowVideo=%d&VideoUrl=%s", showVideo, videoUrl);
        // The server's details need the host's video switched on, a chosen server and a type. A
        // zero size, bandwidth or window count means not set, and its row is omitted.
        if (options.videoHost && options.videoServer && !options.videoServer->type.empty()) {
            const VideoServer& server = *options.videoServer;
            text += wxString::Format("&VideoType=%s", server.type);
            if (server.windowWidth != 0) text += wxString::Format("&VideoWidth=%d", int(server.windowWidth));
            if (server.windowHeight != 0) text += wxString::Format("&VideoHeight=%d", int(server.windowHeight));
            if (server.bandwidth != 0) text += wxString::Format("&VideoBandwidth=%d", int(server.bandwidth));
            if (server.maxWindows != 0) text += wxString::Format("&MaxVideos=%d", int(server.maxWindows));
        }
    }
    // The host may send to all and see all whatever the room's sendAll and seeAll say; those two
    // switches govern the attendees' text only.
    text += "&CanSendAll=1&CanSeeAll=1&HideMenu=0";
    if (!values.background.empty()) text += wxString::Format("&Background=%s", values.background);
    wxString temp = GetTempFolder();
    temp.Replace("\\", "/");
    text += wxString::Format("&MyID=%s&MyName=%s&ShowPresenterControls=%d&ShowDrawingTools=%d&TempDir=%s", hostId,
                             hostName, presenterControls, drawingTools, temp);
    // The password row appears only for the two login modes that use a password.
    if (loginMode == LoginNameAndPassword || loginMode == LoginRegistrationAndPassword)
        text += wxString::Format("&Password=%s", password_);
    text += wxString::Format("&FrameCount=%d", framesPerMovie);
    text += wxString::Format("&DefLocale=%s", GetViewerLocale());
    if (init) {
        text += InitUrlRow(init, "AboutUrl", init->aboutUrl);
        text += InitUrlRow(init, "HelpUrl", init->helpUrl);
    }
    text += MediaRow(init);
    text += "&CanShareSlide=1";
    text += wxString::Format("&LogoFile=%s", values.logo);
    text += wxString::Format("&AppName=%s", GetMeetingHost().GetDisplayName());
    text += wxString::Format("&%d", std::rand());
    return text;
}

// Fills the page in place for both the meeting and the registration page. A viewFolder makes the
// view link point to dravo.html in that folder; an empty one makes it point to the script in the
// meeting's folder. Without a room the page stays as it was.
void NMeetingInfoDlg::BuildMeetingPage(wxString& page, const wxString& viewFolder) const
{
    if (!room) return;
    const AttendeeInfo host = GetPageHost(room->GetPublishing().host);
    const wxString dravo = room->GetScriptFileName("dravo");
    const wxString viewUrl = !viewFolder.empty() ? viewFolder + "/dravo.html" : folderURL_ + "/" + dravo;
    // An empty time text leaves the zone empty as well, so no zone stands on the page alone. The
    // start is kept in milliseconds, hence the division: 1700000000000 becomes 1700000000 seconds.
    const wxString timeText = GetStartTimeText();
    // The zone in force when the meeting starts, not the one of today.
    const wxString zone = timeText.empty() ? wxString() : FormatZone(static_cast<std::time_t>(start / 1000));
    // Typed text is escaped first. For the description the order matters: links and line breaks
    // are added after escaping, or their own tags would show as characters. Phone and internet
    // phone values become empty when switched off, so their markers do not keep an old value.
    FillPageMarkers(page, {
        {"<!--DRAVO_FOOTER-->", GetMeetingHost().GetCreatedWithFooter()},
        {"<!--STATUS_TEXT-->", _("Status")},
        {"<!--MEETING_HOST_TEXT-->", _("Meeting Host")},
        {"<!--MEETING_TIME_TEXT-->", _("Date/Time")},
        {"<!--MEETING_DURATION_TEXT-->", _("Duration")},
        {"<!--MEETING_TITLE-->", HtmlText(title_)},
        {"<!--MEETING_DESCRIPTION-->", NewlinesToBr(LinkifyText(HtmlText(description_)))},
        {"<!--MEETING_STATUS-->", HtmlText(GetStatusText())},
        {"<!--MEETING_ROOM_HOST_NAME-->", HtmlText(host.fullName)},
        {"<!--MEETING_ROOM_HOST_TITLE-->", HtmlText(host.title)},
        {"<!--MEETING_ROOM_HOST_EMAIL-->", HtmlText(host.email)},
        {"<!--MEETING_ROOM_HOST_COMPANY-->", HtmlText(host.company)},
        {"<!--MEETING_DATE-->", HtmlText(GetStartDateText())},
        {"<!--MEETING_TIME-->", HtmlText(timeText)},
        {"<!--TIME_ZONE-->", HtmlText(zone)},
        {"<!--MEETING_START-->", HtmlText(GetStartTextWithZone())},
        {"<!--MEETING_DURATION-->", HtmlText(GetDurationText())},
        {"<!--TELEPHONE_TEXT-->", _("Telephone")},
        {"<!--TELEPHONE_CODE_TEXT-->", _("Telephone Access Code")},
        {"<!--MEETING_PHONE_NUMBER-->", telephoneOn ? HtmlText(phone_) : wxString()},
        {"<!--MEETING_PHONE_CODE-->", telephoneOn ? HtmlText(accessCode_) : wxString()},
        {"<!--INTERNET_PHONE_TEXT-->", _("Internet Phone")},
        {"<!--MEETING_IPPHONE_SERVICE-->", voipOn ? HtmlText(voipService_) : wxString()},
        {"<!--MEETING_IPPHONE_USERID-->", voipOn ? HtmlText(voipUserID_) : wxString()},
        {"<!--AUDIO_WEBCAST_TEXT-->", _("Audio Webcast")},
        {"<!--MEETING_AUDIO_WEBCAST-->", GetWebcastText()},
        {"<!--MEETING_ACTION-->", status == MeetingRecorded ? _("Play Recording") : _("Attend Meeting")},
        {"<!--MEETING_VIEW_URL-->", viewUrl},
    });
    FillAttendeePageMarkers(page, status == MeetingRecorded ? AttendeePage::Recording : AttendeePage::Meeting);
}

wxString NMeetingInfoDlg::LoadPageTemplate(const wxString& path, const wxString& viewFolder) const
{
    wxString page;
    bool missing = false;
    if (!ReadTemplate(path, page, &missing)) {
        if (missing) ReportError(_("Couldn't open file '%s'."), path);
        return wxString();
    }
    // The check looks for this exact text, quotes and case included, so that a registration
    // template or some other file chosen by mistake is refused instead of published.
    if (!page.Contains(wxS("content=\"MeetingTemplate\""))) {
        ReportError(_("Invalid template file"));
        return wxString();
    }
    BuildMeetingPage(page, viewFolder);
    return page;
}

wxString NMeetingInfoDlg::BuildRegistrationPage(const wxString& path) const
{
    wxString page;
    if (!ReadTemplate(path, page)) {
        ReportError(_("Couldn't read file '%s'."), path);
        return wxString();
    }
    if (!page.Contains("content=\"RegistrationTemplate\"")) {
        ReportError(_("Invalid template file"));
        return wxString();
    }
    // Before the meeting's markers, so that the notice is the registration
    // page's; with registration closed the page offers what a meeting page does.
    FillAttendeePageMarkers(page, registration != 1 ? AttendeePage::Registration : AttendeePage::Meeting);
    // The empty folder makes the attend link lead to the script in the meeting's folder, not to a
    // dravo.html.
    BuildMeetingPage(page, wxString());

    if (registration != 1) {
        // A reference to shared text, not a copy: the options are built on the first open
        // registration page and found ready by later ones. Empty means not built yet.
        wxString& states = StateOptionText();
        if (states.empty()) states = OptionLines(StateOptions, kStateOptionCount);
        wxString& countries = CountryOptionText();
        if (countries.empty()) countries = OptionLines(CountryOptions, kCountryOptionCount);
        ReplaceMarker(page, "<!--MEETING_REGISTRATION_SCRIPT-->",
                      MakeScriptUrl(folderURL_, "nregister", wxString()));
        ReplaceMarker(page, "<!--REGISTRATION_STATUS_TEXT-->", _("Please enter the following information to continue."));
        ReplaceMarker(page, "<!--EMAIL_TEXT-->", _("Email"));
        ReplaceMarker(page, "<!--FULL_NAME_TEXT-->", _("Full Name"));
        ReplaceMarker(page, "<!--TITLE_TEXT-->", _("Title"));
        ReplaceMarker(page, "<!--COMPANY_TEXT-->", _("Company/Organization"));
        ReplaceMarker(page, "<!--TELEPHONE_TEXT-->", _("Telephone"));
        ReplaceMarker(page, "<!--ADDRESS_TEXT-->", _("Address"));
        ReplaceMarker(page, "<!--CITY_TEXT-->", _("City"));
        ReplaceMarker(page, "<!--STATE_TEXT-->", _("State"));
        ReplaceMarker(page, "<!--POSTAL_CODE_TEXT-->", _("Postal Code"));
        ReplaceMarker(page, "<!--PHONE_EXTENSION_TEXT-->", _("Extension"));
        ReplaceMarker(page, "<!--COUNTRY_TEXT-->", _("Country"));
        ReplaceMarker(page, "<!--REGISTER_TEXT-->", _("Register"));
        ReplaceMarker(page, "<!--REQUIRED_FIELDS_TEXT-->", _("Required fields"));
        ReplaceMarker(page, "<!--STATE_LIST-->", states);
        ReplaceMarker(page, "<!--COUNTRY_LIST-->", countries);
    } else {
        const wxString begin = "<!--BEGIN_REGISTRATION-->";
        const wxString end = "<!--END_REGISTRATION-->";
        const int first = page.Find(begin);
        // Find returns a negative int when the marker is absent, so it must be tested before the
        // cast to size_t.
        if (first != wxNOT_FOUND) {
            // Only what lies between the markers goes; the markers stay, as comments a browser
            // does not show. With the first at 100 and 25 characters long, from is 125; an end
            // marker at 400 removes 275 characters. Without an end marker nothing is removed.
            const size_t from = size_t(first) + begin.length();
            const size_t to = page.find(end, from);
            if (to != wxString::npos) page.erase(from, to - from);
        }
        ReplaceMarker(page, "<!--MEETING_REGISTRATION_SCRIPT-->", wxString());
        ReplaceMarker(page, "<!--REGISTRATION_STATUS_TEXT-->", _("Registration for this meeting is closed."));
    }
    // These texts are filled in whether registration is open or closed. The line breaks inside
    // them are meant as markup, so they are not escaped.
    ReplaceMarker(page, "<!--REGISTRED_ATTEND_TEXT-->", _("If you have already registered, click here."));
    ReplaceMarker(page, "<!--OK_MESSAGE_TEXT-->",
                  _("Your registration has been completed.<br>Please use your email address to log in when "
                    "attending the meeting or viewing the recording."));
    ReplaceMarker(page, "<!--ERROR_MESSAGE_TEXT-->",
                  _("Couldn't submit meeting registration.<br>Please click the browser's back button to return to "
                    "the previous page."));
    ReplaceMarker(page, "<!--RETURN_MESSAGE_TEXT-->", _("Return"));
    ReplaceMarker(page, "<!--INCOMPLETE_MESSAGE_TEXT-->", _("Missing required field:"));
    return page;
}

// The registration modes are settled before the room is looked at, so they get the attendee
// address even without a room.
wxString NMeetingInfoDlg::GetPageUrl() const
{
    if (loginMode == LoginRegistration || loginMode == LoginRegistrationAndPassword) return GetAttendeeUrl();
    if (!room) return wxString();
    return folderURL_ + "/" + room->GetScriptFileName("dravo");
}

wxString NMeetingInfoDlg::GetEmbedHtml() const
{
    const wxString name = "res/embed.html";
    wxString text;
    bool missing = false;
    // The file is read before the room is tested, so a missing or unreadable file is reported even
    // when there is no room.
    if (!ReadShippedText(name, text, &missing)) {
        ReportError(missing ? _("Couldn't open file '%s'.") : _("Couldn't read file '%s'."), name);
        return wxString();
    }
    if (!room) return wxString();
    // The movie lies in the room's folder, while its VarsFile parameter names nparams.inf in this
    // meeting's folder; one movie thus serves every meeting of the room.
    const wxString movie =
        JoinPath(room->GetRoomURL(), "dravo.swf") + "?VarsFile=" + JoinPath(folderURL_, "nparams.inf");
    text.Replace("<!--SWF_SRC-->", movie, true);
    return text;
}

wxString NMeetingInfoDlg::GetOneClickUrl() const
{
    if (!room) return wxString();
    wxString url = folderURL_ + "/" + room->GetScriptFileName("dravo");
    // Encoded, because a character such as an ampersand in the password would otherwise end the
    // parameter early.
    const wxString pass = "&pass=" + EncodeUrlText(oneClickPassword);
    // USER and EMAIL stay in the address as literal words; nothing here fills them in.
    // Identification 1 with the password abc ends in ?email=EMAIL&pass=abc. Any other value than 0
    // or 1 gives the bare address, without the password, since pass can only follow a first
    // parameter.
    if (oneClickIdentification == 0)
        url += "?user=USER" + (oneClickWithPassword ? pass : wxString());
    else if (oneClickIdentification == 1)
        url += "?email=EMAIL" + (oneClickWithPassword ? pass : wxString());
    return url;
}
