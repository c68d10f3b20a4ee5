// The rules of a room's place on its site that need no window and no server:
// the room folder and the site folder above it, the FTP home folder, the
// script stub and the host file's text, and the names of uploaded media.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/string.h>

namespace roomrules {

// The room folder's name: the last segment of the room address, one trailing
// "/" ignored. Empty when the address names no folder below its host
// ("http://host/"), or the segment is "." or "..".
wxString RoomFolderNameOf(const wxString& roomUrl);

// Splits a room folder's path (an FTP path or a folder address; one trailing
// "/" ignored) into the folder above it: what is left, with its "/", once the
// last segment is cut off ("" for the bare name). False, parent unchanged,
// when roomFolder is empty or is not the path's last segment.
bool SplitRoomFolder(const wxString& path, const wxString& roomFolder, wxString& parent);

// A folder as a path below the FTP home folder: the home folder is removed
// when it is a leading part of the path ("/home/u" from "/home/u/www/room"
// gives "/www/room"; the path equal to the home folder gives "/"). Any other
// path, and every path when the home is "/" or empty, stays as it is.
wxString FolderBelowHome(const wxString& folder, const wxString& home);

// The stub that points the site's script calls at a version folder: the
// extension as stored (may be empty) in $ext, the version folder ("2.0.31.0/")
// in $gScriptDir, and the require of nscript with that extension ("php" when
// empty). The caller has checked the extension.
wxString ScriptStubText(const wxString& phpExt, const wxString& versionFolder);
// True when a stub's reply begins with "OK" and names the version folder
// after that.
bool IsStubCurrent(const wxString& reply, const wxString& versionFolder);
// The files this build ships (under their names on a site whose scripts run
// under phpExt) that the site's copy lacks or holds other bytes of, in the
// shipped order, read from the reply of a stub check: after "OK" and the
// version folder, a line "<sha256> <path>" per file the folder holds. A
// reply without such lines (scripts of an earlier build) names every file.
wxArrayString DifferingScripts(const wxString& reply, const wxString& phpExt);

// The host file's text "<?php $code='<code>'; ?>", the code written as a PHP
// literal (a quote or backslash in it escaped), so that it is only ever data,
// followed by the fixed answer that makes a direct request for the file look
// like one for a missing file.
wxString HostFileText(const wxString& code);

// A login's host file is named "nh<login>~<32 hexadecimal digits>.php": the
// random part keeps whoever cannot list its folder from naming it, so that no
// request tells an existing login from a missing one. Earlier versions (and
// hosts, by hand) wrote "nh<login>.php", which still reads until the site's
// scripts or the program give it a random name. A login holds no "~".
// A new random name for the login's host file; empty when the secure source fails.
wxString NewHostFileName(const wxString& login);
// True when name is one of the login's host files: the earlier name, or a
// random one (then random is set).
bool IsHostFileNameOf(const wxString& name, const wxString& login, bool& random);

// A medium's name on the site: baseName, ".", and the local file's extension
// as written.
wxString MediaSiteName(const wxString& baseName, const wxString& localPath);
// True when a file of size bytes may go through the file service: no limit
// known (0), or the size below it.
bool FitsUploadLimit(int64_t size, int64_t limit);

}  // namespace roomrules
