/*
 * Builds the texts that attendee pages share. FillAttendeePageMarkers puts the results of
 * GetPageLanguage and GetViewerNotice into a template held in one string, and FormatMeetingStart
 * takes its offset from FormatZone for the same moment as its clock time. The locale and the
 * fallback host card are asked of the meeting host at each call, so only the compiled link pattern
 * is kept between calls.
 */
#include "meeting/AttendeePages.h"

#include "meeting/MeetingHost.h"
#include "util/TextUtil.h"

#include <cstdlib>
#include <wx/intl.h>
#include <wx/regex.h>

namespace {

// Indexed by tm_wday, so Sunday must stay first. wxTRANSLATE only marks the names for the catalog;
// the lookup happens when a date is written.
const char* const kWeekdays[] = {
    wxTRANSLATE("Sunday"),   wxTRANSLATE("Monday"), wxTRANSLATE("Tuesday"),  wxTRANSLATE("Wednesday"),
    wxTRANSLATE("Thursday"), wxTRANSLATE("Friday"), wxTRANSLATE("Saturday"),
};
const char* const kMonths[] = {
    wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),     wxTRANSLATE("April"),
    wxTRANSLATE("May"),     wxTRANSLATE("June"),     wxTRANSLATE("July"),      wxTRANSLATE("August"),
    wxTRANSLATE("September"), wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December"),
};

// False when the moment cannot be expressed as a calendar date; local is then not to be used.
bool LocalTime(std::time_t when, std::tm& local) { return localtime_r(&when, &local) != nullptr; }

}  // namespace

wxString GetPageLanguage()
{
    wxString language = GetMeetingHost().GetLocaleName();
    // "sr_RS@latin": the variant is no part of an HTML language tag.
    language = language.BeforeFirst('@').BeforeFirst('.');
    // A locale such as "pt_BR.UTF-8" has become "pt_BR" by now and ends as "pt-BR".
    language.Replace("_", "-");
    return language.empty() || language == "C" ? wxString("en") : language;
}

wxString GetViewerNotice(AttendeePage page)
{
    const wxString viewer = _("Joining a live meeting or playing a recording needs the meeting viewer, which this "
                              "release does not include.");
    wxString here;
    // There is no default: a new page kind needs its own case, or its notice ends after the viewer
    // sentence.
    switch (page) {
    case AttendeePage::Room:
        here = _("On this page you can see this room's meetings with their times and contact the host.");
        break;
    case AttendeePage::Meeting:
        here = _("On this page you can see when the meeting takes place and contact the host.");
        break;
    case AttendeePage::Recording:
        here = _("On this page you can see when the meeting took place and contact the host.");
        break;
    case AttendeePage::Registration:
        here = _("On this page you can register for the meeting, see when it takes place and contact the host.");
        break;
    case AttendeePage::View:
        here = _("The meeting's page shows when the meeting takes place and how to contact the host.");
        break;
    }
    return viewer + " " + here;
}

void FillAttendeePageMarkers(wxString& page, AttendeePage kind)
{
    // The notice is plain text, so it is escaped once here before it goes into the markup.
    const wxString notice = XmlEscape(GetViewerNotice(kind), false);
    // Older templates name the notice by the plugin they once asked for.
    FillPageMarkers(page, {{"<!--PAGE_LANGUAGE-->", GetPageLanguage()},
                           {"<!--VIEWER_NOTICE_TEXT-->", notice},
                           {"<!--REQUIRE_FLASH_TEXT-->", notice}});
    // Only older templates have the plugin links; the search for them is
    // most of a page's making.
    if (page.find(wxS("_FLASH_TEXT-->")) == wxString::npos) return;
    // A link whose text is one of the plugin markers, with the blanks and the
    // bar that parted it from the text before.
    static const wxRegEx pluginLink(
        "[[:space:]]*(\\|[[:space:]]*)?<a([[:space:]][^>]*)?>[[:space:]]*<!--(CHECK|DOWNLOAD)_FLASH_TEXT-->"
        "[[:space:]]*</a>",
        wxRE_ADVANCED | wxRE_ICASE);
    // The links go before the bare markers: with its marker already removed, a link would no
    // longer match and would stay behind empty.
    pluginLink.ReplaceAll(&page, wxString());
    page.Replace(wxS("<!--CHECK_FLASH_TEXT-->"), wxString(), true);
    page.Replace(wxS("<!--DOWNLOAD_FLASH_TEXT-->"), wxString(), true);
}

AttendeeInfo GetPageHost(const AttendeeInfo& roomHost)
{
    // One filled field is enough to keep the room's card whole; the two cards are never mixed.
    if (!roomHost.fullName.empty() || !roomHost.title.empty() || !roomHost.company.empty() || !roomHost.email.empty())
        return roomHost;
    return GetMeetingHost().GetProfileCard();
}

wxString FormatZone(std::time_t when)
{
    std::tm local{};
    // The offset is the one in force at that moment, daylight saving included, and zero if the
    // conversion fails.
    const long offset = LocalTime(when, local) ? local.tm_gmtoff : 0;
    const long minutes = std::labs(offset) / 60;
    // The sign comes from the offset itself, because the hours alone would lose it below one hour:
    // -1800 seconds gives "UTC-00:30".
    return wxString::Format("UTC%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

wxString FormatMeetingStart(int64_t startMs)
{
    // Whole seconds, rounded down also before 1970.
    const int64_t seconds = startMs >= 0 ? startMs / 1000 : -((-startMs + 999) / 1000);
    // For -1 ms the rounding gives -((1 + 999) / 1000), second -1, where plain division would give
    // second 0.
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!LocalTime(when, local)) return wxString();
    // Named placeholders let a translation put the parts in its own order.
    wxString text = _("{weekday} {day} {month} {year}, {time} {zone}");
    text.Replace("{weekday}", wxGetTranslation(kWeekdays[local.tm_wday % 7]));
    text.Replace("{day}", wxString::Format("%d", local.tm_mday));
    text.Replace("{month}", wxGetTranslation(kMonths[local.tm_mon % 12]));
    text.Replace("{year}", wxString::Format("%d", local.tm_year + 1900));
    text.Replace("{time}", wxString::Format("%02d:%02d", local.tm_hour, local.tm_min));
    text.Replace("{zone}", FormatZone(when));
    return text;
}
