/*
 * Turns one registration's parallel name and value arrays into the pieces of an HTML, XML, text or
 * CSV report. The caller joins a header, one row per record and a footer, passing the same format
 * and columns each time so that table cells line up with their headings. CSV headings and cells
 * both go through CsvLine and so through CsvCell. A format outside the four gives empty text.
 */
#include "meeting/Registration.h"

#include "meeting/ReportWriter.h"
#include "util/TextUtil.h"

namespace {

wxString CsvLine(const wxArrayString& cells)
{
    wxString line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) line += ",";
        line += CsvCell(cells[i]);
    }
    return line + "\n";
}

}  // namespace

// The formula guard comes before the quoting, so its apostrophe ends up inside the quotes: =1+2,x
// becomes '=1+2,x and then "'=1+2,x". A value a"b becomes "a""b", and a negative number such as -5
// comes out as '-5.
wxString CsvCell(const wxString& text)
{
    wxString cell = text;
    // A spreadsheet runs a cell that begins with one of these as a formula;
    // the values come from a public form.
    if (!cell.empty() && wxString("=+-@\t\r").Find(cell[0]) != wxNOT_FOUND) cell.Prepend("'");
    if (cell.find_first_of(",\"\r\n") == wxString::npos) return cell;
    cell.Replace("\"", "\"\"");
    return "\"" + cell + "\"";
}

wxString Registration::GetValue(const wxString& name) const
{
    // Both sizes bound the loop, so a name without a value counts as not found.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == name) return values[i];
    return wxString();
}

wxString Registration::WriteReportHeader(int format, const wxString& title, const wxArrayString* columns) const
{
    const wxArrayString& heads = columns ? *columns : names;
    wxString text;
    switch (format) {
    case FormatHtml: {
        const wxString escaped = XmlEscape(title, false);
        text = wxString::Format("<html><head>%s<title>%s</title></head><body><h3>%s</h3>\r\n", kReportHtmlMeta, escaped,
                                escaped);
        // The blank heading stands over the record number that each row puts in its first cell.
        text += "<table border=\"1\"><thead>\r\n<th></th>\r\n";
        for (const wxString& name : heads) text += "<th>" + XmlEscape(name, false) + "</th>\r\n";
        text += "</thead>\r\n";
        break;
    }
    case FormatXml:
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<registrationlist title=\"" + XmlEscape(title, false) +
               "\">\r\n";
        break;
    case FormatText:
        text = title + "\r\n";
        break;
    case FormatCsv:
        text = CsvLine(heads);
        break;
    }
    return text;
}

wxString Registration::WriteReportRow(int format, int number, const wxArrayString* columns) const
{
    wxString text;
    const size_t count = std::min(names.size(), values.size());
    // The table cells: one per column, empty for a field this record lacks.
    wxArrayString cells;
    // Columns shape only the HTML and CSV rows; XML and text write the record's own pairs.
    if (columns) {
        for (const wxString& column : *columns) cells.Add(GetValue(column));
    } else {
        for (size_t i = 0; i < count; ++i) cells.Add(values[i]);
    }
    switch (format) {
    case FormatHtml:
        text = wxString::Format("<tr>\r\n<td>%d</td>\r\n", number);
        for (const wxString& cell : cells) text += "<td>" + XmlEscape(cell, false) + "</td>\r\n";
        text += "</tr>\r\n";
        break;
    case FormatXml:
        text = "<registration\r\n";
        for (size_t i = 0; i < count; ++i)
            text += XmlEscape(names[i], false) + "=\"" + XmlEscape(values[i], false) + "\"\r\n";
        text += "/>\r\n";
        break;
    case FormatText:
        text = wxString('-', 50) + "\r\n";
        for (size_t i = 0; i < count; ++i) text += names[i] + "=" + values[i] + "\r\n";
        break;
    case FormatCsv:
        text = CsvLine(cells);
        break;
    }
    return text;
}

wxString Registration::WriteReportFooter(int format) const
{
    if (format == FormatHtml) return "</tr></table></body></html>";
    if (format == FormatXml) return "</registrationlist>";
    return wxString();
}
