// The plain-text activity report; the HTML report builds on it. Each log's
// part is kept in a buffer and written when the log has been read.
#pragma once

#include "meeting/ReportWriter.h"

class TextReportWriter : public ReportWriter {
public:
    wxString GetExtension() const override { return "txt"; }
    void WriteHeader() override;
    void Reset(const wxString& label) override;
    void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString& by) override;
    void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element) override;
    void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                        const wxArrayString& names, const std::vector<int>& choices) override;
    void Flush() override;

protected:
    wxString buffer_;
    bool entry_ = false;
};

// Shared by the report writers.
namespace reporttext {

// Most answers a poll counts respondents for.
constexpr int kMaxChoices = 5;
// Answer i as a letter and a mark: "*" for the correct answer, a blank otherwise.
wxString AnswerLabel(int index, int correct);
// Seconds since 1970 in the local time zone, in the strftime format given.
wxString FormatTime(int64_t seconds, const char* format);
// The current date and time with the zone offset.
wxString GenerationDate();
// Respondents per answer (choices outside 0..kMaxChoices-1 count for none);
// total is the number counted, at least 1.
std::vector<int> CountChoices(const std::vector<int>& choices, size_t answerCount, int& total);

}  // namespace reporttext
