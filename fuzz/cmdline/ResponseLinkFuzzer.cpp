// The response file a typed command line names, and the same words as a
// "dravo://" link, from arbitrary bytes (a path, NUL, the rest of the line):
// typed alone, a path without blanks, quotes or a leading "-" is taken as it
// stands ("%20" read as a blank); as a link, or with "dravo://" anywhere in
// the line, no response file is kept and the login stays as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QuietCommandLine.h"

namespace {

// Parses the text as the program parses a command line; false when refused.
bool Apply(const wxString& text, CommandLineFields& fields, bool& fromLink)
{
    const wxString resolved = ResolveUrlForm(text, &fromLink);
    wxCmdLineParser parser;
    fuzzcmdline::AddProgramEntries(parser);
    if (ParseCommandText(parser, resolved) != 0)
        return false;
    fields.responseFile = "kept";
    fields.loginName = "kept";
    ApplyCommandLine(parser, fromLink, fields);
    return true;
}

bool PlainWord(const wxString& word)
{
    if (word.empty() || word[0] == '-')
        return false;
    for (wxUniChar c : word)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '\\' || c < 0x20)
            return false;
    return !word.Contains("dravo://");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzcmdline::StartQuietToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const wxString path = wxString::FromUTF8(input.substr(0, split));
    const wxString rest = split == std::string::npos ? wxString() : wxString::FromUTF8(input.substr(split + 1));

    CommandLineFields fields;
    bool fromLink = false;
    const wxString typed = "--response " + path + (rest.empty() ? wxString() : " " + rest);
    if (Apply(typed, fields, fromLink)) {
        if (fromLink != typed.Contains("dravo://"))
            abort();
        if (fromLink && (!fields.responseFile.empty() || fields.loginName != "kept"))
            abort();
        wxString expected = path;
        expected.Replace("%20", " ");
        if (!fromLink && rest.empty() && PlainWord(path) && fields.responseFile != expected)
            abort();
    }

    wxString link = "dravo://--response&" + path + "&--login&" + rest;
    if (Apply(link, fields, fromLink) && (!fromLink || !fields.responseFile.empty() || fields.loginName != "kept"))
        abort();
    return 0;
}
