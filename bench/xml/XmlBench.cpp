// Parse time and memory of generated event lists (50 KB, 1 MB, 20 MB): ours
// (UTF-8 checked and parsed; names and values are widened when read) beside
// pugixml doing the same work (no entity or line-end decoding, text trimmed,
// white space in attribute values trimmed and collapsed) and libxml2, all on the same bytes.
//  - cold: one parse in a fresh process, as when the program opens a file;
//    the three parsers take turns, median of kColdRuns, with the peak memory
//    the parse added to the process;
//  - file: as cold, with the file's reading in the clock: ours reads it
//    straight into the document's buffer and checks it there, the others load
//    it their own way; "copy" is ours reading it into a vector first and
//    copying it into the buffer, as files were loaded before;
//  - warm: the median of kRounds rounds of parses (about 4 MB each) in one
//    process;
//  - read: as warm, then every name and value read as wide text: ours through
//    the node API, the others through pugixml's conversion to wide text.
// Warm and read run in kWarmRuns fresh processes, median of their medians,
// ours and pugixml taking turns round by round in one process, libxml2 in its
// own. No figure hangs on one process's layout or on the machine's spells.
// Every ratio is the ratio of the printed medians, as every benchmark states
// its ratios (see CurlAnchors.h); the rounds and runs are whole turns of their
// rotations, so each parser runs as often in each place.
// Run without arguments; "--cold PARSER FILE" is the child of one cold run
// ("--file PARSER FILE" of one with the file's reading in the clock),
// "--warm PARSERS READ FILE" that of one warm or read run (READ 0 or 1);
// "--write BYTES FILE" writes the event list of about BYTES bytes to FILE, for
// a profile of "--warm ours 0 FILE".
#include <malloc.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <pugixml.hpp>
#include <wx/string.h>

#include "xml/XmlDocument.h"

namespace {

constexpr int kRounds = 16;
constexpr int kColdRuns = 12;
// libxml2 is a reference column beside the goals (ours / pugixml): at 20 MB,
// where one of its fresh processes takes seconds, it runs in this many of the
// cold and file runs only (whole turns of the others), so that the benchmark
// ends within minutes on a loaded machine.
constexpr int kLargeLibxmlRuns = 4;
constexpr size_t kLargeBytes = 4u << 20;
constexpr int kWarmRuns = 3;
// The same work as ours: CDATA kept, no entity or line-end decoding, text
// trimmed, and attribute values trimmed with their runs of white space
// collapsed to one blank (the program's files are read so).
constexpr unsigned kPugiFlags = pugi::parse_cdata | pugi::parse_trim_pcdata | pugi::parse_wnorm_attribute;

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
        XmlSetString(&text.GetRecord()->value, body.wc_str(), &text.GetRecord()->valueForm);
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

std::string MakeEventList(size_t targetBytes)
{
    XmlDocument document;
    XmlNode list = document.GetRoot().AppendChild(XmlTypeElement);
    list.SetName(L"eventlist");
    Random random;
    long time = 1700000000;
    // About 400 bytes an event; a few more than needed, cut back below.
    size_t count = targetBytes / 300 + 1;
    for (size_t i = 0; i < count; ++i)
        AppendEvent(list, time += random.Next(30), random);
    std::wostringstream out;
    out << document.GetRoot();
    std::wstring text = out.str();
    // Whole events up to the target size, then the closing tag.
    std::string bytes(wxString(text).utf8_str());
    size_t cut = bytes.rfind("\t<event ", targetBytes);
    bytes.resize(cut);
    bytes += "</eventlist>\n";
    return bytes;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// kOursCopy, only for files: ours as files were loaded before they were read
// in place (read into a vector, then copied into the parse's buffer).
enum Parser { kOurs, kPugi, kLibxml, kParsers, kOursCopy = kParsers };
const char* const kParserNames[] = {"ours", "pugixml", "libxml2", "ours-copy"};

// Parses bytes once with parser; keep leaves the tree alive for the caller to
// free (warm rounds free it outside the clock). Returns false when refused.
struct Tree {
    XmlDocument* ours = nullptr;
    pugi::xml_document* pugi = nullptr;
    xmlDocPtr libxml = nullptr;
    Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree()
    {
        delete ours;
        delete pugi;
        if (libxml)
            xmlFreeDoc(libxml);
    }
};

bool Parse(Parser parser, const std::string& bytes, Tree& tree)
{
    switch (parser) {
    case kOurs:
        tree.ours = new XmlDocument;
        return XmlParseDocumentUtf8(bytes.data(), bytes.size(), *tree.ours);
    case kPugi:
        tree.pugi = new pugi::xml_document;
        return bool(tree.pugi->load_buffer(bytes.data(), bytes.size(), kPugiFlags, pugi::encoding_utf8));
    default:
        tree.libxml = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "events.xml", nullptr, XML_PARSE_NONET);
        return tree.libxml != nullptr;
    }
}

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads the file at path once with parser, its reading included: ours as the
// program loads its files, read straight into the document's buffer; the
// others through their own file loads.
bool ParseFile(Parser parser, const char* path, Tree& tree)
{
    switch (parser) {
    case kOurs:
    case kOursCopy: {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || fstat(fd, &status) != 0)
            return false;
        bool ok = false;
        if (parser == kOurs) {
            const auto fill = [fd](char* into, size_t bytes) {
                while (bytes > 0) {
                    const ssize_t got = read(fd, into, bytes);
                    if (got <= 0)
                        return false;
                    into += got;
                    bytes -= size_t(got);
                }
                return true;
            };
            tree.ours = new XmlDocument;
            ok = XmlReadDocumentUtf8(size_t(status.st_size), fill, *tree.ours) == XmlReadParsed;
        } else {
            // As the program's file reader did: pieces of 64 KB appended to a
            // vector of the file's size.
            std::vector<char> bytes;
            bytes.reserve(size_t(status.st_size) + 1);
            char chunk[65536];
            for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + got);
            tree.ours = new XmlDocument;
            ok = XmlParseDocumentUtf8(bytes.data(), bytes.size(), *tree.ours);
        }
        close(fd);
        return ok;
    }
    case kPugi:
        tree.pugi = new pugi::xml_document;
        return bool(tree.pugi->load_file(path, kPugiFlags, pugi::encoding_utf8));
    default:
        tree.libxml = xmlReadFile(path, nullptr, XML_PARSE_NONET);
        return tree.libxml != nullptr;
    }
}

