#include "meeting/MeetingLogFile.h"

#include "meeting/ReportWriter.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// An attribute's value as the file holds it, and whether it is there.
bool RawValue(const XmlNode& element, const wchar_t* name, wxString& out)
{
    XmlAttributeRecord* record = element.FindAttribute(name);
    if (!record) return false;
    out = XmlAttribute(record).GetValue();
    return true;
}

wxString Raw(const XmlNode& element, const wchar_t* name)
{
    wxString value;
    RawValue(element, name, value);
    return value;
}

// Texts are stored escaped; the report shows them as they were typed.
wxString Plain(const XmlNode& element, const wchar_t* name) { return XmlUnescape(Raw(element, name), false); }

long long Number(const wxString& text) { return wcstoll(text.wc_str(), nullptr, 10); }

// The first child that is an element; the empty node when there is none.
XmlNode FirstElement(const XmlNode& node)
{
    for (unsigned i = 0; i < node.GetChildCount(); ++i) {
        const XmlNode child = node.GetChild(i);
        if (child.GetType() == XmlTypeElement) return child;
    }
    return XmlNode();
}

// Reads of a site's log before it is left out of a report: the log of a
// running meeting is written in place by its posts, and a read that meets a
// change half done gets a text that is not well-formed (see nmeetlog.php).
constexpr int kLogReads = 6;

}  // namespace

struct MeetingLogFile::Entry {
    int64_t time = 0;
    wxString type;
    wxString by;
    wxString title;
    bool written = false;
};

MeetingLogFile::MeetingLogFile(const wxString& path, SiteConnection* site, ReportWriter* writer,
                               const wxString& filter)
    : XmlFile(path, site, false), filter_(filter), writer_(writer)
{
    SetReads(kLogReads);
}

