// The command line and its link form, parsed in-process with the program's
// table: what reaches the command fields for each kind of start.
#include "app/CommandLine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/msgout.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Keeps what the parser says about a bad command line.
class CapturedOutput : public wxMessageOutput {
public:
    void Output(const wxString& text) override { captured += text; }
    wxString captured;
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = wxMessageOutput::Set(&output_); }
    void TearDown() override { wxMessageOutput::Set(previous_); }

    // The toolkit's own entries come first, as in the program.
    static void AddAllEntries(wxCmdLineParser& parser)
    {
        parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
        parser.AddSwitch("", "verbose", "generate verbose log messages");
        AddCommandLineEntries(parser);
    }

    // Parses the arguments as the program does: joined, link form resolved.
    int Parse(const std::vector<std::string>& args, CommandLineFields& fields,
              CommandLineEffect* effect = nullptr)
    {
        wxArrayString list;
        for (const auto& a : args)
            list.push_back(wxString::FromUTF8(a.c_str()));
        bool fromLink = false;
        const wxString text = ResolveUrlForm(JoinArguments(list), &fromLink);
        wxCmdLineParser parser;
        AddAllEntries(parser);
        const int result = ParseCommandText(parser, text);
        if (result == 0) {
            CommandLineEffect e = ApplyCommandLine(parser, fromLink, fields);
            if (effect)
                *effect = e;
        }
        return result;
    }

    CapturedOutput output_;
    wxMessageOutput* previous_ = nullptr;
};

std::string S(const wxString& text) { return text.utf8_string(); }

