/*
 * Builds the report as an XML tree in memory and writes it in one go at the end. WriteHeader
 * creates the document and its root element, AddLogEntry opens a log under the root, and the event
 * methods append to that log through Events. WriteFooter turns the tree into text and drops it.
 * Entries and events that come before the header or after the footer are ignored.
 */
#include "meeting/XmlReportWriter.h"

#include "meeting/MeetingEventXml.h"
#include "net/XmlFile.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <ctime>

using eventxml::AppendElement;
using eventxml::PutText;

namespace {

void PutLong(XmlNode& element, const wchar_t* name, long long value)
{
    element.AppendAttribute(name, wxString::Format("%lld", value).wc_str());
}

}  // namespace

void XmlReportWriter::WriteHeader()
{
    document_ = std::make_unique<XmlDocument>();
    XmlNode top = document_->GetRoot();
    XmlAddDeclaration(*document_, top);
    root_ = AppendElement(top, L"accessLogs");
    PutText(root_, L"title", title_);
    PutLong(root_, L"time", static_cast<long long>(time(nullptr)));
}

void XmlReportWriter::AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString&)
{
    if (!document_) return;
    log_ = AppendElement(root_, L"log");
    PutText(log_, L"title", title);
    PutText(log_, L"type", type);
    PutLong(log_, L"time", time);
    // Makes the next event open an events element in this log instead of reusing the previous
    // log's.
    hasEvents_ = false;
}

// Creates the element on first use, so a log without events gets none. AddLogEntry must have set
// log_ before.
XmlNode& XmlReportWriter::Events()
{
    if (!hasEvents_) {
        events_ = AppendElement(log_, L"events");
        hasEvents_ = true;
    }
    return events_;
}

void XmlReportWriter::AddMeetingEvent(const wxString&, int64_t start, int64_t end, const XmlNode& element)
{
    if (!document_) return;
    XmlNode event = AppendElement(Events(), L"event");
    event.AppendAttribute(L"type", L"attendee");
    PutLong(event, L"startTime", start);
    if (end > 0) PutLong(event, L"endTime", end);
    // Without a source element the event keeps just its type and times.
    if (element.IsEmpty()) return;
    XmlNode copy = AppendElement(event, element.GetName().wc_str());
    for (auto it = element.AttributesBegin(); it != element.AttributesEnd(); ++it)
        PutText(copy, it->GetName().wc_str(), XmlUnescape(it->GetValue(), false));
}

void XmlReportWriter::AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                                     const wxArrayString& names, const std::vector<int>& choices)
{
    if (!document_) return;
    XmlNode event = AppendElement(Events(), L"event");
    event.AppendAttribute(L"type", L"poll");
    PutText(event, L"question", question);
    PutLong(event, L"correct", correct);
    for (size_t i = 0; i < answers.size(); ++i)
        PutText(event, wxString::Format("choice%zu", i).wc_str(), answers[i]);
    // Stops at the shorter list. Choices go out unfiltered, unlike in the text report; a choice of
    // 2 refers to the text named choice2.
    for (size_t i = 0; i < names.size() && i < choices.size(); ++i) {
        XmlNode response = AppendElement(event, L"response");
        PutText(response, L"name", names[i]);
        PutLong(response, L"choice", choices[i]);
    }
}

void XmlReportWriter::WriteFooter()
{
    if (!document_) return;
    wxString text;
    XmlToString(document_->GetRoot(), text);
    WriteText(text);
    // Makes later calls return early until WriteHeader starts a new document.
    document_.reset();
}
