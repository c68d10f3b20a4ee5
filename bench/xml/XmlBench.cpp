// Parse time of a generated 20 MB event list: ours (UTF-8 decoding included)
// beside pugixml and libxml2 on the same bytes, in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <libxml/parser.h>
#include <pugixml.hpp>
#include <wx/string.h>

#include "xml/XmlDocument.h"

namespace {

constexpr size_t kTargetBytes = 20u * 1024 * 1024;
constexpr int kRounds = 7;

class Random {
public:
    unsigned Next(unsigned n)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state_ >> 33) % n;
    }

private:
    unsigned long long state_ = 20240611;
};

const wchar_t* const kNames[] = {L"Alice Example", L"J\u00FCrgen M\u00FCller", L"Bob O'Neil", L"\u5C71\u7530 \u592A\u90CE",
                                 L"Chlo\u00E9 Durand"};
const wchar_t* const kWords[] = {L"agenda", L"budget", L"Q3 &amp; Q4", L"&lt;draft&gt;", L"r\u00E9sum\u00E9", L"next steps",
                                 L"action items", L"\u20AC 1200"};

// One stored event in the form the meeting's event list keeps it.
void AppendEvent(XmlNode list, long time, Random& random)
{
    static const wchar_t* const types[] = {L"SendSlide", L"SendMessage", L"DrawShape", L"AddAttendee", L"SetView",
                                           L"AllowDrawing"};
    const wchar_t* type = types[random.Next(6)];
    XmlNode event = list.AppendChild(XmlTypeElement);
    event.SetName(L"event");
    event.GetOrAddAttribute(L"time").SetLong(time);
    event.GetOrAddAttribute(L"type").SetValue(type);
    event.GetOrAddAttribute(L"id").SetLong(random.Next(65535));
    event.GetOrAddAttribute(L"useragent").SetValue(L"Dravo 2.0.31.0 (Linux)");
    event.GetOrAddAttribute(L"from").SetLong(100000 + random.Next(900000));
    event.GetOrAddAttribute(L"fromname").SetValue(kNames[random.Next(5)]);
    wxString label = wxString(kWords[random.Next(8)]) + L" " + wxString(kWords[random.Next(8)]);
    event.GetOrAddAttribute(L"showLabel").SetValue(random.Next(2) ? L"true" : L"false");
    event.GetOrAddAttribute(L"label").SetValue(label);
    if (wcscmp(type, L"SendSlide") == 0) {
        XmlNode slide = event.AppendChild(XmlTypeElement);
        slide.SetName(L"slide");
        unsigned n = random.Next(40) + 1;
        slide.GetOrAddAttribute(L"slideurl").SetValue(wxString::Format(L"nslides/18c3f2a/Slide%u.jpg", n));
        slide.GetOrAddAttribute(L"presentationid").SetValue(L"18c3f2a");
        slide.GetOrAddAttribute(L"count").SetLong(n);
        slide.GetOrAddAttribute(L"title").SetValue(label);
    } else if (wcscmp(type, L"SendMessage") == 0) {
        XmlNode message = event.AppendChild(XmlTypeElement);
        message.SetName(L"message");
        XmlNode text = message.AppendChild(XmlTypeText);
        wxString body;
        for (unsigned i = random.Next(12) + 3; i > 0; --i)
            body += wxString(kWords[random.Next(8)]) + L" ";
        body += L"\\nthanks";
        XmlSetString(&text.GetRecord()->value, body.wc_str(), &text.GetRecord()->valueInPlace);
    } else if (wcscmp(type, L"DrawShape") == 0) {
        XmlNode lines = event.AppendChild(XmlTypeElement);
        lines.SetName(L"lines");
        lines.GetOrAddAttribute(L"color").SetValue(L"0xFF0000");
        lines.GetOrAddAttribute(L"thickness").SetLong(2);
        for (unsigned i = random.Next(6) + 2; i > 0; --i) {
            XmlNode point = lines.AppendChild(XmlTypeElement);
            point.SetName(L"point");
            point.GetOrAddAttribute(L"x").SetLong(random.Next(800));
            point.GetOrAddAttribute(L"y").SetLong(random.Next(600));
        }
    } else if (wcscmp(type, L"AddAttendee") == 0) {
        XmlNode card = event.AppendChild(XmlTypeElement);
        card.SetName(L"attendeeinfo");
        card.GetOrAddAttribute(L"email").SetValue(L"someone@example.org");
        card.GetOrAddAttribute(L"fullname").SetValue(kNames[random.Next(5)]);
        card.GetOrAddAttribute(L"title").SetValue(L"Engineer");
        card.GetOrAddAttribute(L"company").SetValue(L"Example &amp; Co");
        card.GetOrAddAttribute(L"phone").SetValue(L"+49 30 1234567");
    } else if (wcscmp(type, L"SetView") == 0) {
        XmlNode view = event.AppendChild(XmlTypeElement);
        view.SetName(L"setView");
        view.GetOrAddAttribute(L"zoom").SetDouble(1.25);
        view.GetOrAddAttribute(L"x").SetLong(random.Next(800));
        view.GetOrAddAttribute(L"y").SetLong(random.Next(600));
    }
}