// Reads every element name, attribute name and value and text of the tree as
// wide text; returns the number of characters, so that nothing is skipped.
size_t ReadOurs(const XmlNode& node)
{
    size_t characters = 0;
    for (unsigned i = 0; i < node.GetChildCount(); ++i) {
        const XmlNode child = node.GetChild(i);
        const wchar_t* name = child.Name();
        const wchar_t* value = child.Value();
        characters += (name ? wcslen(name) : 0) + (value ? wcslen(value) : 0);
        for (unsigned a = 0; a < child.GetAttributeCount(); ++a) {
            const XmlAttribute attribute(child.GetRecord()->attributes[a]);
            characters += wcslen(attribute.Name()) + wcslen(attribute.Value());
        }
        characters += ReadOurs(child);
    }
    return characters;
}

size_t ReadPugi(const pugi::xml_node& node)
{
    size_t characters = 0;
    for (const pugi::xml_node& child : node.children()) {
        characters += pugi::as_wide(child.name()).size() + pugi::as_wide(child.value()).size();
        for (const pugi::xml_attribute& attribute : child.attributes())
            characters += pugi::as_wide(attribute.name()).size() + pugi::as_wide(attribute.value()).size();
        characters += ReadPugi(child);
    }
    return characters;
}

size_t ReadLibxml(const xmlNode* node)
{
    auto wide = [](const xmlChar* text) {
        return text ? pugi::as_wide(reinterpret_cast<const char*>(text)).size() : 0;
    };
    size_t characters = 0;
    for (const xmlNode* child = node; child; child = child->next) {
        characters += wide(child->name) + wide(child->content);
        for (const xmlAttr* attribute = child->properties; attribute; attribute = attribute->next)
            characters += wide(attribute->name) + (attribute->children ? wide(attribute->children->content) : 0);
        characters += ReadLibxml(child->children);
    }
    return characters;
}

size_t Read(Parser parser, const Tree& tree)
{
    switch (parser) {
    case kOurs:
        return ReadOurs(tree.ours->GetRoot());
    case kPugi:
        return ReadPugi(*tree.pugi);
    default:
        return ReadLibxml(xmlDocGetRootElement(tree.libxml));
    }
}

