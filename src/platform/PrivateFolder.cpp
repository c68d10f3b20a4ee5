/*
 * Derives the user's private temp and socket paths from one run-time base and makes a folder
 * private on demand. PrivateTempFolderPath only builds a path, while PrivateSocketPath also runs
 * EnsurePrivateFolder before it returns one. The path functions answer failure with an empty
 * string, and a reason is written only where the caller passed an error pointer.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/utils.h>

static wxString AbsoluteEnv(const char* name)
{
    wxString value;
    if (wxGetEnv(name, &value) && wxIsAbsolutePath(value))
        return value;
    return wxString();
}

wxString PrivateTempFolderPath()
{
    const wxString base = UserRuntimeBase();
    return base.empty() ? wxString() : base + "/dravo_tmp";
}

wxString UserRuntimeBase()
{
    wxString base = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (base.empty())
        base = AbsoluteEnv("XDG_CACHE_HOME");
    if (base.empty()) {
        wxString home = wxGetHomeDir();
        if (home.empty() || !wxIsAbsolutePath(home))
            return wxString();
        base = home + "/.cache";
    }
    // The length test keeps a lone "/", while "/run/user/1000//" becomes "/run/user/1000".
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    return base;
}

bool EnsurePrivateFolder(const wxString& path, wxString* error)
{
    auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    const wxScopedCharBuffer fn = path.fn_str();
    struct stat st;
    // lstat looks at a link itself and not at its target, so a link standing at path fails the
    // folder test below.
    if (lstat(fn, &st) != 0) {
        if (errno != ENOENT)
            return fail(strerror(errno));
        wxFileName dir = wxFileName::DirName(path);
        dir.RemoveLastDir();
        if (!dir.GetPath().empty() && !wxFileName::DirExists(dir.GetPath()) &&
            !wxFileName::Mkdir(dir.GetPath(), 0700, wxPATH_MKDIR_FULL))
            return fail("cannot create its parent folder");
        // Another process may make the folder after the first lstat, so EEXIST is no failure; the
        // second lstat lets the checks below judge whatever is there now.
        if (mkdir(fn, 0700) != 0 && errno != EEXIST)
            return fail(strerror(errno));
        if (lstat(fn, &st) != 0)
            return fail(strerror(errno));
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return fail("it is not a folder");
    if (st.st_uid != getuid())
        return fail("it belongs to another user");
    if ((st.st_mode & 07777) != 0700 && chmod(fn, 0700) != 0)
        return fail(strerror(errno));
    return true;
}

wxString PrivateSocketPath(const wxString& name, wxString* error)
{
    const wxString base = UserRuntimeBase();
    if (base.empty()) {
        if (error)
            *error = "no run-time folder";
        return wxString();
    }
    const wxString folder = base + "/dravo_ipc";
    if (!EnsurePrivateFolder(folder, error))
        return wxString();
    const wxString path = folder + "/" + name;
    // The limit counts UTF-8 bytes, and >= leaves room for the closing null: with the 108-byte
    // sun_path of Linux, 107 bytes pass and 108 fail.
    if (path.utf8_str().length() >= sizeof(sockaddr_un().sun_path)) {
        if (error)
            *error = "the path is too long for a local socket";
        return wxString();
    }
    return path;
}