std::string MakeEventList()
{
    XmlDocument document;
    XmlNode list = document.GetRoot().AppendChild(XmlTypeElement);
    list.SetName(L"eventlist");
    Random random;
    long time = 1700000000;
    // About 400 bytes an event; a few more than needed, cut back below.
    size_t count = kTargetBytes / 300;
    for (size_t i = 0; i < count; ++i)
        AppendEvent(list, time += random.Next(30), random);
    std::wostringstream out;
    out << document.GetRoot();
    std::wstring text = out.str();
    // Whole events up to the target size, then the closing tag.
    std::string bytes(wxString(text).utf8_str());
    size_t cut = bytes.rfind("\t<event ", kTargetBytes);
    bytes.resize(cut);
    bytes += "</eventlist>\n";
    return bytes;
}

// The best of several rounds; each round frees the previous round's tree before
// its clock starts, so only the parse is timed.
template <typename Tree, typename Parse, typename Free>
double BestMs(Parse parse, Free release, bool* ok)
{
    double best = 1e30;
    Tree previous{};
    for (int i = 0; i < kRounds; ++i) {
        release(previous);
        auto start = std::chrono::steady_clock::now();
        Tree tree = parse();
        auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
        *ok = *ok && tree != nullptr;
        previous = tree;
    }
    release(previous);
    return best;
}

}  // namespace

int main()
{
    std::string bytes = MakeEventList();
    std::printf("document: %zu bytes of event list\n", bytes.size());

    bool ours = true;
    double oursMs = BestMs<XmlDocument*>(
        [&] {
            auto* document = new XmlDocument;
            if (XmlParseDocumentUtf8(bytes.data(), bytes.size(), *document))
                return document;
            delete document;
            return static_cast<XmlDocument*>(nullptr);
        },
        [](XmlDocument* document) { delete document; }, &ours);

    bool pugiOk = true;
    double pugiMs = BestMs<pugi::xml_document*>(
        [&] {
            auto* document = new pugi::xml_document;
            if (document->load_buffer(bytes.data(), bytes.size()))
                return document;
            delete document;
            return static_cast<pugi::xml_document*>(nullptr);
        },
        [](pugi::xml_document* document) { delete document; }, &pugiOk);

    bool libxmlOk = true;
    double libxmlMs = BestMs<xmlDocPtr>(
        [&] { return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "events.xml", nullptr, XML_PARSE_NONET); },
        [](xmlDocPtr document) {
            if (document)
                xmlFreeDoc(document);
        },
        &libxmlOk);

    if (!ours || !pugiOk || !libxmlOk) {
        std::printf("a parser refused the document (ours %d, pugixml %d, libxml2 %d)\n", ours, pugiOk, libxmlOk);
        return 1;
    }
    std::printf("ours (UTF-8 to wide + parse): %8.2f ms\n", oursMs);
    std::printf("pugixml:                      %8.2f ms\n", pugiMs);
    std::printf("libxml2:                      %8.2f ms\n", libxmlMs);
    std::printf("ratio ours / pugixml: %.2f (goal at most 1.5)\n", oursMs / pugiMs);
    std::printf("ratio ours / libxml2: %.2f (goal below 1)\n", oursMs / libxmlMs);
    return 0;
}