// The elements and attributes of the tree (counted outside the clock): every
// parser must give the same document the same shape, so that no side's
// figure is for a document read short.
size_t ShapeOurs(const XmlNode& node)
{
    size_t count = 0;
    for (unsigned i = 0; i < node.GetChildCount(); ++i) {
        const XmlNode child = node.GetChild(i);
        if (child.GetType() == XmlTypeElement)
            count += 1 + child.GetAttributeCount() + ShapeOurs(child);
    }
    return count;
}

size_t ShapePugi(const pugi::xml_node& node)
{
    size_t count = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        ++count;
        for (auto attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute())
            ++count;
        count += ShapePugi(child);
    }
    return count;
}

size_t ShapeLibxml(const xmlNode* node)
{
    size_t count = 0;
    for (const xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        ++count;
        for (const xmlAttr* attribute = child->properties; attribute; attribute = attribute->next)
            ++count;
        count += ShapeLibxml(child->children);
    }
    return count;
}

size_t Shape(Parser parser, const Tree& tree)
{
    switch (parser) {
    case kOurs:
    case kOursCopy:
        return ShapeOurs(tree.ours->GetRoot());
    case kPugi:
        return ShapePugi(*tree.pugi);
    default:
        return ShapeLibxml(xmlDocGetRootElement(tree.libxml));
    }
}

// The mean time of one parse over a round of parses in a process that has
// parsed before; with read, of a parse and a Read of its tree. A round is about
// 4 MB of text: small files take many parses.
double Round(Parser parser, const std::string& bytes, bool read)
{
    const int repeat = std::max<int>(1, int((4u << 20) / bytes.size()));
    // Each parse frees the previous tree first, outside the clock.
    double total = 0;
    std::unique_ptr<Tree> previous;
    for (int i = 0; i < repeat; ++i) {
        previous.reset();
        auto tree = std::make_unique<Tree>();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = Parse(parser, bytes, *tree);
        const bool readAll = !ok || !read || Read(parser, *tree) > 0;
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok || !readAll) {
            std::fprintf(stderr, "%s %s the document\n", kParserNames[parser], ok ? "read nothing of" : "refused");
            std::exit(1);
        }
        previous = std::move(tree);
    }
    return total / repeat;
}

// The median round of each parser over kRounds, their rounds interleaved and
// the order turned round every round: the machine's slower and quicker spells
// fall on all of them alike.
std::vector<double> Warm(const std::vector<Parser>& parsers, const std::string& bytes, bool read)
{
    std::vector<std::vector<double>> rounds(parsers.size());
    for (int r = 0; r < kRounds; ++r)
        for (size_t k = 0; k < parsers.size(); ++k) {
            const size_t p = r % 2 ? parsers.size() - 1 - k : k;
            rounds[p].push_back(Round(parsers[p], bytes, read));
        }
    std::vector<double> medians;
    for (const std::vector<double>& times : rounds)
        medians.push_back(Median(times));
    return medians;
}

Parser ParserNamed(const char* name)
{
    for (int p = 0; p <= kOursCopy; ++p)
        if (std::strcmp(name, kParserNames[p]) == 0)
            return Parser(p);
    return kOurs;
}

// The child of one cold run: prints the parse time in ms and the peak memory
// the parse added, in KB; with file, of loading the file (read and parse).
int ColdChild(const char* parserName, const char* path, bool file)
{
    const std::string bytes = file ? std::string() : ReadFile(path);
    const Parser parser = ParserNamed(parserName);
    const long before = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    Tree tree;
    const bool ok = file ? ParseFile(parser, path, tree) : Parse(parser, bytes, tree);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKb() - before;
    std::printf("%d %.4f %ld %zu\n", ok ? 1 : 0, ms, peak, ok ? Shape(parser, tree) : 0);
    return 0;
}

// The child of one warm or read run of the parsers named in list (comma
// separated): prints "1", the median time of each in ms, then the shape of
// each one's tree (Shape, of one more parse). The heap keeps what
// is freed, as the block cache of ours keeps its blocks: pugixml and libxml2
// allocate through malloc, which would otherwise map large blocks afresh or
// hand the heap's top back to the kernel after every parse, and would take its
// turn worse after another parser's.
int WarmChild(const char* list, const char* read, const char* path)
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, -1);        // never trim
    std::vector<Parser> parsers;
    std::istringstream names(list);
    for (std::string name; std::getline(names, name, ',');)
        parsers.push_back(ParserNamed(name.c_str()));
    const std::string bytes = ReadFile(path);
    std::printf("1");
    for (double ms : Warm(parsers, bytes, std::strcmp(read, "1") == 0))
        std::printf(" %.6f", ms);
    for (const Parser parser : parsers) {
        Tree tree;
        std::printf(" %zu", Parse(parser, bytes, tree) ? Shape(parser, tree) : 0);
    }
    std::printf("\n");
    return 0;
}

