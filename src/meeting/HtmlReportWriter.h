// The HTML activity report: an entry table per log entry, attendee tables and
// poll blocks with answer bars. Every text from a log is escaped: the page
// opens in the user's browser.
#pragma once

#include "meeting/TextReportWriter.h"

class HtmlReportWriter : public TextReportWriter {
public:
    wxString GetExtension() const override { return "html"; }
    void WriteHeader() override;
    void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString& by) override;
    void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element) override;
    void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                        const wxArrayString& names, const std::vector<int>& choices) override;
    void CloseSection() override;
    void WriteFooter() override;

    // The address of the transparent one-pixel picture the bars stretch.
    static wxString BarPictureUrl();

private:
    bool table_ = false;
};
