// Writes or reads one stored password in a settings file, so that a test can
// see what a later run of the program finds there:
//   password_tool <settings file> write <group> <key> <password>
//   password_tool <settings file> read <group> <key>
#include "net/PasswordObscuring.h"
#include "platform/SettingsStore.h"

#include <cstdio>
#include <cstring>
#include <wx/init.h>

int main(int argc, char** argv)
{
    wxInitializer init;
    const bool write = argc == 6 && std::strcmp(argv[2], "write") == 0;
    const bool read = argc == 5 && std::strcmp(argv[2], "read") == 0;
    if (!init.IsOk() || !(write || read)) {
        std::fprintf(stderr, "usage: password_tool <file> write|read <group> <key> [password]\n");
        return 2;
    }
    const wxString file = wxString::FromUTF8(argv[1]);
    SettingsStore store("dravo", "Olvessa", file, file + ".system");
    wxConfigBase::Set(&store);
    store.SetPath(wxString::FromUTF8(argv[3]));
    const wxString key = wxString::FromUTF8(argv[4]);
    int rc = 0;
    if (write) {
        rc = WritePassword(store, key, wxString::FromUTF8(argv[5])) ? 0 : 1;
    } else {
        wxString password;
        ReadPassword(store, key, password);
        std::fputs(password.utf8_str().data(), stdout);
    }
    wxConfigBase::Set(nullptr);
    return rc;
}
