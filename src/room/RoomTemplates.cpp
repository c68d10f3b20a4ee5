// The builder's section tables and the fills of the room page, the builder
// template, the contact card and the style sheet.
#include "room/RoomTemplates.h"

#include "meeting/AttendeePages.h"
#include "util/TextUtil.h"

#include <wx/intl.h>

namespace {

// Typed text on a public page: characters stay characters, never markup.
wxString HtmlText(const wxString& text) { return XmlEscape(text, false); }

// A schedule text of the list; an empty one keeps its table cell.
wxString CellText(const wxString& text) { return text.empty() ? wxString("&nbsp;") : HtmlText(text); }

// The snippets make valid HTML5 pages: tables and forms stand outside
// paragraphs, heading cells in a row, every field with its label, and the
// start written out with its time zone.
#define NQ_LIST_LINE "\r\n\t\t"
// The heading and the meeting row each stand between a pair of markers, because FillRoomPageText
// cuts out what lies there: the heading goes back once, the row is copied for each entry. The
// table body opens and closes outside the list pair, so that the copies share one body.
const char kMeetingListSnippet[] =
    "<div class=\"listing\"><table id=\"listing_table\">"
    NQ_LIST_LINE "<!--BEGIN_MEETING_LABELS-->"
    NQ_LIST_LINE "<thead><tr>"
    NQ_LIST_LINE "<th class=\"label\"><!--MEETING_TITLE_TEXT--></th>"
    NQ_LIST_LINE "<th class=\"label\"><!--MEETING_TIME_TEXT--></th>"
    NQ_LIST_LINE "<th class=\"label\"><!--MEETING_DURATION_TEXT--></th>"
    NQ_LIST_LINE "<th class=\"label\"><!--STATUS_TEXT--></th>"
    NQ_LIST_LINE "</tr></thead>"
    NQ_LIST_LINE "<!--END_MEETING_LABELS-->"
    NQ_LIST_LINE "<tbody>"
    NQ_LIST_LINE "<!--BEGIN_MEETING_LIST-->"
    NQ_LIST_LINE "<tr>"
    NQ_LIST_LINE "<td class=\"title\"><a href=\"<!--MEETING_URL-->\"><!--MEETING_TITLE--></a></td>"
    NQ_LIST_LINE "<td class=\"time\"><!--MEETING_START--></td>"
    NQ_LIST_LINE "<td class=\"duration\"><!--MEETING_DURATION--></td>"
    NQ_LIST_LINE "<td class=\"status\"><!--MEETING_STATUS--></td>"
    NQ_LIST_LINE "</tr>"
    NQ_LIST_LINE "<!--END_MEETING_LIST-->"
    NQ_LIST_LINE "</tbody>"
    NQ_LIST_LINE "</table></div>";
#undef NQ_LIST_LINE

// Flag i of FillBuilderTemplate picks row i, so a row inserted in the middle shifts the meaning of
// the flags after it. The snippets hold markers of their own, which survive the builder and are
// filled later by FillRoomPageText.
const std::vector<TemplateItem> kRoomItems = {
    {"<!--NTM_ROOM_NAME-->", "<h2><!--MEETING_ROOM_NAME--></h2>", wxTRANSLATE("Meeting room name")},
    {"<!--NTM_ROOM_DESCRIPTION-->", "<p><!--MEETING_ROOM_DESCRIPTION--></p>", wxTRANSLATE("Meeting room description")},
    {"<!--NTM_HOST_NAME-->",
     "<tr><td class=\"host_label\"><!--ROOM_HOST_TEXT--></td><td class=\"host_text\"><!--MEETING_ROOM_HOST_NAME--></td></tr>",
     wxTRANSLATE("Meeting room host name")},
    {"<!--NTM_HOST_TITLE-->",
     "<tr><td class=\"host_label\"><!--TITLE_TEXT--></td><td class=\"host_text\"><!--MEETING_ROOM_HOST_TITLE--> "
     "<!--MEETING_ROOM_HOST_COMPANY--></td></tr>",
     wxTRANSLATE("Meeting room host title")},
    {"<!--NTM_HOST_EMAIL-->",
     "<tr><td class=\"host_label\"><!--EMAIL_TEXT--></td><td class=\"host_text\"><a "
     "href=\"mailto:<!--MEETING_ROOM_HOST_EMAIL-->\"><!--MEETING_ROOM_HOST_EMAIL--></a></td></tr>",
     wxTRANSLATE("Meeting room host email address")},
    {"<!--NTM_HOST_TELEPHONE-->",
     "<tr><td class=\"host_label\"><!--TELEPHONE_TEXT--></td><td class=\"host_text\"><!--MEETING_ROOM_HOST_PHONE--></td></tr>",
     wxTRANSLATE("Meeting room host telephone number")},
    {"<!--NTM_HOST_INTERNET_PHONE-->",
     "<tr><td class=\"host_label\"><!--INTERNET_PHONE_TEXT--></td><td class=\"host_text\"><!--MEETING_IPPHONE_SERVICE--> "
     "<a href=\"callto:<!--MEETING_IPPHONE_USERID-->\"><!--MEETING_IPPHONE_USERID--></a></td></tr>",
     wxTRANSLATE("Meeting room host Internet phone id")},
    {"<!--NTM_MEETING_ID-->",
     "<form method=\"post\" action=\"<!--MEETING_LOGIN_SCRIPT-->\">\r\n\t\t<input type=\"hidden\" name=\"attend\" "
     "value=\"1\">\r\n\t\t<input type=\"hidden\" name=\"errmessage\" value=\"<!--INVALID_ID_TEXT-->\">\r\n\t\t"
     "<p><label for=\"meeting_id\"><!--MEETING_ID_TEXT--></label> <input type=\"text\" id=\"meeting_id\" name=\"id\" "
     "size=\"6\">\r\n\t\t<input type=\"submit\" value=\"<!--ENTER_TEXT-->\"> <!--MESSAGE--></p></form>",
     wxTRANSLATE("Meeting ID")},
    {"<!--NTM_MEETING_LISTING-->", kMeetingListSnippet, wxTRANSLATE("Meeting list")},
    {"<!--NTM_TIME_ZONE-->", "<!--TIMEZONE_TEXT-->: <!--TIME_ZONE-->", wxTRANSLATE("Time zone")},
    {"<!--NTM_UPDATE_TIME-->", "<!--LAST_UPDATE_TIME_TEXT-->: <!--UPDATE_TIME-->", wxTRANSLATE("Last update time")},
};

// Rows shared by the meeting and registration tables.
const TemplateItem kMeetingTitle = {"<!--NTM_MEETING_TITLE-->", "<h3><!--MEETING_TITLE--></h3>",
                                    wxTRANSLATE("Meeting title")};
const TemplateItem kMeetingDescription = {"<!--NTM_MEETING_DESCRIPTION-->", "<!--MEETING_DESCRIPTION-->",
                                          wxTRANSLATE("Meeting description")};
// Used by the meeting table alone. The action is the link's text, the view address its target.
const TemplateItem kMeetingStatus = {
    "<!--NTM_MEETING_STATUS-->",
    "<tr><td class=\"meeting_label\"><!--STATUS_TEXT--></td><td class=\"meeting_text\"><!--MEETING_STATUS--> <A "
    "href=\"<!--MEETING_VIEW_URL-->\"><!--MEETING_ACTION--></A></td></tr>",
    wxTRANSLATE("Meeting status")};
// Both tables take these rows by index, 0 to 5: a new order here changes both, and an added row
// shows up in neither until it is listed there. The room table has the same host name marker with
// another snippet.
const TemplateItem kMeetingHostRows[] = {
    {"<!--NTM_HOST_NAME-->",
     "<tr><td class=\"meeting_label\"><!--MEETING_HOST_TEXT--></td><td class=\"meeting_text\"><!--MEETING_ROOM_HOST_NAME--> "
     "<!--MEETING_ROOM_HOST_TITLE--> <!--MEETING_ROOM_HOST_COMPANY--></td></tr>",
     wxTRANSLATE("Meeting host name")},
    {"<!--NTM_MEETING_TIME-->",
     "<tr><td class=\"meeting_label\"><!--MEETING_TIME_TEXT--></td><td "
     "class=\"meeting_text\"><!--MEETING_START--></td></tr>",
     wxTRANSLATE("Meeting date and time")},
    {"<!--NTM_MEETING_DURATION-->",
     "<tr><td class=\"meeting_label\"><!--MEETING_DURATION_TEXT--></td><td class=\"meeting_text\"><!--MEETING_DURATION--></td></tr>",
     wxTRANSLATE("Meeting duration")},
    {"<!--NTM_MEETING_AUDIO-->",
     "<tr><td class=\"meeting_label\"><!--AUDIO_WEBCAST_TEXT--></td><td class=\"meeting_text\"><!--MEETING_AUDIO_WEBCAST--></td></tr>",
     wxTRANSLATE("Audio webcast option")},
    {"<!--NTM_MEETING_TELEPHONE-->",
     "<tr><td class=\"meeting_label\"><!--TELEPHONE_TEXT--></td><td class=\"meeting_text\"><!--MEETING_PHONE_NUMBER--></td></tr>",
     wxTRANSLATE("Meeting host telephone number")},
    {"<!--NTM_MEETING_TELEPHONE_CODE-->",
     "<tr><td class=\"meeting_label\"><!--TELEPHONE_CODE_TEXT--></td><td class=\"meeting_text\"><!--MEETING_PHONE_CODE--></td></tr>",
     wxTRANSLATE("Meeting host telephone access code")},
};
// Only the meeting table has this row. The user id stands twice, in the callto link and as its
// text, so its fill has to replace both.
const TemplateItem kMeetingInternetPhone = {
    "<!--NTM_MEETING_INTERNET_PHONE-->",
    "<tr><td class=\"meeting_label\"><!--INTERNET_PHONE_TEXT--></td><td class=\"meeting_text\"><!--MEETING_IPPHONE_SERVICE--> "
    "<a href=\"callto:<!--MEETING_IPPHONE_USERID-->\"><!--MEETING_IPPHONE_USERID--></a></td></tr>",
    wxTRANSLATE("Meeting host Internet phone id")};

const std::vector<TemplateItem> kMeetingItems = {
    kMeetingTitle,       kMeetingDescription, kMeetingStatus,      kMeetingHostRows[0], kMeetingHostRows[1],
    kMeetingHostRows[2], kMeetingHostRows[3], kMeetingHostRows[4], kMeetingHostRows[5], kMeetingInternetPhone,
};

// The meeting's title, description and host rows, then the form fields. A label's for attribute
// must equal its input's id, while the name is what the form submits. The state and country lists
// begin with an empty selected option, so that nothing is chosen for the visitor; their list
// markers are not among those FillRoomPageText fills.
const std::vector<TemplateItem> kRegistrationItems = {
    kMeetingTitle,
    kMeetingDescription,
    kMeetingHostRows[0],
    kMeetingHostRows[1],
    kMeetingHostRows[2],
    kMeetingHostRows[3],
    kMeetingHostRows[4],
    kMeetingHostRows[5],
    {"<!--NTM_TITLE-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_title\"><!--TITLE_TEXT--></label></td><td "
     "class=\"registration_text\"><input type=\"text\" id=\"reg_title\" name=\"title\" size=\"35\" "
     "maxlength=\"70\"></td></tr>",
     wxTRANSLATE("Title")},
    {"<!--NTM_COMPANY-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_companyname\"><!--COMPANY_TEXT--></label></td><td "
     "class=\"registration_text\"><input type=\"text\" id=\"reg_companyname\" name=\"companyname\" size=\"35\" "
     "maxlength=\"70\"></td></tr>",
     wxTRANSLATE("Company name")},
    {"<!--NTM_TELEPHONE-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_phonenumber\"><!--TELEPHONE_TEXT--></label></td><td "
     "class=\"registration_text\"><input type=\"tel\" id=\"reg_phonenumber\" name=\"phonenumber\" size=\"20\" "
     "maxlength=\"30\"> <label for=\"reg_phoneext\"><!--PHONE_EXTENSION_TEXT--></label> <input type=\"text\" "
     "id=\"reg_phoneext\" name=\"phoneext\" size=\"6\" maxlength=\"12\"></td></tr>",
     wxTRANSLATE("Telephone number")},
    {"<!--NTM_STREET-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_street\"><!--ADDRESS_TEXT--></label></td><td "
     "class=\"registration_text\"><input type=\"text\" id=\"reg_street\" name=\"street\" size=\"35\" "
     "maxlength=\"70\"></td></tr>",
     wxTRANSLATE("Street address")},
    {"<!--NTM_CITY-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_city\"><!--CITY_TEXT--></label></td><td "
     "class=\"registration_text\"><input type=\"text\" id=\"reg_city\" name=\"city\" size=\"35\" "
     "maxlength=\"70\"></td></tr>",
     wxTRANSLATE("City")},
    {"<!--NTM_STATE-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_state\"><!--STATE_TEXT--></label></td><td "
     "class=\"registration_text\"><select id=\"reg_state\" name=\"state\"><option "
     "selected></option><!--STATE_LIST--></select></td></tr>",
     wxTRANSLATE("State")},
    {"<!--NTM_COUNTRY-->",
     "<tr><td class=\"registration_label\"><label for=\"reg_country\"><!--COUNTRY_TEXT--></label></td><td "
     "class=\"registration_text\"><select id=\"reg_country\" name=\"country\"><option "
     "selected></option><!--COUNTRY_LIST--></select></td></tr>",
     wxTRANSLATE("Country")},
};

const std::vector<TemplateItem> kNoItems;

// Replaces every occurrence. The marker is matched with its comment delimiters, so TITLE_TEXT does
// not touch MEETING_TITLE_TEXT. Text put in by one call is seen by the next, which makes the order
// of the calls matter.
void Put(wxString& page, const char* marker, const wxString& text) { page.Replace(marker, text, true); }

// Cuts the text between begin and end out of the page (both markers stay, now
// adjacent) and answers it followed by the end marker; empty when the page
// lacks the pair in that order.
wxString CutBlock(wxString& page, const wxString& begin, const wxString& end)
{
    // With B and E as the markers, the page aBxEc becomes aBEc and the answer is xE.
    const size_t first = page.find(begin);
    if (first == wxString::npos) return wxString();
    const size_t from = first + begin.length();
    // Searched from behind the begin marker, so an end marker that stands earlier in the page does
    // not count.
    const size_t to = page.find(end, from);
    if (to == wxString::npos) return wxString();
    const wxString block = page.substr(from, to - from);
    page.erase(from, to - from);
    // The end marker goes along so that PutOnce can put the block in place of the page's end
    // marker and leave one there again. A pair with nothing between it thus answers the end marker
    // alone, not an empty text.
    return block + end;
}

// Replaces the first occurrence of marker only.
void PutOnce(wxString& page, const wxString& marker, const wxString& text)
{
    const size_t at = page.find(marker);
    if (at != wxString::npos) page.replace(at, marker.length(), text);
}

// A vCard value stays on its line: a line break would start a property of its own.
wxString CardValue(const wxString& text)
{
    wxString value = text;
    // The pair goes first, so that it becomes one space and not two.
    value.Replace("\r\n", " ");
    value.Replace("\r", " ");
    value.Replace("\n", " ");
    return value;
}

// A colour as # and six hexadecimal digits. The width pads with blanks, which then turn into
// zeros: 0x00FF80 is printed as two blanks and ff80 and ends as #00ff80. The width is only a
// minimum, so a value above 0xFFFFFF gives more than six digits.
wxString ColourText(int colour)
{
    wxString text = wxString::Format("#%6x", unsigned(colour));
    text.Replace(" ", "0");
    return text;
}

}  // namespace

