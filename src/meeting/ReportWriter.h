// Activity reports: the base of the report writers and the operations that
// drive one report over a selection of meeting logs. One writer serves one
// report: Begin, AddLog per log, End. GUI thread only.
#pragma once

#include "xml/XmlNode.h"

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class SiteConnection;
class wxOutputStream;

// The content-type line of the HTML reports (two blanks before "charset", as
// reports have always been written).
extern const char kReportHtmlMeta[];

// True when filter is empty or text holds it, case ignored.
bool ContainsNoCase(const wxString& text, const wxString& filter);

class ReportWriter {
public:
    ReportWriter() = default;
    virtual ~ReportWriter() = default;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // The report file's extension without the dot.
    virtual wxString GetExtension() const { return wxString(); }
    virtual void WriteHeader() {}
    // label: the report page's name of the next log (not shown).
    virtual void Reset(const wxString& label) { (void)label; }
    // One log entry (a meeting run); times are seconds since 1970.
    virtual void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString& by)
    {
        (void)title, (void)time, (void)type, (void)by;
    }
    // One attendee or replayer; end 0 or less for none; element describes the
    // person (attributes with escaped values) and may be empty.
    virtual void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element)
    {
        (void)name, (void)start, (void)end, (void)element;
    }
    // One poll: names and choices are parallel.
    virtual void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                                const wxArrayString& names, const std::vector<int>& choices)
    {
        (void)question, (void)answers, (void)correct, (void)names, (void)choices;
    }
    virtual void CloseSection() {}
    virtual void Flush() {}
    virtual void WriteFooter() {}

    // stream and connection are not owned and must outlive the report.
    void Begin(wxOutputStream* stream, SiteConnection* connection, const wxString& title, const wxString& filter);
    // Reads one log of the site (a path relative to the connection's site) into
    // the report; false when it could not be fetched or read, and then it
    // adds nothing.
    bool AddLog(const wxString& logPath, const wxString& label);
    void End() { WriteFooter(); }

protected:
    // Writes the text to the stream as UTF-8, in pieces so that a report of
    // any size is written whole.
    void WriteText(const wxString& text);

    wxOutputStream* stream_ = nullptr;
    SiteConnection* connection_ = nullptr;
    wxString title_;
    wxString filter_;
};
