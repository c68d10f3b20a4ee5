// Control of the VNC server program Tessrel, which captures the screen for the
// sharing: its settings file, its start, the commands a second start hands
// to it, its end, and the relay query of remote control. Process-wide state;
// GUI thread, except GetServerPassword and GetServerPort, which the capture
// thread reads after the launch.
#pragma once

#include <wx/string.h>

// A screen rectangle in pixels; right and bottom lie just outside it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The settings file's text for a server run.
wxString MakeServerSettings(int port, const wxString& password, const ScreenRect& rect, bool wholeScreen,
                            bool remoteControl);

// Writes the settings with a new password and starts Tessrel, first ending a
// server that still runs. False only when Tessrel cannot be started.
bool LaunchServer(const ScreenRect& rect, bool wholeScreen, bool remoteControl);
// Runs Tessrel with the switch and its argument (may be empty) and waits for
// it up to 5 seconds; false only when it cannot be started.
bool RunServerCommand(const wxString& name, const wxString& argument);
bool ShareWholeScreen();
bool ShareArea(const ScreenRect& rect);
// Ends the running server and waits a while for it to go.
bool KillServer();
bool IsServerRunning();
wxString GetServerPassword();

// The RFB port the server listens on: a free loopback port drawn at each
// launch (0 before the first). A port set here is kept (tests); 0 draws again.
int GetServerPort();
void SetServerPort(int port);

// Asks the relay service for a connection: its port number (the server's
// target port + 5,500), the viewer port and the viewer password. Failures
// are reported to the user.
bool QueryRelay(const wxString& relayUrl, const wxString& relayPassword, int& relayPort, int& viewerPort,
                wxString& viewerPassword);
// Tells the running server to connect to port relayPort - 5,500 of the host.
bool ConnectServerToRelay(const wxString& host, int relayPort);

// The relay reply's parts: false, with the reason in error, for a reply that
// is not "OK", two port numbers and a word.
bool ParseRelayReply(const wxString& reply, int& relayPort, int& viewerPort, wxString& viewerPassword,
                     wxString& error);