// Other names for the tables above, not copies. The vectors are filled while the program starts,
// in no fixed order against other source files, so a static initialiser elsewhere must not rely on
// them.
const std::vector<TemplateItem>& RoomTemplateItems = kRoomItems;
const std::vector<TemplateItem>& MeetingTemplateItems = kMeetingItems;
const std::vector<TemplateItem>& RegistrationTemplateItems = kRegistrationItems;

const char kRoomTemplateTag[] = "content=\"MeetingRoomTemplate\"";

const std::vector<TemplateItem>& GetTemplateItems(int kind)
{
    switch (kind) {
    case RoomTemplateKind: return kRoomItems;
    case MeetingTemplateKind: return kMeetingItems;
    case RegistrationTemplateKind: return kRegistrationItems;
    default: return kNoItems;
    }
}

wxString FillBuilderTemplate(const wxString& base, const std::vector<TemplateItem>& items,
                             const std::vector<bool>& checked)
{
    wxString text = base;
    for (size_t i = 0; i < items.size(); ++i) {
        // The size is tested first, so a short list of flags is no error: with a single true flag
        // for the room table, the room name's heading goes in and the other ten markers are
        // removed.
        const bool on = i < checked.size() && checked[i];
        // No snippet holds a section marker, so the result does not depend on the order of the
        // rows.
        Put(text, items[i].marker, on ? wxString::FromUTF8(items[i].snippet) : wxString());
    }
    return text;
}

