#include "net/LocalSite.h"

#include "platform/ProgramLayout.h"
#include "util/Files.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/uri.h>

namespace {

// The run script's settings, written beside the site folder (never in it).
const char kSettingsFile[] = "local-site.conf";
const char kInstalledCommand[] = "quorvex-local-site";
// The folder the run script serves, beside its settings.
const char kSiteFolder[] = "local-site";

// True when address is one the run script's site answers at: plain HTTP on
// this computer's loopback address, at the port the site last ran on, or at
// another port for a room folder that lies in the site's folder (a room made
// on an earlier run). A host's own web server on 127.0.0.1 is neither.
bool IsLocalSiteAddress(const wxURI& uri, long port, int sitePort)
{
    const wxString host = uri.GetServer().Lower();
    if (uri.GetScheme().Lower() != "http" || (host != "127.0.0.1" && host != "localhost")) return false;
    if (sitePort > 0 && port == sitePort) return true;
    // Only a port of its own: the site never runs at the default one.
    const wxString path = uri.GetPath();
    if (!uri.HasPort() || path.empty() || path == "/" || path.Contains("..")) return false;
    const wxString folder = GetUserDataFolder(wxString(), false) + kSiteFolder;
    return sitePort > 0 && wxFileName::DirExists(folder + path);
}

}  // namespace

wxString LocalSiteCommand()
{
    const ProgramLayout& layout = ProgramLayout::Own();
    const wxString programs = wxString::FromUTF8(layout.programs);
    if (layout.installed)
        return wxFileName::FileExists(programs + "/" + kInstalledCommand) ? wxString(kInstalledCommand) : wxString();
    // A build folder lies in the checkout's root (build/, build-release/), its programs in bin/.
    for (const char* up : {"/../..", "/.."}) {
        wxFileName run(programs + up + "/scripts/run");
        run.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        if (run.FileExists()) return run.GetFullPath();
    }
    return wxString();
}

int LocalSitePort()
{
    const wxString path = GetUserDataFolder(wxString(), false) + kSettingsFile;
    if (!wxFileName::FileExists(path)) return 0;
    wxTextFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path)) return 0;
    }
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
        long port = 0;
        if (line.StartsWith("port=", &line) && line.ToLong(&port) && port > 0 && port < 65536) return int(port);
    }
    return 0;
}

bool LoopbackPortAnswers(int port)
{
    if (port <= 0 || port > 65535) return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(uint16_t(port));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    close(fd);
    return answered;
}

wxString LocalSiteAdvice(const wxString& address)
{
    const wxURI uri(address);
    long addressPort = 0;
    if (!uri.HasPort() || !uri.GetPort().ToLong(&addressPort)) addressPort = uri.GetScheme() == "https" ? 443 : 80;
    const int running = LocalSitePort();
    if (!IsLocalSiteAddress(uri, addressPort, running)) return wxString();
    if (LoopbackPortAnswers(running)) {
        if (running == addressPort) return wxString();
        return wxString::Format(_("The local meeting site runs at 'http://127.0.0.1:%d/', not at '%s': this room "
                                  "was made on an earlier run. Make a room on the local site's profile (File > "
                                  "New Meeting Room...)."),
                                running, address);
    }
    const wxString command = LocalSiteCommand();
    if (command.empty())
        return wxString::Format(_("The meeting site '%s' is on this computer: start its web server, then try again."),
                                address);
    return wxString::Format(_("The meeting site '%s' is on this computer: start it with the command %s, then try "
                              "again."),
                            address, command);
}
