// Single instance: the first copy of the program serves a local socket in the
// user's private run-time folder; a second copy connects to it, hands over its
// command line and ends. Built on the toolkit's IPC classes.
#pragma once

#include <wx/ipc.h>

class NApp;

// The service and topic under which the running copy accepts command lines.
constexpr char kInstanceService[] = "4240";
constexpr char kInstanceTopic[] = "OPEN";

// The socket's path: <run-time base>/dravo_ipc/4240. The folder is made private
// (mode 0700, owned by the user) first, so that no other user can reach the
// socket. False, with a reason in error, when that cannot be had.
bool GetInstanceSocketPath(wxString& path, wxString* error);

class InstanceServer : public wxServer {
public:
    explicit InstanceServer(NApp* app);
    ~InstanceServer() override;

    // Listens on the socket; never on a network port.
    bool Register();
    // A connection for every topic that contains "OPEN"; none refuses it.
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;
    // The program is ending: every further connection is refused, so that a
    // second start waits for the lock instead of handing over a command
    // that would be lost.
    void StopAccepting() { accepting_ = false; }

private:
    NApp* app_;
    bool accepting_ = true;
};

class InstanceConnection : public wxConnection {
public:
    explicit InstanceConnection(NApp* app);
    ~InstanceConnection() override;

    // GUI thread. Hands the forwarded text to an InstanceThread; false when it
    // is refused (another user, too long, not UTF-8) or no thread could run.
    bool OnExecute(const wxString& topic, const void* data, size_t size,
                   wxIPCFormat format) override;

    // Client side: how long the exchange may take before it is given up.
    void SetTimeout(long seconds);

private:
    bool PeerIsThisUser() const;

    NApp* app_;  // none on the client side
};

class InstanceClient : public wxClient {
public:
    InstanceClient();
    ~InstanceClient() override;
    wxConnectionBase* OnMakeConnection() override;
};

// Second copy: true when a running copy accepts a connection for commands.
bool RunningCopyAnswers();

// Second copy: sends text (UTF-8 with its terminating zero byte) to the running
// copy. True when a connection was made and the text was sent.
bool ForwardCommandLine(const wxString& text);
