// A meeting log of the room's "nlogs" folder, read into a report writer: the
// entries, attendees and polls that match the report's filter. Nothing is
// written back. Lives for one ReportWriter::AddLog; GUI thread only.
#pragma once

#include "net/XmlFile.h"

#include <wx/arrstr.h>

class ReportWriter;

class MeetingLogFile : public XmlFile {
public:
    // writer is not owned; filter empty for everything.
    MeetingLogFile(const wxString& path, SiteConnection* site, ReportWriter* writer, const wxString& filter);

    bool Read(XmlNode& root) override;

private:
    struct Entry;
    void ReadPerson(const XmlNode& child, bool attendee, Entry& entry);
    void ReadPoll(const XmlNode& poll, Entry& entry);

    wxString filter_;
    ReportWriter* writer_;
    // Every attendee of the file so far, in document order.
    wxArrayString userIds_;
    wxArrayString names_;
};