wxString FillRoomPageText(const wxString& source, const RoomPageValues& values,
                          const std::vector<RoomPageEntry>& entries)
{
    // The order matters: labels and room values go in while the list is still part of the page, so
    // those in the heading and the row are filled once for all. Only then are the two blocks cut
    // out and the rows made from them.
    wxString page = source;
    if (!values.pictureUrl.empty())
        Put(page, "<!--MEETING_ROOM_PICTURE-->", wxString::Format("<img src=\"%s\"/>", HtmlText(values.pictureUrl)));

    // The labels are looked up at each call, in the language then in use, and go in without
    // escaping. A translation therefore has to be valid HTML and, for the two texts that stand in
    // value attributes, Enter and the invalid ID message, free of double quotes.
    Put(page, "<!--ROOM_HOST_TEXT-->", _("Room Host"));
    Put(page, "<!--TITLE_TEXT-->", _("Title"));
    Put(page, "<!--COMPANY_TEXT-->", _("Company/Organization"));
    Put(page, "<!--EMAIL_TEXT-->", _("Email"));
    Put(page, "<!--TELEPHONE_TEXT-->", _("Telephone"));
    Put(page, "<!--TIMEZONE_TEXT-->", _("Time zone"));
    Put(page, "<!--LAST_UPDATE_TIME_TEXT-->", _("Last update time"));
    Put(page, "<!--INTERNET_PHONE_TEXT-->", _("Internet Phone"));
    Put(page, "<!--MEETING_ID_TEXT-->", _("Enter meeting ID for unlisted meetings:"));
    Put(page, "<!--ENTER_TEXT-->", _("Enter"));
    Put(page, "<!--MEETING_TITLE_TEXT-->", _("Meeting Title"));
    Put(page, "<!--MEETING_TIME_TEXT-->", _("Date/Time"));
    Put(page, "<!--MEETING_DURATION_TEXT-->", _("Duration"));
    Put(page, "<!--STATUS_TEXT-->", _("Status"));
    Put(page, "<!--INVALID_ID_TEXT-->", _("Invalid meeting ID"));

    // HTML, so not escaped. Going in ahead of the values, it may itself hold markers of the values
    // below, such as the update time; label markers in it would stay, as their turn is over.
    Put(page, "<!--DRAVO_FOOTER-->", values.footer);
    // From here on the texts are escaped, so that angle brackets in them can form neither a tag
    // nor a marker that a later step would fill.
    Put(page, "<!--MEETING_ROOM_NAME-->", HtmlText(values.roomName));
    Put(page, "<!--MEETING_ROOM_HOST_NAME-->", HtmlText(values.hostName));
    Put(page, "<!--MEETING_ROOM_HOST_TITLE-->", HtmlText(values.hostTitle));
    Put(page, "<!--MEETING_ROOM_HOST_COMPANY-->", HtmlText(values.hostCompany));
    Put(page, "<!--MEETING_ROOM_HOST_EMAIL-->", HtmlText(values.hostEmail));
    Put(page, "<!--MEETING_ROOM_HOST_PHONE-->", HtmlText(values.hostPhone));
    Put(page, "<!--MEETING_LOGIN_SCRIPT-->", HtmlText(values.loginScript));
    Put(page, "<!--MEETING_IPPHONE_SERVICE-->", HtmlText(values.voipService));
    Put(page, "<!--MEETING_IPPHONE_USERID-->", HtmlText(values.voipId));
    FillAttendeePageMarkers(page, AttendeePage::Room);
    Put(page, "<!--TIME_ZONE-->", HtmlText(values.timeZone));
    Put(page, "<!--UPDATE_TIME-->", HtmlText(values.updateTime));
    // Escaped first, so that the links and line breaks are the only markup.
    Put(page, "<!--MEETING_ROOM_DESCRIPTION-->", NewlinesToBr(LinkifyText(HtmlText(values.description))));
    Put(page, "<!--DRAVO_VERSION-->", HtmlText(values.version));

    const wxString labelsEnd = "<!--END_MEETING_LABELS-->";
    const wxString listEnd = "<!--END_MEETING_LIST-->";
    const wxString labels = CutBlock(page, "<!--BEGIN_MEETING_LABELS-->", labelsEnd);
    const wxString list = CutBlock(page, "<!--BEGIN_MEETING_LIST-->", listEnd);
    if (list.empty()) return page;
    // Entries A and B turn the adjacent markers into begin, A, end and then into begin, A, B, end,
    // so the given order is kept.
    for (const RoomPageEntry& entry : entries) {
        // Each row starts from the untouched block, since the fills below use up its markers.
        wxString row = list;
        Put(row, "<!--MEETING_TITLE-->", HtmlText(entry.title));
        Put(row, "<!--MEETING_URL-->", HtmlText(entry.url));
        Put(row, "<!--MEETING_VIEW_URL-->", HtmlText(entry.viewUrl));
        Put(row, "<!--MEETING_ACTION-->", HtmlText(entry.action));
        Put(row, "<!--MEETING_STATUS-->", HtmlText(entry.status));
        Put(row, "<!--MEETING_TIME-->", CellText(entry.time));
        Put(row, "<!--MEETING_DATE-->", CellText(entry.date));
        Put(row, "<!--MEETING_DURATION-->", CellText(entry.duration));
        Put(row, "<!--MEETING_START-->", CellText(entry.start));
        // The row ends with the list's end marker again, so the next one follows it.
        PutOnce(page, listEnd, row);
    }
    // With no entries the heading stays cut out, so the page shows no column titles over an empty
    // list.
    if (!entries.empty() && !labels.empty()) PutOnce(page, labelsEnd, labels);
    return page;
}

