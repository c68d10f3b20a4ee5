// Private per-user folders: the program's temp folder and the folder of its
// local sockets. Other users can neither read them nor plant files in them.
#pragma once

#include <wx/string.h>

// The base for the user's private run-time files: $XDG_RUNTIME_DIR when set,
// else $XDG_CACHE_HOME, else ~/.cache. No trailing separator. Empty when none
// can be found.
wxString UserRuntimeBase();

// The program's private temp folder "<run-time base>/dravo_tmp" (no trailing
// separator), empty when there is no run-time base. Nothing is created here.
wxString PrivateTempFolderPath();

// Makes sure path is a folder (not a link) owned by the current user with mode
// 0700, creating it (and missing parents) when needed. False with a reason in
// error when it belongs to someone else, is not a folder, or cannot be made.
bool EnsurePrivateFolder(const wxString& path, wxString* error);

// The path of the local socket named name in the user's private socket folder
// "<run-time base>/dravo_ipc", which it makes private first. Empty with a
// reason in error when there is no run-time folder, the folder cannot be made
// private, or the path does not fit a socket address.
wxString PrivateSocketPath(const wxString& name, wxString* error);
