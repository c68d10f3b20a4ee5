/*
 * Turns the program's arguments into an immediate answer or into command fields. The arguments are
 * joined to one text, a link form is resolved, and ParseCommandText splits and parses the result.
 * AnswerWithoutWindow does all this on a parser of its own and either returns an exit status or
 * kStartProgram, while ApplyCommandLine reads a parser that has already parsed successfully.
 * AbsoluteFileArguments works on the raw argument list instead, so it has to recognise by itself
 * which words are option values.
 */
#include "app/CommandLine.h"

#include <wx/filename.h>
#include <wx/msgout.h>
#include <wx/wxcrt.h>

namespace {

const char kLinkPrefix[] = "dravo://";

// Commands in the order in which they are looked for when no file is named.
const char* const kCommandSwitches[] = {
    "open", "quit", "Quit", "start", "end", "End", "snapshot",
    "whiteboard", "screen", "presentation", "picture", "file", "poll",
};

// The toolkit's parser takes "--" followed by a character that no option name
// may hold (as in "--=") for a long option with an empty name and then reads
// past that empty name. Such an argument is refused wherever it stands: even
// after a lone "--" it may be parsed as an option, since that "--" can be the
// value of the option before it.
bool FindEmptyLongOption(const wxString& text, wxString* found)
{
    for (const wxString& arg : wxCmdLineParser::ConvertStringToArgs(text)) {
        if (arg.length() < 3 || !arg.StartsWith("--"))
            continue;
        // The length test above makes arg[2] valid. "--=x" yields '=' and is refused, "--end"
        // yields 'e' and passes, and a lone "--" never gets here.
        const wxUniChar c = arg[2];
        if (!wxIsalnum(c) && c != '_' && c != '?' && c != '-') {
            *found = arg;
            return true;
        }
    }
    return false;
}

// Only "%20" is decoded; other percent sequences stay as they are. It is applied to values after
// the parse, so an escaped blank does not split a word.
wxString Unescaped(wxString text)
{
    text.Replace("%20", " ");
    return text;
}

}  // namespace

wxString JoinArguments(const wxArrayString& args)
{
    wxString text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += args[i];
    }
    return text;
}

wxString ResolveUrlForm(const wxString& text, bool* fromLink)
{
    wxString resolved = text;
    const int at = resolved.Find(kLinkPrefix);
    if (fromLink)
        *fromLink = at != wxNOT_FOUND;
    if (at == wxNOT_FOUND)
        return resolved;
    resolved.erase(at, strlen(kLinkPrefix));
    resolved.Replace("&", " ");
    // The length test keeps a text that is just "/".
    if (resolved.length() > 1 && resolved.EndsWith("/"))
        resolved.RemoveLast();
    return resolved;
}

