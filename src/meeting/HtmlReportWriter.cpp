/*
 * Writes the activity report as HTML. Header and footer go out through WriteText, while entries,
 * attendee rows and polls are appended to buffer_. table_ tells whether an attendee table is open:
 * AddMeetingEvent opens it with the first row and CloseSection ends it, which AddPollResults does
 * first so that a poll never lands inside that table.
 */
#include "meeting/HtmlReportWriter.h"

#include "util/Files.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

using namespace reporttext;

namespace {

wxString Html(const wxString& text) { return XmlEscape(text, false); }

}  // namespace

wxString HtmlReportWriter::BarPictureUrl()
{
    // Path encoding keeps blanks and other special characters of the install folder from breaking
    // the address.
    return "file://" + EncodeUrlText(ShippedFile("res/1ptrans.gif"), UrlEncoding::Path);
}

void HtmlReportWriter::WriteHeader()
{
    const wxString title = Html(title_);
    // The title is an argument and not part of the format, so a percent sign in it stays plain
    // text.
    WriteText(wxString::Format("<html><head>%s<title>%s</title></head><body>\r\n", kReportHtmlMeta, title) +
              wxString::Format("<h3>%s</h3>generated on %s<p>\r\n", title, Html(GenerationDate())));
}

void HtmlReportWriter::AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString&)
{
    buffer_ += wxString::Format("<table border=\"0\"><tr><td>%s</td><td>[%s]</td><td>'%s'</td></tr></table>\r\n",
                                Html(FormatTime(time, "%c")), Html(type), Html(title));
    entry_ = true;
    // This only resets the flag and writes no closing tags, so CloseSection has to come before an
    // entry that follows attendee rows.
    table_ = false;
}

void HtmlReportWriter::AddMeetingEvent(const wxString&, int64_t start, int64_t end, const XmlNode& element)
{
    if (!table_) {
        buffer_ += "<blockquote><table border=\"1\" cellspacing=\"0\">";
        table_ = true;
    }
    // An end of zero or less means that no end is known and shows as "-".
    const wxString endText = end > 0 ? FormatTime(end, "%H:%M") : wxString("-");
    // A row an attendee, a cell an attribute: the pieces are added in place,
    // as wide literals (a narrow one goes through the locale's converter at
    // every use).
    buffer_ += wxS("<tr><td>");
    buffer_ += FormatTime(start, "%H:%M");
    buffer_ += wxS("</td><td>");
    buffer_ += endText;
    buffer_ += wxS("</td>");
    for (auto it = element.AttributesBegin(); it != element.AttributesEnd(); ++it) {
        buffer_ += wxS("<td>");
        // Unescaped first, then escaped: a value stored as "A&amp;B" would otherwise come out with
        // its ampersand escaped twice.
        buffer_ += Html(XmlUnescape(it->GetValue(), false));
        buffer_ += wxS("</td>");
    }
    buffer_ += wxS("</tr>");
}

void HtmlReportWriter::AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                                      const wxArrayString& names, const std::vector<int>& choices)
{
    const wxString bar = Html(BarPictureUrl());
    CloseSection();
    buffer_ += "<blockquote><b>" + Html(question) + "</b><br>";
    // Built apart from buffer_, because the respondents' table is placed below the totals although
    // it is filled first.
    wxString respondents = "<p><table border=1 cellspacing=\"0\"><th align=left width=200>Respondent</th>";
    for (size_t i = 0; i < answers.size(); ++i)
        respondents += "<th align=center width=60>" + AnswerLabel(int(i), correct) + "</th>";
    respondents += "\r\n";
    // A row a respondent, built in place as the attendees' rows are.
    const wxString barCell = wxS("<td height=20 width=60 bgcolor=#b0ff80 valign=middle><img src=\"") + bar +
                             wxS("\"></td>");
    for (size_t i = 0; i < names.size() && i < choices.size(); ++i) {
        respondents += wxS("<tr><td align=left>");
        respondents += Html(names[i]);
        respondents += wxS("</td>");
        const int c = choices[i];
        // A choice outside 0 to kMaxChoices - 1 leaves the row with the name alone.
        if (c < 0 || c >= kMaxChoices) continue;
        // The bar stands in the column of the choice: for choice 2, two empty cells come before it
        // and kMaxChoices - 3 after it.
        for (int k = 0; k < c; ++k) respondents += wxS("<td> </td>");
        respondents += barCell;
        for (int k = c + 1; k < kMaxChoices; ++k) respondents += wxS("<td> </td>");
    }
    respondents += "</tr></table>";

    int total = 0;
    const std::vector<int> counts = CountChoices(choices, answers.size(), total);
    buffer_ += "<table cellpadding=0 cellspacing=0 border=1>\r\n";
    for (size_t j = 0; j < answers.size(); ++j) {
        const int n = counts[j];
        buffer_ += "<tr><td align=center width=40>" + AnswerLabel(int(j), correct) +
                   "</td><td><table width=500 cellpadding=0 cellspacing=0 border=0>\r\n";
        // A full bar is 350 pixels wide, and integer division rounds down: 3 of 4 answers give a
        // width of 262 and 75%.
        buffer_ += wxString::Format("<tr>%s</tr><tr><td height=20 width=%d bgcolor=#b0ff80 valign=middle><img "
                                    "src=\"%s\"></td><td width=10></td><td valign=middle bgcolor=#ffffff>"
                                    "<small>%3d%% (%d/%d)</small></td></tr></table></td></tr>\r\n",
                                    Html(answers[j]), n * 350 / total, bar, n * 100 / total, n, total);
    }
    buffer_ += "</table>" + respondents + "</blockquote>";
}

void HtmlReportWriter::CloseSection()
{
    // Without an open table nothing is written, so a repeated call does no harm.
    if (!table_) return;
    buffer_ += "</table></blockquote>";
    table_ = false;
}

void HtmlReportWriter::WriteFooter() { WriteText("</body></html>\r\n"); }