wxString FillViewPage(const wxString& source)
{
    wxString page = source;
    Put(page, "<!--VIEW_TITLE_TEXT-->", HtmlText(_("Meeting")));
    FillAttendeePageMarkers(page, AttendeePage::View);
    return page;
}

wxString MakeVCard(const ContactCard& card)
{
    // An empty value leaves its property in the card with nothing after the colon. No line break
    // follows the last line.
    wxString text = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:<FULLNAME>\r\nFN:<FULLNAME>\r\nORG:<COMPANY>\r\nTITLE:<TITLE>\r\n"
                    "TEL;WORK;VOICE:<PHONE>\r\nTEL;VOICE:<IPPHONE>\r\nEMAIL;PREF;INTERNET:<EMAIL>\r\nEND:VCARD";
    // Service and id are joined only when there is an id: SIP and anna give SIP:anna, while a
    // service alone gives an empty text.
    const wxString voip = card.voipId.empty() ? wxString() : card.voipService + ":" + card.voipId;
    text.Replace("<FULLNAME>", CardValue(card.fullName));
    text.Replace("<COMPANY>", CardValue(card.company));
    text.Replace("<TITLE>", CardValue(card.title));
    text.Replace("<PHONE>", CardValue(card.phone));
    text.Replace("<IPPHONE>", CardValue(voip));
    text.Replace("<EMAIL>", CardValue(card.email));
    return text;
}

