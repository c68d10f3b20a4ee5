/*
 * Turns settings text and command-line switches into checked x11vnc arguments and remote-control
 * commands. ParseSettings fills the ServerSettings from which ServerArguments builds a server's
 * argument list, while RemoteCommand translates one switch directly. Both routes read areas with
 * ParseArea and write them with ClipText, so the same limits and form apply. No state survives a
 * call, and the parsed settings or the command are written only on success.
 */
#include "platform/tessrel/TessrelOptions.h"

#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace tessrel {

std::string SettingsFilePath()
{
    // An empty folder has to stay an empty path; otherwise the result would be a file directly
    // under "/".
    const wxString folder = PrivateTempFolderPath();
    return folder.empty() ? std::string() : std::string(folder.utf8_str()) + "/" + kSettingsFileName;
}

namespace {

// VNC authentication uses at most 8 password characters.
constexpr size_t kMaxPasswordLength = 8;
constexpr long kMaxCoordinate = 65535;

bool ParseLong(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text.size() > 12)
        return false;
    size_t i = (text[0] == '-') ? 1 : 0;
    if (i == text.size())
        return false;
    // strtol would accept leading blanks, a plus sign and trailing text. Checking each character
    // first refuses these, so no end pointer is needed.
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // strtol reports overflow through errno but never clears it, so a stale error would reject a
    // good number. Twelve digits can overflow where long has 32 bits.
    errno = 0;
    value = std::strtol(text.c_str(), nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no empty part after a final separator. Adding it makes "1,2,3,4," five parts,
    // which ParseArea refuses, instead of four.
    if (!text.empty() && text.back() == separator)
        parts.push_back(std::string());
    return parts;
}

bool ParseArea(const std::string& text, int& left, int& top, int& right, int& bottom)
{
    std::vector<std::string> parts = Split(text, ',');
    long v[4];
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!ParseLong(parts[size_t(i)], 0, kMaxCoordinate, v[i]))
            return false;
    // Right and bottom are exclusive, so "0,0,1,1" is the smallest area and "10,10,10,20" is
    // refused for having no width.
    if (v[2] <= v[0] || v[3] <= v[1])
        return false;
    left = int(v[0]);
    top = int(v[1]);
    right = int(v[2]);
    bottom = int(v[3]);
    return true;
}

}  // namespace

// Checks length and characters only, not whether the host exists. An IPv6 literal fails on its
// colons.
bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253 || host[0] == '-' || host[0] == '.')
        return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return true;
}

bool ParseSettings(const std::string& text, ServerSettings& settings, std::string& error)
{
    // Filled in place of the caller's settings, which therefore stay unchanged if a later line
    // fails.
    ServerSettings parsed;
    bool havePassword = false, haveArea = false, fullScreenLine = false;
    for (std::string line : Split(text, '\n')) {
        // With CRLF line ends the "\r" would otherwise make numbers fail and count as a password
        // character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first "=" divides the line, so "Password=a=b" gives the password "a=b". Lines
        // without one and unknown keys are ignored; a repeated key takes its last value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        long number = 0;
        if (key == "PortNumber") {
            if (!ParseLong(value, 1, 65535, number)) {
                error = "bad PortNumber";
                return false;
            }
            parsed.port = int(number);
        } else if (key == "Password") {
            parsed.password = value;
            havePassword = true;
        } else if (key == "InputsEnabled") {
            parsed.inputsEnabled = value == "1";
        } else if (key == "FullScreen") {
            fullScreenLine = value == "1";
        } else if (key == "SharingArea") {
            if (!ParseArea(value, parsed.left, parsed.top, parsed.right, parsed.bottom)) {
                error = "bad SharingArea";
                return false;
            }
            haveArea = true;
        }
    }
    if (!havePassword || parsed.password.empty() || parsed.password.size() > kMaxPasswordLength) {
        error = "the password is missing or longer than 8 characters";
        return false;
    }
    // FullScreen=1 wins over an area, and FullScreen=0 without an area still shares the whole
    // screen, so a clip is never built from the default zeros.
    parsed.fullScreen = fullScreenLine || !haveArea;
    settings = parsed;
    return true;
}

// For example, 100,50,740,530 gives "640x480+100+50". The plus signs are fixed, which suits the
// non-negative coordinates ParseArea lets through.
std::string ClipText(int left, int top, int right, int bottom)
{
    std::ostringstream out;
    out << (right - left) << 'x' << (bottom - top) << '+' << left << '+' << top;
    return out.str();
}

std::vector<std::string> ServerArguments(const ServerSettings& settings, const std::string& passwordFile)
{
    std::vector<std::string> args = {
        "-norc",
        "-rfbport", std::to_string(settings.port),
        // Loopback only; "-localhost" would also refuse the outgoing relay connection.
        "-listen", "localhost",
        "-noipv6",
        "-passwdfile", "rm:" + passwordFile,
        "-forever",
        "-shared",
        // Once nothing has been sent for a minute (sharing paused, a still
        // screen), x11vnc by default looks at the screen only every 2 to 4
        // seconds and answers a new viewer's messages a quarter of a second
        // apart: a resumed capture, a viewer that reconnects and the first
        // change after a still slide waited seconds for the screen.
        "-sb", "0",
    };
    if (!settings.inputsEnabled)
        args.push_back("-viewonly");
    if (!settings.fullScreen) {
        args.push_back("-clip");
        args.push_back(ClipText(settings.left, settings.top, settings.right, settings.bottom));
    }
    return args;
}

bool RemoteCommand(const std::string& name, const std::string& argument, std::string& command, std::string& error)
{
    if (name == "-sharescreen") {
        command = "clip:none";
    } else if (name == "-kill") {
        command = "stop";
    } else if (name == "-sharerect") {
        int l = 0, t = 0, r = 0, b = 0;
        if (!ParseArea(argument, l, t, r, b)) {
            error = "bad area '" + argument + "'";
            return false;
        }
        command = "clip:" + ClipText(l, t, r, b);
    } else if (name == "-connect") {
        // Splitting at the last colon leaves "a:b" as the host of "a:b:5500", which IsPlainHost
        // then refuses.
        const size_t colon = argument.rfind(':');
        long port = 0;
        if (colon == std::string::npos || !IsPlainHost(argument.substr(0, colon)) ||
            !ParseLong(argument.substr(colon + 1), 1, 65535, port)) {
            error = "bad address '" + argument + "'";
            return false;
        }
        // The port is written from its parsed number, so "host:05500" becomes "connect:host:5500".
        command = "connect:" + argument.substr(0, colon) + ":" + std::to_string(port);
    } else {
        error = "unknown switch '" + name + "'";
        return false;
    }
    return true;
}

}  // namespace tessrel
