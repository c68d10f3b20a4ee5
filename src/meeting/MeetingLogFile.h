// A meeting log of the room's "nlogs" folder, read into a report writer: the
// entries, attendees and polls that match the report's filter. Nothing is
// written back. Lives for one ReportWriter::AddLog; GUI thread only.
#pragma once

#include "net/XmlFile.h"

#include <unordered_map>
#include <vector>
#include <wx/string.h>

class ReportWriter;

class MeetingLogFile : public XmlFile {
public:
    // writer is not owned; filter empty for everything.
    MeetingLogFile(const wxString& path, SiteConnection* site, ReportWriter* writer, const wxString& filter);

    bool Read(XmlNode& root) override;

private:
    struct Entry;
    void ReadPerson(const XmlNode& child, bool attendee, Entry& entry);
    // poll: the poll's element, then its answers' events.
    void ReadPoll(const std::vector<XmlNode>& poll, Entry& entry);

    wxString filter_;
    ReportWriter* writer_;
    // The name of every attendee of the file so far by user id (the first
    // given, where an id comes twice).
    std::unordered_map<wxString, wxString> names_;
};
