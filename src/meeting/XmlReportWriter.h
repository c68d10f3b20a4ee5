// The XML activity report ("accessLogs"): built as one document while the
// logs are read and written when the report ends.
#pragma once

#include "meeting/ReportWriter.h"
#include "xml/XmlDocument.h"

#include <memory>

class XmlReportWriter : public ReportWriter {
public:
    wxString GetExtension() const override { return "xml"; }
    void WriteHeader() override;
    void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString& by) override;
    void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element) override;
    void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                        const wxArrayString& names, const std::vector<int>& choices) override;
    void WriteFooter() override;

private:
    XmlNode& Events();

    std::unique_ptr<XmlDocument> document_;
    XmlNode root_;
    XmlNode log_;
    XmlNode events_;
    bool hasEvents_ = false;
};
