// One registration for a meeting as the site's registration script recorded
// it, and the report forms in which the host exports registrations.
#pragma once

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/string.h>

class Registration {
public:
    // Report formats.
    enum Format { FormatHtml = 0, FormatXml = 1, FormatText = 2, FormatCsv = 3 };

    Registration() = default;
    virtual ~Registration() = default;

    // The value of the first field with exactly that name; empty when none has it.
    wxString GetValue(const wxString& name) const;

    // A report is the header of the first exported record, one row per record
    // (numbered from 1) and the footer, written as UTF-8. The table columns
    // (HTML and CSV) are the given ones (ReportColumns of the exported
    // records), or this record's field names when there are none.
    wxString WriteReportHeader(int format, const wxString& title, const wxArrayString* columns = nullptr) const;
    wxString WriteReportRow(int format, int number, const wxArrayString* columns = nullptr) const;
    wxString WriteReportFooter(int format) const;

    // Every field name of the records, each once, in the order first met: the
    // table columns of a report of records whose forms differ.
    template <typename Records>
    static wxArrayString ReportColumns(const Records& records)
    {
        wxArrayString columns;
        for (const Registration* record : records)
            for (const wxString& name : record->names)
                if (columns.Index(name) == wxNOT_FOUND) columns.Add(name);
        return columns;
    }

    wxArrayString names;   // form field names in file order
    wxArrayString values;  // the value of each field, same index
    int64_t submitTime = -1;   // milliseconds since 1970; -1 when not set
    int64_t meetingTime = -1;  // milliseconds since 1970; -1 when not set
};

// One comma-separated cell: quoted when it holds a comma, a quote or a line
// break, and kept from being read as a formula by a spreadsheet.
wxString CsvCell(const wxString& text);
