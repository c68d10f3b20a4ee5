/*
 * Drives a report through the writer's virtual hooks: Begin stores the stream, connection, title
 * and filter, AddLog then feeds in one log at a time, and WriteText puts text on the stream.
 */
#include "meeting/ReportWriter.h"

#include "meeting/MeetingLogFile.h"
#include "util/Files.h"

#include <algorithm>
#include <wx/stream.h>

namespace {

// Characters per write: far below the largest text one write takes.
constexpr size_t kWritePiece = 1 << 20;

}  // namespace

const char kReportHtmlMeta[] = "<meta http-equiv=\"Content-Type\" content=\"text/html;  charset=utf-8\">";

bool ContainsNoCase(const wxString& text, const wxString& filter)
{
    return filter.empty() || text.Lower().Find(filter.Lower()) != wxNOT_FOUND;
}

void ReportWriter::Begin(wxOutputStream* stream, SiteConnection* connection, const wxString& title,
                         const wxString& filter)
{
    stream_ = stream;
    connection_ = connection;
    title_ = title;
    filter_ = filter;
    // The fields are set first because WriteText drops its text while stream_ is null.
    WriteHeader();
}

bool ReportWriter::AddLog(const wxString& logPath, const wxString& label)
{
    Reset(label);
    MeetingLogFile log(logPath, connection_, this, filter_);
    const bool read = log.Load();
    Flush();
    return read;
}

void ReportWriter::WriteText(const wxString& text)
{
    if (!stream_) return;
    if (text.length() <= kWritePiece) {
        WriteTextFile(*stream_, text, wxConvUTF8);
        return;
    }
    // 2,500,000 characters go out as two pieces of 1,048,576 and one of 402,848; a piece that
    // fails ends the writing.
    for (size_t at = 0; at < text.length(); at += kWritePiece)
        if (!WriteTextFile(*stream_, text.substr(at, std::min(kWritePiece, text.length() - at)), wxConvUTF8)) return;
}
