// What Tessrel makes of its settings file and its command-line switches: the
// x11vnc options of a server run, and the x11vnc remote-control command that a
// second start sends to the running server. No process is started here.
#pragma once

#include <string>
#include <vector>

namespace tessrel {

// The settings file that the program writes for a server start (mode 0600)
// and the server reads and deletes, in the user's private temp folder.
constexpr const char* kSettingsFileName = "Tessrel.inf";

// Its path; empty when the user has no private run-time folder.
std::string SettingsFilePath();

// The values of the settings file that the server run uses.
struct ServerSettings {
    int port = 5999;
    std::string password;
    bool inputsEnabled = false;
    bool fullScreen = true;
    int left = 0, top = 0, right = 0, bottom = 0;  // the shared area, right and bottom exclusive
};

// Parses the "key=value" lines of the settings file. False, with the reason in
// error, for a port outside 1..65,535, a missing or over-long password, or a
// shared area that is not four numbers from 0 to 65,535 enclosing at least one
// pixel. Without a SharingArea line the whole screen is shared.
bool ParseSettings(const std::string& text, ServerSettings& settings, std::string& error);

// The x11vnc arguments (without the program name) of a server run whose
// password lies in passwordFile. The listener is on loopback only; the
// password file is removed by x11vnc once read.
std::vector<std::string> ServerArguments(const ServerSettings& settings, const std::string& passwordFile);

// The x11vnc remote-control command for a second start's switch and its
// argument ("-sharescreen", "-sharerect l,t,r,b", "-kill", "-connect
// host:port"). False, with the reason in error, for an unknown switch or a
// bad argument: the host must be a plain host name or IPv4 address.
bool RemoteCommand(const std::string& name, const std::string& argument, std::string& command, std::string& error);

// True for a host name of letters, digits, dots and hyphens, or an IPv4
// address: the host becomes part of an x11vnc command, where ":" and ","
// have meanings.
bool IsPlainHost(const std::string& host);

// "WxH+X+Y" for the area, right and bottom exclusive.
std::string ClipText(int left, int top, int right, int bottom);

}  // namespace tessrel
