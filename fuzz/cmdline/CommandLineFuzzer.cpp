// Parses arbitrary argument arrays the way the program does at start and when a
// second copy forwards its command line: joined, link form resolved, split again
// by the toolkit and applied to the command fields. The input's arguments are
// separated by NUL bytes; the first byte chooses UTF-8 or Latin-1 decoding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuietCommandLine.h"

namespace {

wxString Decode(const std::string& bytes, bool utf8)
{
    if (utf8) {
        wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
        if (!text.empty() || bytes.empty())
            return text;
    }
    return wxString::From8BitData(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzcmdline::StartQuietToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    wxArrayString args;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        args.push_back(Decode(input.substr(start, end - start), utf8));
        start = end + 1;
    }

    bool fromLink = false;
    const wxString joined = JoinArguments(args);
    const wxString text = ResolveUrlForm(joined, &fromLink);
    if (fromLink != joined.Contains("dravo://"))
        abort();

    wxCmdLineParser parser;
    fuzzcmdline::AddProgramEntries(parser);
    if (ParseCommandText(parser, text) != 0)
        return 0;

    CommandLineFields fields;
    fields.responseFile = "kept";
    ApplyCommandLine(parser, fromLink, fields);
    // A link never names the response file.
    if (fromLink && !fields.responseFile.empty())
        abort();
    if (parser.GetParamCount() > 0 && fields.command != "open")
        abort();
    (void)IsDravoAgent(text);
    return 0;
}