// Other code finds these entries by long name, so a renamed switch must also change in
// ApplyCommandLine or kCommandSwitches. An option that takes a value is also listed by hand in
// AbsoluteFileArguments, and in AnswerWithoutWindow for the help text. The file entry is optional
// and multiple: a command may come without a file, and a name with blanks arrives as several
// words.
void AddCommandLineEntries(wxCmdLineParser& parser)
{
    // Short names are case-sensitive: q/Q, e/E, p/P and l/L are different entries.
    static const wxCmdLineEntryDesc table[] = {
        {wxCMD_LINE_SWITCH, "n", "open", "open the application (nothing more if it is already open)", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_SWITCH, "q", "quit", "quit the application", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "Q", "Quit", "end a meeting and quit (no confirmation)", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "o", "show", "show the application", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "i", "hide", "hide the application", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "s", "start", "start a meeting", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "l", "login", "meeting login name", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_SWITCH, "e", "end", "end a meeting (need confirmation)", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "E", "End", "end a meeting (no confirmation)", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "t", "snapshot", "send a snapshot of the screen or sharing window", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "w", "whiteboard", "start whiteboard", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "c", "screen", "start screen sharing", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "p", "presentation", "start presentation", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "P", "picture", "start picture sharing", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "f", "file", "send file", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "L", "poll", "start polling", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "r", "response", "write OK or ERROR and a text into FILE when the command is done",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "d", "userid", "meeting attendee user id", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_SWITCH, nullptr, "version", "print the program's version and exit", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        wxCMD_LINE_DESC_END,
    };
    parser.SetDesc(table);
}

int ParseCommandText(wxCmdLineParser& parser, const wxString& text)
{
    parser.SetCmdLine(text);
    wxString bad;
    // This has to run before Parse, which must not see such an argument. The message goes to the
    // current wxMessageOutput, where AnswerWithoutWindow collects it like the parser's own, and 1
    // is neither success nor the help result.
    if (FindEmptyLongOption(text, &bad)) {
        if (wxMessageOutput* output = wxMessageOutput::Get())
            output->Printf("Unknown option '%s'\n", bad);
        return 1;
    }
    // With false the parser does not show the usage itself; the caller decides what to do with -1.
    return parser.Parse(false);
}

wxArrayString AbsoluteFileArguments(const wxArrayString& args, const wxString& folder)
{
    for (const wxString& arg : args)
        if (arg.Contains(kLinkPrefix))
            return args;
    wxString base = folder;
    base.Replace(" ", "%20");
    if (!base.EndsWith("/"))
        base += "/";
    auto absolute = [&base](const wxString& path) {
        // An empty path stays empty, so that it does not turn into the folder itself.
        return path.empty() || path.StartsWith("/") || path.Contains("://") ? path : base + path;
    };
    wxArrayString result;
    bool valueOfResponse = false, valueOfOther = false, afterDashes = false, inputSeen = false;
    for (const wxString& arg : args) {
        // This test comes first because the word after a value-taking option is its value whatever
        // it looks like, even "--" or a word starting with a dash.
        if (valueOfResponse || valueOfOther) {
            result.push_back(valueOfResponse ? absolute(arg) : arg);
            valueOfResponse = valueOfOther = false;
        } else if (afterDashes || !arg.StartsWith("-") || arg == "-") {
            // The input words are joined into one name: only the first one starts it.
            result.push_back(inputSeen ? arg : absolute(arg));
            inputSeen = true;
        } else if (arg == "--") {
            afterDashes = true;
            result.push_back(arg);
        } else if (arg.StartsWith("--response=")) {
            result.push_back("--response=" + absolute(arg.Mid(strlen("--response="))));
        } else {
            valueOfResponse = arg == "-r" || arg == "--response";
            // Only the bare forms take the next word as their value. "--login=x" carries its own,
            // so it is copied as it is and sets no flag.
            valueOfOther = arg == "-l" || arg == "--login" || arg == "-d" || arg == "--userid";
            result.push_back(arg);
        }
    }
    return result;
}

wxString CommandLineHelpHint(const wxString& programName)
{
    return wxString::Format("Try '%s --help' for the options.\n", programName);
}

int AnswerWithoutWindow(const wxArrayString& args, const wxString& programName, const wxString& version,
                        wxString& out, wxString& err)
{
    wxCmdLineParser parser;
    // The toolkit's own entries, as the application adds them.
    parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
    // Without this entry "--verbose" would be reported here as an unknown option.
    parser.AddSwitch("", "verbose", "generate verbose log messages");
    AddCommandLineEntries(parser);
    parser.SetLogo(programName + " " + version);

    // The parser reports its mistakes through the message output: collect them.
    class Collected : public wxMessageOutput {
    public:
        void Output(const wxString& text) override { collected += text; }
        wxString collected;
    };
    Collected messages;
    // The previous output must be put back before this function returns, since messages is a local
    // object and the toolkit would be left with a dangling pointer.
    wxMessageOutput* previous = wxMessageOutput::Set(&messages);
    const int result = ParseCommandText(parser, ResolveUrlForm(JoinArguments(args)));
    wxMessageOutput::Set(previous);

    if (result == -1) {
        // Without an application object the parser knows no program name.
        out = parser.GetUsageString();
        // With an empty program name the usage text has two blanks after "Usage:"; the name fills
        // that gap, and false limits the change to the first match.
        out.Replace("Usage:  ", "Usage: " + programName + " ", false);
        // Values are named as the manual page names them; the parser's
        // "<str>" is as wide as the widest name, so the columns stay.
        static const struct {
            const char* shortName;
            const char* longName;
            const char* value;
        } kValueNames[] = {{"l", "login", "NAME"}, {"r", "response", "FILE"}, {"d", "userid", "ID"}};
        for (const auto& named : kValueNames) {
            const wxString value = named.value;
            out.Replace(wxString::Format("[-%s <str>]", named.shortName),
                        wxString::Format("[-%s %s]", named.shortName, value));
            // The padding makes up the 5 characters of "<str>": NAME gets 1 blank and ID gets 3,
            // so "--userid=ID" plus 3 blanks is as long as "--userid=<str>".
            out.Replace(wxString::Format("--%s=<str>", named.longName),
                        wxString::Format("--%s=%s", named.longName, value) + wxString(' ', 5 - value.length()));
        }
        return 0;
    }
    if (result != 0) {
        err = messages.collected;
        if (!err.empty() && !err.EndsWith("\n"))
            err += "\n";
        err += CommandLineHelpHint(programName);
        return kCommandLineMistake;
    }
    if (parser.Found("version")) {
        out = programName + " " + version + "\n";
        return 0;
    }
    // This -1 is not the parser's -1 for help, which was answered above with status 0.
    return kStartProgram;
}

CommandLineEffect ApplyCommandLine(const wxCmdLineParser& parser, bool fromLink,
                                   CommandLineFields& fields)
{
    CommandLineEffect effect;
    wxString value;

    // Cleared on each call so that a response file named by an earlier command is not written
    // again. The login name and user id, in contrast, keep their earlier values when the new
    // command line does not give them.
    fields.responseFile.clear();
    if (!fromLink && parser.Found("response", &value))
        fields.responseFile = Unescaped(value);

    if (parser.Found("hide")) {
        fields.hidden = true;
        effect.hide = true;
    }
    // Tested after "hide", so with both switches fields.hidden ends false, although effect then
    // asks for both.
    if (parser.Found("show")) {
        fields.hidden = false;
        effect.show = true;
    }

    if (!fromLink && parser.Found("login", &value)) {
        // An empty login name sets the override back to -1, its default, instead of counting as a
        // given name.
        fields.loginModeOverride = value.empty() ? -1 : 0;
        fields.loginName = Unescaped(value);
    }
    if (parser.Found("userid", &value))
        fields.userIdOption = Unescaped(value);

    fields.command.clear();
    fields.commandArgument.clear();
    fields.fromLink = fromLink;
    if (parser.GetParamCount() > 0) {
        // Input files decide: the switches are then not looked at.
        wxArrayString files;
        for (size_t i = 0; i < parser.GetParamCount(); ++i)
            files.push_back(parser.GetParam(i));
        // The words are joined before "%20" is decoded: "my" and "deck.pptx" give "my deck.pptx",
        // and so does "my%20deck.pptx".
        fields.commandArgument = Unescaped(JoinArguments(files));
        fields.command = "open";
        return effect;
    }
    // The order of the table decides, not that of the command line: "--start --quit" gives "quit".
    // Without a match the command stays empty.
    for (const char* name : kCommandSwitches) {
        if (parser.Found(name)) {
            fields.command = name;
            break;
        }
    }
    return effect;
}

bool IsDravoAgent(const wxString& agent)
{
    return agent.Find("Dravo") != wxNOT_FOUND;
}