TEST_F(CommandLineTest, ArgumentsBecomeCommandFields)
{
    struct Case {
        std::vector<std::string> args;
        std::string command, argument, response, login;
        int loginOverride;
        std::string userId;
        bool hidden;
    };
    const Case cases[] = {
        {{}, "", "", "", "", -1, "", false},
        // An unquoted path with a blank: the pieces are files, joined again;
        // files decide the command, the start switch is not acted on.
        {{"-s", "/home/ann/My", "Meetings/room.nrm"}, "open", "/home/ann/My Meetings/room.nrm", "", "", -1, "", false},
        {{"\"/home/ann/My Meetings/room.nrm\""}, "open", "/home/ann/My Meetings/room.nrm", "", "", -1, "", false},
        {{"/home/ann/My%20Meetings/room.nrm"}, "open", "/home/ann/My Meetings/room.nrm", "", "", -1, "", false},
        {{"/home/ann/Müller/Sitzung.xml"}, "open", "/home/ann/Müller/Sitzung.xml", "", "", -1, "", false},
        {{"--login", "Ann%20Lee", "--start"}, "start", "", "", "Ann Lee", 0, "", false},
        {{"-l", "\"\"", "-s"}, "start", "", "", "", -1, "", false},
        {{"-d", "u%2042", "-w"}, "whiteboard", "", "", "", -1, "u 42", false},
        {{"--response", "/tmp/out%20file.txt", "--end"}, "end", "", "/tmp/out file.txt", "", -1, "", false},
        // An option value with a blank is cut there; the rest is a file.
        {{"-r", "/tmp/My", "Files/out.txt"}, "open", "Files/out.txt", "/tmp/My", "", -1, "", false},
        {{"--hide"}, "", "", "", "", -1, "", true},
        {{"--hide", "--show"}, "", "", "", "", -1, "", false},
        {{"--verbose"}, "", "", "", "", -1, "", false},
        // Short names are case-sensitive pairs.
        {{"-q"}, "quit", "", "", "", -1, "", false},
        {{"-Q"}, "Quit", "", "", "", -1, "", false},
        {{"-e"}, "end", "", "", "", -1, "", false},
        {{"-E"}, "End", "", "", "", -1, "", false},
        {{"-p"}, "presentation", "", "", "", -1, "", false},
        {{"-P"}, "picture", "", "", "", -1, "", false},
        {{"-l", "x", "-L"}, "poll", "", "", "x", 0, "", false},
        {{"-n"}, "open", "", "", "", -1, "", false},
        {{"-t"}, "snapshot", "", "", "", -1, "", false},
        {{"-c"}, "screen", "", "", "", -1, "", false},
        {{"-f"}, "file", "", "", "", -1, "", false},
        {{"--Quit"}, "Quit", "", "", "", -1, "", false},
        // The first switch in the program's order wins, not the first written.
        {{"--poll", "--screen", "--open"}, "open", "", "", "", -1, "", false},
        {{"--file", "--End"}, "End", "", "", "", -1, "", false},
        // The link form.
        // A link cannot choose the login either.
        {{"dravo://--start&--login&Ann/"}, "start", "", "", "", -1, "", false},
        {{"dravo://--quit/"}, "quit", "", "", "", -1, "", false},
        {{"dravo://--hide&--show"}, "", "", "", "", -1, "", false},
        {{"dravo://--whiteboard&--login&Cy%20D&--userid&7/"}, "whiteboard", "", "", "", -1, "7", false},
        // A link cannot name a file for the program to write.
        {{"dravo://--end&--response&/home/ann/.bashrc/"}, "end", "", "", "", -1, "", false},
        {{"dravo://--response&/tmp/x&/tmp/room.nrm"}, "open", "/tmp/room.nrm", "", "", -1, "", false},
        // What is left of the link is a single "/": it stays.
        {{"dravo:///"}, "open", "/", "", "", -1, "", false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        CommandLineFields fields;
        ASSERT_EQ(Parse(c.args, fields), 0) << S(output_.captured);
        EXPECT_EQ(S(fields.command), c.command);
        EXPECT_EQ(S(fields.commandArgument), c.argument);
        EXPECT_EQ(S(fields.responseFile), c.response);
        EXPECT_EQ(S(fields.loginName), c.login);
        EXPECT_EQ(fields.loginModeOverride, c.loginOverride);
        EXPECT_EQ(S(fields.userIdOption), c.userId);
        EXPECT_EQ(fields.hidden, c.hidden);
        EXPECT_EQ(fields.fromLink, c.args.size() == 1 && c.args[0].rfind("dravo://", 0) == 0);
    }
}

TEST_F(CommandLineTest, BadCommandLinesAreRefusedAndChangeNothing)
{
    struct Case {
        std::vector<std::string> args;
        int result;  // -1 help, 1 any error
        std::string message;
    };
    const Case cases[] = {
        {{"-h"}, -1, ""},
        {{"--help", "--start"}, -1, ""},
        {{"--bogus"}, 1, "bogus"},
        {{"--login"}, 1, "login"},
        {{"-x"}, 1, "x"},
        // Long names are case-sensitive too.
        {{"--Start"}, 1, "Start"},
        {{"dravo://--start&--nosuch/"}, 1, "nosuch"},
        // "--" before a character no option name holds names no option at all.
        {{"--="}, 1, "--="},
        {{"-s", "--/x"}, 1, "--/x"},
        // A lone "--" that is an option's value ends no option parsing.
        {{"-d", "--", "--\x1e"}, 1, "--\x1e"},
        {{"dravo://--start&--%/"}, 1, "--%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        output_.captured.clear();
        CommandLineFields fields;
        fields.command = "start";
        fields.loginName = "Ann";
        fields.responseFile = "/tmp/keep";
        const int result = Parse(c.args, fields);
        if (c.result == -1)
            EXPECT_EQ(result, -1);
        else
            EXPECT_GT(result, 0);
        EXPECT_NE(S(output_.captured).find(c.message), std::string::npos) << S(output_.captured);
        EXPECT_EQ(S(fields.command), "start");
        EXPECT_EQ(S(fields.loginName), "Ann");
        EXPECT_EQ(S(fields.responseFile), "/tmp/keep");
    }
}

TEST_F(CommandLineTest, LaterParsesKeepLoginAndUserIdButNotResponseOrCommand)
{
    CommandLineFields fields;
    ASSERT_EQ(Parse({"--login", "Ann", "-d", "9", "-r", "/tmp/a", "/tmp/room.nrm"}, fields), 0);
    ASSERT_EQ(Parse({"--start"}, fields), 0);
    EXPECT_EQ(S(fields.command), "start");
    EXPECT_EQ(S(fields.commandArgument), "");
    EXPECT_EQ(S(fields.responseFile), "");
    EXPECT_EQ(S(fields.loginName), "Ann");
    EXPECT_EQ(fields.loginModeOverride, 0);
    EXPECT_EQ(S(fields.userIdOption), "9");

    // An empty login name given later clears the name and the override.
    ASSERT_EQ(Parse({"--login", "\"\""}, fields), 0);
    EXPECT_EQ(S(fields.loginName), "");
    EXPECT_EQ(fields.loginModeOverride, -1);
}

TEST_F(CommandLineTest, HideAndShowReachARunningWindowInThatOrder)
{
    CommandLineFields fields;
    CommandLineEffect effect;
    ASSERT_EQ(Parse({"-o", "-i"}, fields, &effect), 0);
    EXPECT_TRUE(effect.hide);
    EXPECT_TRUE(effect.show);
    EXPECT_FALSE(fields.hidden);
    ASSERT_EQ(Parse({"-s"}, fields, &effect), 0);
    EXPECT_FALSE(effect.hide);
    EXPECT_FALSE(effect.show);
}

TEST(UrlFormTest, LinkTextIsResolvedOnlyWhenItIsALink)
{
    struct Case {
        std::string text, resolved;
        bool fromLink;
    };
    const Case cases[] = {
        {"--start --login Ann", "--start --login Ann", false},
        {"/home/ann/room/", "/home/ann/room/", false},
        {"dravo://--start&--login&Ann/", "--start --login Ann", true},
        {"dravo://--start&--login&Ann", "--start --login Ann", true},
        {"\"C:/x\" dravo://--end", "\"C:/x\" --end", true},
        // Only the first prefix is removed.
        {"dravo://dravo://a", "dravo://a", true},
        {"dravo:///", "/", true},
        {"dravo://", "", true},
        // The scheme is matched exactly.
        {"DRAVO://--quit/", "DRAVO://--quit/", false},
    };
    for (const Case& c : cases) {
        bool fromLink = !c.fromLink;
        EXPECT_EQ(S(ResolveUrlForm(wxString::FromUTF8(c.text.c_str()), &fromLink)), c.resolved) << c.text;
        EXPECT_EQ(fromLink, c.fromLink) << c.text;
    }
}

TEST(UserAgentTest, OnlyAgentsNamingTheProgramAreRecognised)
{
    EXPECT_TRUE(IsDravoAgent("Olvessa Dravo/2.0.31.0 (Linux 6.1 x86_64)"));
    EXPECT_TRUE(IsDravoAgent("xDravoy"));
    EXPECT_FALSE(IsDravoAgent("Olvessa dravo/2.0.31.0"));
    EXPECT_FALSE(IsDravoAgent("Mozilla/5.0"));
    EXPECT_FALSE(IsDravoAgent(""));
}

}  // namespace

namespace {

wxArrayString Arguments(const std::vector<std::string>& args)
{
    wxArrayString list;
    for (const auto& a : args)
        list.push_back(wxString::FromUTF8(a.c_str()));
    return list;
}

}  // namespace

// Help, the version and mistakes are answered from the arguments alone: the
// usage and version on standard output with 0, a mistake on standard error
// with 2; everything else starts the program.
TEST(AnswerWithoutWindowTest, HelpVersionAndMistakes)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;  // a part of the output, "" for none
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: quorvex [-h]", ""},
        {{"-h"}, 0, "--response=FILE", ""},
        {{"--show", "--help"}, 0, "Usage: quorvex", ""},
        {{"--version"}, 0, "quorvex 2.0.31.0\n", ""},
        {{"--bogus"}, kCommandLineMistake, "", "Unknown long option 'bogus'"},
        {{"-z"}, kCommandLineMistake, "", "Unknown option 'z'"},
        {{"--response"}, kCommandLineMistake, "", "Option 'response' requires a value"},
        {{"--="}, kCommandLineMistake, "", "Unknown option '--='"},
        {{}, kStartProgram, "", ""},
        {{"--show", "--response", "/tmp/answer"}, kStartProgram, "", ""},
        {{"dravo://start/"}, kStartProgram, "", ""},
        {{"/home/ann/Session.xml"}, kStartProgram, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        wxString out, err;
        EXPECT_EQ(AnswerWithoutWindow(Arguments(c.args), "quorvex", "2.0.31.0", out, err), c.code);
        EXPECT_EQ(out.empty(), *c.out == '\0') << out;
        EXPECT_NE(out.Find(c.out), wxNOT_FOUND) << out;
        EXPECT_EQ(err.empty(), *c.err == '\0') << err;
        EXPECT_NE(err.Find(c.err), wxNOT_FOUND) << err;
        if (c.code == kCommandLineMistake) {
            EXPECT_NE(err.Find("Try 'quorvex --help'"), wxNOT_FOUND) << err;
        }
    }
}