// Runs this program again with the arguments after self and the path; the
// child prints "1" and count figures. Ends the benchmark when a child refuses
// the document (or prints "0").
std::vector<double> Child(const std::string& self, const std::string& arguments, const std::string& path,
                          size_t count)
{
    const std::string command = "'" + self + "' " + arguments + " '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    int ok = 0;
    std::vector<double> figures(count);
    bool read = child && std::fscanf(child, "%d", &ok) == 1 && ok;
    for (size_t i = 0; read && i < count; ++i)
        read = std::fscanf(child, "%lf", &figures[i]) == 1;
    if (child)
        pclose(child);
    if (!read) {
        std::fprintf(stderr, "%s: refused %s\n", arguments.c_str(), path.c_str());
        std::exit(1);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0)
        return ColdChild(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "--file") == 0)
        return ColdChild(argv[2], argv[3], true);
    if (argc == 5 && std::strcmp(argv[1], "--warm") == 0)
        return WarmChild(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        const std::string bytes = MakeEventList(std::strtoul(argv[2], nullptr, 10));
        std::ofstream out(argv[3], std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }

    char selfPath[4096] = {};
    if (readlink("/proc/self/exe", selfPath, sizeof selfPath - 1) <= 0)
        return 1;
    char folder[] = "/tmp/xmlbench.XXXXXX";
    if (!mkdtemp(folder))
        return 1;

    struct Size {
        const char* name;
        size_t bytes;
    };
    const Size sizes[] = {{"50 KB", 50u * 1024}, {"1 MB", 1024u * 1024}, {"20 MB", 20u * 1024 * 1024}};
    std::printf("ours: UTF-8 checked + parse; pugixml: same work; ratios ours / anchor (lower is better)\n");
    std::printf("cold: one parse per fresh process, median of %d, parsers in turn;\n"
                "warm: median of %d rounds in one process, ours and pugixml in turn, median of %d fresh processes\n"
                "(ratios: of the medians);\n"
                "file: cold, the file's reading included (ours read into the parse's buffer);\n"
                "copy: file, ours read into a vector and copied into the parse's buffer (as files were loaded before);\n"
                "read: warm, then every name and value read as wide text;\n"
                "libxml2 at 20 MB: cold and file in %d of the runs\n",
                kColdRuns, kRounds, kWarmRuns, kLargeLibxmlRuns);
    std::printf("%-6s %-5s %10s %10s %10s %8s %8s %11s %11s %11s\n", "size", "", "ours ms", "pugi ms", "libxml ms",
                "/pugi", "/libxml", "ours peak", "pugi peak", "libxml peak");
    bool met = true;
    for (const Size& size : sizes) {
        const std::string bytes = MakeEventList(size.bytes);
        const std::string path = std::string(folder) + "/events.xml";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

        std::vector<double> times[kParsers], peaks[kParsers], warms[kParsers], reads[kParsers];
        // Every child's tree must have the shape of the first one's.
        double shape = 0;
        const auto sameShape = [&](double childShape, const char* parserName) {
            if (shape == 0) shape = childShape;
            if (childShape > 0 && childShape == shape) return;
            std::fprintf(stderr, "%s read %.0f elements and attributes of the %s list, not %.0f\n", parserName,
                         childShape, size.name, shape);
            std::exit(1);
        };
        std::vector<double> fileTimes[kOursCopy + 1], filePeaks[kOursCopy + 1];
        // A long run shows how far it got.
        std::fprintf(stderr, "  %s: cold, file and warm runs\n", size.name);
        const auto skipped = [&](Parser parser, int run) {
            return parser == kLibxml && size.bytes > kLargeBytes && run >= kLargeLibxmlRuns;
        };
        for (int run = 0; run < kColdRuns; ++run)
            for (int k = 0; k < kParsers; ++k) {
                const Parser parser = Parser((k + run) % kParsers);
                if (skipped(parser, run))
                    continue;
                const std::vector<double> figure =
                    Child(selfPath, std::string("--cold ") + kParserNames[parser], path, 3);
                sameShape(figure[2], kParserNames[parser]);
                times[parser].push_back(figure[0]);
                peaks[parser].push_back(figure[1]);
            }
        for (int run = 0; run < kColdRuns; ++run)
            for (int k = 0; k <= kOursCopy; ++k) {
                const Parser parser = Parser((k + run) % (kOursCopy + 1));
                if (skipped(parser, run))
                    continue;
                const std::vector<double> figure =
                    Child(selfPath, std::string("--file ") + kParserNames[parser], path, 3);
                sameShape(figure[2], kParserNames[parser]);
                fileTimes[parser].push_back(figure[0]);
                filePeaks[parser].push_back(figure[1]);
            }
        // Ours and pugixml share their warm processes; libxml2, ten times
        // slower and far larger, has its own.
        for (int run = 0; run < kWarmRuns; ++run)
            for (int read = 0; read < 2; ++read) {
                const std::string mode = read ? " 1" : " 0";
                const std::vector<double> pair = Child(selfPath, "--warm ours,pugixml" + mode, path, 4);
                const std::vector<double> libxml = Child(selfPath, "--warm libxml2" + mode, path, 2);
                sameShape(pair[2], "ours");
                sameShape(pair[3], "pugixml");
                sameShape(libxml[1], "libxml2");
                std::vector<double>* figures = read ? reads : warms;
                figures[kOurs].push_back(pair[0]);
                figures[kPugi].push_back(pair[1]);
                figures[kLibxml].push_back(libxml[0]);
            }
        double cold[kParsers], peak[kParsers], warm[kParsers], read[kParsers];
        for (int p = 0; p < kParsers; ++p) {
            cold[p] = Median(times[p]);
            peak[p] = Median(peaks[p]);
            warm[p] = Median(warms[p]);
            read[p] = Median(reads[p]);
        }

        const double coldLimit = size.bytes < 1024u * 1024 ? 1.5 : 1.3;
        const double warmLimit = 1.2;
        const double warmRatio = warm[kOurs] / warm[kPugi], readRatio = read[kOurs] / read[kPugi];
        met = met && cold[kOurs] / cold[kPugi] <= coldLimit && warmRatio <= warmLimit;
        std::printf("%-6s %-5s %10.3f %10.3f %10.3f %8.2f %8.2f %9.0fKB %9.0fKB %9.0fKB\n", size.name, "cold", cold[kOurs],
                    cold[kPugi], cold[kLibxml], cold[kOurs] / cold[kPugi], cold[kOurs] / cold[kLibxml], peak[kOurs],
                    peak[kPugi], peak[kLibxml]);
        double file[kOursCopy + 1], filePeak[kOursCopy + 1];
        for (int p = 0; p <= kOursCopy; ++p) {
            file[p] = Median(fileTimes[p]);
            filePeak[p] = Median(filePeaks[p]);
        }
        std::printf("%-6s %-5s %10.3f %10.3f %10.3f %8.2f %8.2f %9.0fKB %9.0fKB %9.0fKB\n", "", "file", file[kOurs],
                    file[kPugi], file[kLibxml], file[kOurs] / file[kPugi], file[kOurs] / file[kLibxml], filePeak[kOurs],
                    filePeak[kPugi], filePeak[kLibxml]);
        std::printf("%-6s %-5s %10.3f %10s %10s %8.2f %8s %9.0fKB\n", "", "copy", file[kOursCopy], "", "",
                    file[kOursCopy] / file[kPugi], "", filePeak[kOursCopy]);
        std::printf("%-6s %-5s %10.3f %10.3f %10.3f %8.2f %8.2f\n", "", "warm", warm[kOurs], warm[kPugi], warm[kLibxml],
                    warmRatio, warm[kOurs] / warm[kLibxml]);
        std::printf("%-6s %-5s %10.3f %10.3f %10.3f %8.2f %8.2f\n", "", "read", read[kOurs], read[kPugi], read[kLibxml],
                    readRatio, read[kOurs] / read[kLibxml]);
        std::fflush(stdout);
        std::remove(path.c_str());
    }
    rmdir(folder);
    std::printf("goal (ours / pugixml warm <= 1.2; cold <= 1.3 at 1 MB and 20 MB, <= 1.5 at 50 KB): %s\n",
                met ? "met" : "not met");
    return 0;
}
