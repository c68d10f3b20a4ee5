// What every page attendees read has in common, whoever fills it: the page's
// language, the notice on the meeting viewer, and a meeting's time written out
// with its time zone. The room page, the meeting and registration pages and
// the room's view page call these, so that they say the same.
#pragma once

#include "meeting/AttendeeInfo.h"

#include <cstdint>
#include <ctime>
#include <wx/string.h>

// The pages whose notice differs in what the attendee can do there.
enum class AttendeePage {
    Room,
    Meeting,
    Recording,
    Registration,
    View,
};

// The language of the page texts as an HTML lang value ("de", "pt-BR"); "en"
// while the program runs untranslated.
wxString GetPageLanguage();

// The translated notice of a page: joining needs the meeting viewer, which
// this release does not include, and what the attendee can do on the page.
// Plain text.
wxString GetViewerNotice(AttendeePage page);

// Fills the markers every attendee page may hold: "<!--PAGE_LANGUAGE-->"
// and the notice for "<!--VIEWER_NOTICE_TEXT-->" (in older templates
// "<!--REQUIRE_FLASH_TEXT-->"). Older templates also link two plugin markers
// to the plugin's vendor; those links are dropped with their markers, so that
// no page sends attendees looking for a plugin.
void FillAttendeePageMarkers(wxString& page, AttendeePage kind);

// The host that pages name: the room's host card, or the user's profile
// while the room's host fields (name, job title, company, e-mail) were never filled.
AttendeeInfo GetPageHost(const AttendeeInfo& roomHost);

// The offset of the local time zone at a moment, written out: "UTC+01:00",
// "UTC-03:30", "UTC+00:00".
wxString FormatZone(std::time_t when);

// A moment in local time with its zone, the names translated:
// "Thursday 18 December 2026, 09:00 UTC+01:00". startMs in milliseconds since 1970.
wxString FormatMeetingStart(int64_t startMs);
