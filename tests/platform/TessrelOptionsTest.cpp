// What Tessrel makes of its settings file and switches: the x11vnc options of
// a server run and the remote-control commands, bad input refused.
#include "platform/tessrel/TessrelOptions.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tessrel;

namespace {

// Joins the arguments with single spaces, with none in front of the first, so a whole list can be
// compared and printed as one string; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// Only PortNumber leaves a trace in the expected options; the other three keys are accepted and
// add nothing.
const char* const kHeader = "PortNumber=5999\nHTTPPortNumber=5890\nEnableHTTPDaemon=1\nEnableURLParams=1\n";

}  // namespace

// Each file is parsed and turned into arguments that must match in full, order included. The
// server listens on localhost whether LoopbackOnly is 1, 0 or absent. InputsEnabled=0 adds
// -viewonly. SharingArea holds left, top, right and bottom, while -clip wants size and offset:
// 10,20,410,320 gives 410-10=400 by 320-20=300, hence 400x300+10+20. The last file shows that
// carriage returns at line ends do not spoil the values.
TEST(TessrelOptions, SettingsBecomeLoopbackX11vncOptions)
{
    struct Case {
        std::string file;
        const char* args;
    } cases[] = {
        {std::string(kHeader) + "Password=1234567\nPasswordViewOnly=1234567\nLoopbackOnly=1\nInputsEnabled=0\n"
                                "FullScreen=1\n",
         "-norc -rfbport 5999 -listen localhost -noipv6 -passwdfile rm:/p -forever -shared -sb 0 -viewonly"},
        {std::string(kHeader) + "Password=7\nPasswordViewOnly=7\nLoopbackOnly=0\nInputsEnabled=1\n"
                                "SharingArea=10,20,410,320\n",
         "-norc -rfbport 5999 -listen localhost -noipv6 -passwdfile rm:/p -forever -shared -sb 0 -clip 400x300+10+20"},
        {"PortNumber=6001\r\nPassword=42\r\nInputsEnabled=0\r\nSharingArea=0,0,1,1\r\n",
         "-norc -rfbport 6001 -listen localhost -noipv6 -passwdfile rm:/p -forever -shared -sb 0 -viewonly -clip 1x1+0+0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ServerSettings settings;
        std::string error;
        ASSERT_TRUE(ParseSettings(c.file, settings, error)) << error;
        // The path is passed with the prefix rm:, which tells x11vnc to delete the password file
        // once it has read it.
        const std::vector<std::string> args = ServerArguments(settings, "/p");
        // This compares whole arguments only; a password inside a longer one would already fail
        // the exact match above.
        EXPECT_EQ(Joined(args), c.args);
        // The password itself never reaches the command line.
        EXPECT_EQ(std::find(args.begin(), args.end(), settings.password), args.end());
    }
}

TEST(TessrelOptions, BadSettingsAreRefused)
{
    const char* const files[] = {
        "",
        "PortNumber=5999\n",                          // no password
        "Password=\n",                                // empty password
        "Password=123456789\n",                       // longer than VNC takes
        "Password=1\nPortNumber=0\n",
        "Password=1\nPortNumber=65536\n",
        "Password=1\nPortNumber=59x9\n",
        "Password=1\nSharingArea=10,10,10,20\n",      // no width
        "Password=1\nSharingArea=10,20,30\n",
        "Password=1\nSharingArea=-5,0,30,40\n",
        "Password=1\nSharingArea=0,0,30,40,50\n",
        "Password=1\nSharingArea=0,0,3e1,40\n",
    };
    for (const char* file : files) {
        // Fresh for each file, so neither a setting nor a message left by the one before can
        // influence the result.
        ServerSettings settings;
        std::string error;
        EXPECT_FALSE(ParseSettings(file, settings, error)) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
}

// A rectangle is converted as in the settings file, so 10,20,5,320 fails with a width of 5-10=-5.
// A connect target must be one host and one port from 1 to 65535: a comma, a second colon, a
// leading dash or an empty host is refused. The name -stop is refused too, although stop is the
// command that -kill produces.
TEST(TessrelOptions, SwitchesBecomeRemoteCommands)
{
    struct Case {
        const char* name;
        const char* argument;
        const char* command;  // nullptr: refused
    } cases[] = {
        {"-sharescreen", "", "clip:none"},
        {"-kill", "", "stop"},
        {"-sharerect", "10,20,410,320", "clip:400x300+10+20"},
        {"-connect", "relay.example.com:5999", "connect:relay.example.com:5999"},
        {"-connect", "127.0.0.2:1", "connect:127.0.0.2:1"},
        {"-sharerect", "10,20,5,320", nullptr},
        {"-sharerect", "a,b,c,d", nullptr},
        {"-connect", "relay.example.com", nullptr},
        {"-connect", "relay.example.com:0", nullptr},
        {"-connect", "relay.example.com:65536", nullptr},
        {"-connect", "host,viewonly:5999", nullptr},
        {"-connect", "host:5999:6000", nullptr},
        {"-connect", "-host:5999", nullptr},
        {"-connect", ":5999", nullptr},
        {"-stop", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.argument);
        std::string command, error;
        EXPECT_EQ(RemoteCommand(c.name, c.argument, command, error), c.command != nullptr) << error;
        // After a refusal only the return value counts; what command then holds is left open.
        if (c.command) {
            EXPECT_EQ(command, c.command);
        }
    }
}
