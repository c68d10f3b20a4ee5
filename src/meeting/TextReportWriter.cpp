/*
 * Turns log entries, meeting times and polls into tab-indented lines of text. The header goes
 * straight to WriteText, while everything else gathers in buffer_. Reset clears entry_ for a log,
 * AddLogEntry sets it, and Flush writes and empties the buffer only when it is set. The poll part
 * takes its labels and counts from the reporttext helpers.
 */
#include "meeting/TextReportWriter.h"

#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <wx/datetime.h>

namespace reporttext {

wxString AnswerLabel(int index, int correct)
{
    return wxString::Format("%c%c", wxChar('A' + index), index == correct ? '*' : ' ');
}

wxString FormatTime(int64_t seconds, const char* format)
{
    if (!IsCalendarTime(seconds)) return wxString();
    // The toolkit takes the second before 1970 for "no date".
    const wxDateTime date(static_cast<time_t>(seconds));
    return date.IsValid() ? date.Format(format) : wxString();
}

wxString GenerationDate() { return wxDateTime::Now().Format("%c %z"); }

// A choice from 0 to 4 that has no answer of its own raises total but no count: choices {0, 2, 2,
// 4, -1} with three answers give counts {1, 0, 2} and total 4.
std::vector<int> CountChoices(const std::vector<int>& choices, size_t answerCount, int& total)
{
    std::vector<int> counts(answerCount, 0);
    total = 0;
    for (int c : choices) {
        if (c < 0 || c >= kMaxChoices) continue;
        if (size_t(c) < counts.size()) ++counts[c];
        ++total;
    }
    // AddPollResults divides by total, so a poll nobody answered must not leave it at 0.
    if (total == 0) total = 1;
    return counts;
}

}  // namespace reporttext

using namespace reporttext;

void TextReportWriter::WriteHeader() { WriteText(wxString::Format("%s\r\ngenerated on %s\r\n", title_, GenerationDate())); }

void TextReportWriter::Reset(const wxString&) { entry_ = false; }

void TextReportWriter::AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString&)
{
    buffer_ += wxString::Format("%s\t[%s]\t'%s'\r\n", FormatTime(time, "%c"), type, title);
    entry_ = true;
}

void TextReportWriter::AddMeetingEvent(const wxString&, int64_t start, int64_t end, const XmlNode& element)
{
    buffer_ += "\t" + FormatTime(start, "%H:%M");
    if (end > 0) buffer_ += " to " + FormatTime(end, "%H:%M");
    for (auto it = element.AttributesBegin(); it != element.AttributesEnd(); ++it)
        buffer_ += " '" + XmlUnescape(it->GetValue(), false) + "'";
    buffer_ += "\r\n";
}

void TextReportWriter::AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                                      const wxArrayString& names, const std::vector<int>& choices)
{
    buffer_ += "\tQuestion:" + question + "\r\n";
    wxString grid = "\t\t";
    for (size_t i = 0; i < answers.size(); ++i) {
        buffer_ += "\t\t" + AnswerLabel(int(i), correct) + ": " + answers[i] + "\r\n";
        grid += AnswerLabel(int(i), correct) + " ";
    }
    buffer_ += grid + "\r\n";
    for (size_t i = 0; i < names.size() && i < choices.size(); ++i) {
        const int c = choices[i];
        if (c < 0 || c >= kMaxChoices) continue;
        // A label's two characters and a blank make three columns per answer, which puts the X
        // under its letter. The names line up whatever the choice: c = 2 gives 6 blanks, the X and
        // 9 blanks, 16 columns in all.
        buffer_ += "\t\t" + wxString(' ', 3 * c) + "X" + wxString(' ', 3 * (kMaxChoices - c)) + names[i] + "\r\n";
    }
    int total = 0;
    const std::vector<int> counts = CountChoices(choices, answers.size(), total);
    for (size_t i = 0; i < answers.size(); ++i) {
        const int n = counts[i];
        // Tenths, rounded down: 2 of 3 gives t = 6, so six stars, four dashes and 66%.
        const int t = n * 10 / total;
        const wxString bar = wxString('*', std::min(t, 10)) + wxString('-', t >= 10 ? 0 : 10 - t);
        buffer_ += "\t\t" + AnswerLabel(int(i), correct) + ": " + bar + " " +
                   wxString::Format("%3d%% (%d/%d)", n * 100 / total, n, total) + "\r\n";
    }
}

void TextReportWriter::Flush()
{
    if (!entry_) return;
    WriteText(buffer_);
    buffer_.clear();
}
