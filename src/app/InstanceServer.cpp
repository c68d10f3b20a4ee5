/*
 * Carries a command line from a second start to the running copy over a local socket whose path
 * both sides get from the same function. The running copy registers the server, which makes one
 * connection object for each client it accepts; a command arriving there is checked for sender,
 * size and encoding, then handed to a worker thread. The second copy can first probe whether a
 * connection is accepted, then sends its text over a fresh one. Both sides use the same connection
 * class, and a null application marks the client side.
 */
#include "app/InstanceServer.h"

#include "app/InstanceThread.h"
#include "platform/PrivateFolder.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <sys/socket.h>
#include <unistd.h>
#include <wx/socket.h>

namespace {

// A command line is at most a few kilobytes; anything far larger is not one.
constexpr size_t kMaxForwardedBytes = 1024 * 1024;

// The second copy gives up on a running copy that does not answer.
constexpr long kClientTimeoutSeconds = 5;

}  // namespace

bool GetInstanceSocketPath(wxString& path, wxString* error)
{
    // An empty path is the sign of failure.
    path = PrivateSocketPath(kInstanceService, error);
    return !path.empty();
}

// Server ---------------------------------------------------------------------

InstanceServer::InstanceServer(NApp* app) : app_(app) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Register()
{
    wxString path, error;
    if (!GetInstanceSocketPath(path, &error)) {
        Log("Couldn't make the command service folder: %s", error);
        return false;
    }
    // The name is a file path, which makes the toolkit open a Unix domain socket instead of a TCP
    // port.
    return Create(path);
}

wxConnectionBase* InstanceServer::OnAcceptConnection(const wxString& topic)
{
    if (!accepting_ || topic.Find(kInstanceTopic) == wxNOT_FOUND)
        return nullptr;
    return new InstanceConnection(app_);
}

// Connection -----------------------------------------------------------------

InstanceConnection::InstanceConnection(NApp* app) : app_(app) {}

InstanceConnection::~InstanceConnection() = default;

void InstanceConnection::SetTimeout(long seconds)
{
    if (m_sock)
        m_sock->SetTimeout(seconds);
}

bool InstanceConnection::PeerIsThisUser() const
{
    // The private folder already keeps other users out; the peer's
    // credentials make sure of it for the one socket that acts on commands.
    if (!m_sock)
        return false;
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel supplies these credentials, so the peer cannot state a user id of its own
    // choosing.
    if (getsockopt(m_sock->GetSocket(), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
}

bool InstanceConnection::OnExecute(const wxString& topic, const void* data, size_t size,
                                   wxIPCFormat)
{
    if (!app_)
        return false;
    if (!PeerIsThisUser()) {
        Log("A command from another user was refused.");
        return false;
    }
    if (size > kMaxForwardedBytes) {
        Log("A forwarded command line of %lu bytes was refused.", static_cast<unsigned long>(size));
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // Stops at the first zero byte or at size, so data without a terminator is never read past its
    // end: "quit" arrives as 5 bytes and gives length 4.
    size_t length = 0;
    while (length < size && bytes[length] != '\0')
        ++length;
    const wxString text = TextFromUtf8(bytes, length);
    // Only non-empty input that decodes to nothing is refused; an empty command line, from a start
    // without arguments, goes on.
    if (length > 0 && text.empty()) {
        Log("A forwarded command line that is not UTF-8 was refused.");
        return false;
    }
    auto* thread = new InstanceThread(app_, topic, text);
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        // A detached thread that never ran does not delete itself.
        delete thread;
        return false;
    }
    // True means that parsing has started, not that the command was carried out; the detached
    // thread now owns itself and must not be touched here.
    return true;
}

// Client ---------------------------------------------------------------------

InstanceClient::InstanceClient() = default;

InstanceClient::~InstanceClient() = default;

wxConnectionBase* InstanceClient::OnMakeConnection()
{
    return new InstanceConnection(nullptr);
}

bool RunningCopyAnswers()
{
    wxString path;
    if (!GetInstanceSocketPath(path, nullptr))
        return false;
    InstanceClient client;
    wxConnectionBase* connection = client.MakeConnection("localhost", path, kInstanceTopic);
    if (!connection)
        return false;
    // The probe sends no command, so the running copy starts no worker for it.
    connection->Disconnect();
    delete connection;
    return true;
}

bool ForwardCommandLine(const wxString& text)
{
    wxString path;
    if (!GetInstanceSocketPath(path, nullptr))
        return false;
    InstanceClient client;
    // The cast holds because OnMakeConnection creates this type.
    auto* connection = static_cast<InstanceConnection*>(
        client.MakeConnection("localhost", path, kInstanceTopic));
    if (!connection)
        return false;
    connection->SetTimeout(kClientTimeoutSeconds);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The terminating zero byte travels with the text.
    const bool sent = connection->Execute(utf8.data(), utf8.length() + 1, wxIPC_TEXT);
    connection->Disconnect();
    delete connection;
    return sent;
}
