// The room's page templates without a window: the template builder's section
// tables, the builder's writer, the room page fill, the contact card and the
// style sheet. The room object gathers the values; these functions only put
// them into the texts, so tests and benchmarks call them directly.
#pragma once

#include <cstddef>
#include <vector>
#include <wx/string.h>

// One section of a builder table: the marker that stands in a builder base
// file, the HTML that replaces it when the section is chosen, and the label of
// the builder's check list (untranslated: the builder translates it when it
// opens, after the interface language is chosen).
struct TemplateItem {
    const char* marker;
    const char* snippet;
    const char* label;
};

enum TemplateKind : int {
    RoomTemplateKind = 0,
    MeetingTemplateKind = 1,
    RegistrationTemplateKind = 2,
};

// The builder table of a kind (11, 10 or 15 rows); empty for any other kind.
const std::vector<TemplateItem>& GetTemplateItems(int kind);
extern const std::vector<TemplateItem>& RoomTemplateItems;
extern const std::vector<TemplateItem>& MeetingTemplateItems;
extern const std::vector<TemplateItem>& RegistrationTemplateItems;

// The base text with every section marker replaced by its snippet when
// checked[i] is set for its row, else removed. Rows without a flag count as unchecked.
wxString FillBuilderTemplate(const wxString& base, const std::vector<TemplateItem>& items,
                             const std::vector<bool>& checked);

// The tag that every room page template carries.
extern const char kRoomTemplateTag[];

// What the room page shows. Plain texts as the host typed them: the fill
// escapes them for HTML.
struct RoomPageValues {
    wxString pictureUrl;  // empty: the picture marker stays
    wxString footer;      // HTML of the program's own
    wxString roomName;
    wxString hostName;
    wxString hostTitle;
    wxString hostCompany;
    wxString hostEmail;
    wxString hostPhone;
    wxString loginScript;
    wxString voipService;
    wxString voipId;
    wxString timeZone;
    wxString updateTime;
    wxString description;
    wxString version;
};

// One listed meeting of the room page, in plain texts; empty schedule texts show as "&nbsp;".
struct RoomPageEntry {
    wxString title;
    wxString url;
    wxString viewUrl;
    wxString action;
    wxString status;
    wxString time;
    wxString date;
    wxString duration;
    wxString start;  // date and time written out with the time zone
};

// Fills the room page template: labels (translated), values, then the meeting
// list, one copy of the template's list block per entry in the given order and
// the heading block once when there is any entry.
wxString FillRoomPageText(const wxString& page, const RoomPageValues& values, const std::vector<RoomPageEntry>& entries);

// The room's view page (the page that holds the meeting viewer) with its
// language and texts filled in.
wxString FillViewPage(const wxString& page);

// The host's contact card, vCard 2.1 with CR LF between lines.
struct ContactCard {
    wxString fullName;
    wxString company;
    wxString title;
    wxString phone;
    wxString voipService;
    wxString voipId;
    wxString email;
};
wxString MakeVCard(const ContactCard& card);

// The style sheet's values: colours as 0xRRGGBB, sizes in pixels.
struct StyleSheetValues {
    int backgroundColour = 0xFFFFFF;
    wxString fontName;
    int fontColour = 0;
    wxString headerUrl;
    int headerWidth = 0;
    int headerHeight = 0;
};
wxString FillStyleSheet(const wxString& sheet, const StyleSheetValues& values);
