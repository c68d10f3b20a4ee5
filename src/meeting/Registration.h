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
    // (numbered from 1) and the footer, written as UTF-8. The columns are this
    // record's field names.
    wxString WriteReportHeader(int format, const wxString& title) const;
    wxString WriteReportRow(int format, int number) const;
    wxString WriteReportFooter(int format) const;

    wxArrayString names;   // form field names in file order
    wxArrayString values;  // the value of each field, same index
    int64_t submitTime = -1;   // milliseconds since 1970; -1 when not set
    int64_t meetingTime = -1;  // milliseconds since 1970; -1 when not set
};

// One comma-separated cell: quoted when it holds a comma, a quote or a line
// break, and kept from being read as a formula by a spreadsheet.
wxString CsvCell(const wxString& text);