wxString FillStyleSheet(const wxString& sheet, const StyleSheetValues& values)
{
    wxString text = sheet;
    // The placeholders are CSS comments, so one that is not replaced is ignored by the browser.
    text.Replace("/*BACKGROUND_COLOR*/", ColourText(values.backgroundColour));
    // Goes in as it is, like the header address below; the caller has to supply text that is valid
    // at that place in the sheet.
    text.Replace("/*FONT_NAME*/", values.fontName);
    text.Replace("/*FONT_COLOR*/", ColourText(values.fontColour));
    text.Replace("/*HEADER_URL*/", values.headerUrl);
    // A banner of 468 by 60 gives 468px, 60px and the ratio 468 / 60. If either side is zero or
    // less, the ratio becomes auto, as it needs two positive numbers.
    text.Replace("/*HEADER_WIDTH*/", wxString::Format("%dpx", values.headerWidth));
    text.Replace("/*HEADER_HEIGHT*/", wxString::Format("%dpx", values.headerHeight));
    // Narrowed to a small screen, the banner keeps its shape: no empty band under it.
    text.Replace("/*HEADER_RATIO*/", values.headerWidth > 0 && values.headerHeight > 0
                                         ? wxString::Format("%d / %d", values.headerWidth, values.headerHeight)
                                         : wxString("auto"));
    return text;
}