// A log written whole holds each run's attendances, then its polls with their
// answers. The scripts keep a running meeting's log in pieces (see the site's
// nmeetlog.php): attendances, polls and answers follow one another as they
// came, an attendance carries its number ("order") and an answer may stand
// after its poll as an event of its own. Both read alike: the attendances
// first, in the order of their numbers, then each poll with its answers, a
// lone answer going to the latest poll before it that asked its question.
// A log is fetched without the site's lock, so one fetch may span two posts:
// it may then hold an attendance twice (its old piece, read before a post
// blanked it, and the new one that post appended), or a sender's lone answer
// to one poll twice. The later piece is the newer one: it stands in the place
// of the first, and each attendance and answer is read once.
bool MeetingLogFile::Read(XmlNode& root)
{
    const XmlNode logs = root.FindElement(L"logs");
    for (unsigned i = 0; i < logs.GetChildCount(); ++i) {
        const XmlNode node = logs.GetChild(i);
        if (node.GetType() != XmlTypeElement) continue;
        Entry entry;
        entry.time = Number(Raw(node, L"time"));
        entry.by = Plain(node, L"by");
        entry.type = Plain(node, L"type");
        std::vector<std::pair<long long, XmlNode>> people;
        bool numbered = true;
        std::vector<std::vector<XmlNode>> polls;
        // Per poll, where each sender's lone answer stands in it.
        std::vector<std::unordered_map<wxString, size_t>> loneAnswers;
        for (unsigned k = 0; k < node.GetChildCount(); ++k) {
            const XmlNode child = node.GetChild(k);
            if (child.GetType() != XmlTypeElement) continue;
            const wxString name = child.GetName();
            if (name == "meeting") {
                entry.title = Plain(child, L"title");
                if (ContainsNoCase(entry.title, filter_)) {
                    writer_->AddLogEntry(entry.title, entry.time, entry.type, entry.by);
                    entry.written = true;
                }
            } else if (name == "attendee" || name == "replayerinfo") {
                wxString order;
                numbered = numbered && RawValue(child, L"order", order);
                people.push_back({Number(order), child});
            } else if (name == "poll") {
                polls.push_back({child});
                loneAnswers.emplace_back();
                for (unsigned a = 0; a < child.GetChildCount(); ++a)
                    if (child.GetChild(a).GetType() == XmlTypeElement) polls.back().push_back(child.GetChild(a));
                if (polls.back().size() > 1) polls.back().erase(polls.back().begin() + 1);  // the question's event
            } else if (name == "event" && Raw(child, L"type") == "SendAnswer") {
                const wxString question = Raw(FirstElement(child), L"questionid");
                for (size_t p = polls.size(); p-- > 0;) {
                    std::vector<XmlNode>& poll = polls[p];
                    if (Raw(FirstElement(FirstElement(poll.front())), L"id") != question) continue;
                    wxString from;
                    const auto known = RawValue(child, L"from", from) ? loneAnswers[p].find(from) : loneAnswers[p].end();
                    if (known != loneAnswers[p].end()) {
                        poll[known->second] = child;
                    } else {
                        if (!from.empty()) loneAnswers[p].emplace(from, poll.size());
                        poll.push_back(child);
                    }
                    break;
                }
            }
        }
        if (numbered) {
            std::stable_sort(people.begin(), people.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            // Of one number's pieces the last in the file, the newer one, is read.
            const auto first = std::unique(people.rbegin(), people.rend(),
                                           [](const auto& a, const auto& b) { return a.first == b.first; });
            people.erase(people.begin(), first.base());
        }
        for (const auto& person : people) ReadPerson(person.second, person.second.GetName() == "attendee", entry);
        for (const auto& poll : polls) ReadPoll(poll, entry);
        if (entry.written) writer_->CloseSection();
    }
    return true;
}

void MeetingLogFile::ReadPerson(const XmlNode& child, bool attendee, Entry& entry)
{
    int64_t start = entry.time;
    int64_t end = 0;
    wxString userId;
    XmlNode description = child;
    if (attendee) {
        userId = Raw(child, L"userid");
        wxString value;
        if (RawValue(child, L"startTime", value)) start = Number(value);
        if (RawValue(child, L"endTime", value)) end = Number(value);
        description = child.FindElement(L"attendeeinfo");
    }
    wxString search, name;
    if (!description.IsEmpty()) {
        for (auto it = description.AttributesBegin(); it != description.AttributesEnd(); ++it)
            search += XmlUnescape(it->GetValue(), false) + "\n";
        name = Plain(description, L"fullname");
        names_.emplace(userId, name);
    }
    if (ContainsNoCase(search, filter_)) {
        if (!entry.written) {
            writer_->AddLogEntry(entry.title, entry.time, entry.type, entry.by);
            entry.written = true;
        }
        writer_->AddMeetingEvent(name, start, end, description);
    } else if (entry.written) {
        writer_->AddMeetingEvent(name, start, end, description);
    }
}

void MeetingLogFile::ReadPoll(const std::vector<XmlNode>& poll, Entry& entry)
{
    const XmlNode questionEvent = FirstElement(poll.front());
    const XmlNode question = FirstElement(questionEvent);
    const wxString text = Plain(question, L"text");
    const bool questionMatches = ContainsNoCase(text, filter_);
    wxString correctText;
    const int correct = RawValue(question, L"correct", correctText) ? int(Number(correctText)) : -1;
    wxArrayString answers;
    int answersMatching = 0;
    for (unsigned i = 0; i < question.GetChildCount(); ++i) {
        const XmlNode choice = question.GetChild(i);
        if (choice.GetType() != XmlTypeElement) continue;
        answers.Add(Plain(choice, L"text"));
        if (ContainsNoCase(answers.Last(), filter_)) ++answersMatching;
    }
    wxArrayString names;
    std::vector<int> choices;
    for (size_t i = 1; i < poll.size(); ++i) {
        const XmlNode& answer = poll[i];
        const auto known = names_.find(Raw(answer, L"from"));
        const wxString name = known == names_.end() ? wxString() : known->second;
        const int choice = int(Number(Raw(FirstElement(answer), L"choice")));
        if (ContainsNoCase(name, filter_) || questionMatches || answersMatching > 0 || entry.written) {
            names.Add(name);
            choices.push_back(choice);
        }
    }
    if (!entry.written) {
        if (!questionMatches && answersMatching == 0 && names.empty()) return;
        writer_->AddLogEntry(entry.title, entry.time, entry.type, entry.by);
        entry.written = true;
    }
    writer_->AddPollResults(text, answers, correct, names, choices);
}