// The manual page names every long option that --help lists.
TEST(AnswerWithoutWindowTest, TheManualPageNamesEveryOptionOfTheHelp)
{
    wxString out, err;
    ASSERT_EQ(AnswerWithoutWindow(Arguments({"--help"}), "quorvex", "2.0.31.0", out, err), 0);
    const std::string page = testsupport::ReadBytes(testsupport::SourceDir() + "/doc/man/quorvex.1");
    ASSERT_FALSE(page.empty());
    std::vector<std::string> options;
    const std::string help = out.utf8_string();
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        const size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", at + 2);
        options.push_back(help.substr(at + 2, end - at - 2));
    }
    EXPECT_GE(options.size(), 10u) << help;
    auto named = [&](const std::string& option) {
        const std::string written = "\\-\\-" + option;
        for (size_t at = page.find(written); at != std::string::npos; at = page.find(written, at + 1))
            if (!std::isalpha(static_cast<unsigned char>(page[at + written.size()])))
                return true;
        return false;
    };
    for (const std::string& option : options)
        EXPECT_TRUE(named(option)) << "--" << option;
    // A value is named alike in both: "--response=FILE" is "\-\-response =\fIFILE\fR" there.
    EXPECT_EQ(help.find("<str>"), std::string::npos) << help;
    int values = 0;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        const size_t equals = help.find_first_of("= \t\n", at);
        if (equals == std::string::npos || help[equals] != '=') continue;
        const size_t end = help.find_first_of(" \t\n", equals);
        const std::string option = help.substr(at + 2, equals - at - 2);
        const std::string value = help.substr(equals + 1, end - equals - 1);
        EXPECT_NE(page.find("\\-\\-" + option + " =\\fI" + value + "\\fR"), std::string::npos)
            << option << "=" << value;
        ++values;
    }
    EXPECT_EQ(values, 3) << help;
}

// Files named on the command line are the caller's, made absolute against
// his folder; option values that are no files and link forms stay as given.
TEST(AbsoluteFileArgumentsTest, FilesAreTheCallersWhereverTheProgramWorks)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"deck.odp"}, {"/home/ann/talks/deck.odp"}},
        {{"../x.xml"}, {"/home/ann/talks/../x.xml"}},
        // Input words are one name, split at its blanks.
        {{"my", "talks/deck.odp"}, {"/home/ann/talks/my", "talks/deck.odp"}},
        {{"/srv/My", "Session.xml"}, {"/srv/My", "Session.xml"}},
        {{"--show", "--response", "answer"}, {"--show", "--response", "/home/ann/talks/answer"}},
        {{"-r", "out/a", "-s"}, {"-r", "/home/ann/talks/out/a", "-s"}},
        {{"--response=answer"}, {"--response=/home/ann/talks/answer"}},
        {{"-l", "ann", "-d", "42", "-s"}, {"-l", "ann", "-d", "42", "-s"}},
        {{"--", "-odd.xml"}, {"--", "/home/ann/talks/-odd.xml"}},
        {{"http://example.org/a.xml"}, {"http://example.org/a.xml"}},
        {{"dravo://open&a.xml"}, {"dravo://open&a.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(AbsoluteFileArguments(Arguments(c.args), "/home/ann/talks"), Arguments(c.expected));
    }
    // A blank of the folder reaches the command fields as a blank again.
    EXPECT_EQ(AbsoluteFileArguments(Arguments({"a.xml"}), "/home/ann/my talks/"),
              Arguments({"/home/ann/my%20talks/a.xml"}));
}
