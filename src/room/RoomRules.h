// The room record's rules that need no window and no site: site folder and
// media addresses, host-file and script names, and the readers of the site
// queries' replies. The room object calls them; tests call them directly.
#pragma once

#include "util/VersionNumber.h"

#include <cstdint>
#include <vector>
#include <wx/string.h>

namespace roomrules {

// The folder address that holds the room folder: the room address up to and
// including its last "/" (one trailing "/" ignored); empty without any "/".
wxString SiteUrlOf(const wxString& roomUrl);
// The site address of a room medium: empty for an empty value, the value
// itself when it is already an address, else "<room>/<base>.<extension>".
wxString MediaUrl(const wxString& roomUrl, const wxString& value, const wxString& baseName);
// name + "." + extension ("php" when empty); the shared includes unchanged.
wxString ScriptFileName(const wxString& name, const wxString& phpExt);

// A PHP size limit ("8M", "512K", "1G", "2048", blanks and a trailing CR
// allowed) in bytes; false when it is no such number.
bool ParsePhpSize(const wxString& value, int64_t& bytes);
// Reads an ncheck reply: the limits of the lines upload_max_filesize=... and
// post_max_size=...; a limit not present or not readable is left as it was.
void ParsePhpLimits(const wxString& reply, int64_t& uploadMax, int64_t& postMax);
// Up to four "%d.%d.%d.%d" parts from the start of the reply; the rest 0.
VersionNumber ParseSiteVersion(const wxString& reply);
// The decimal seconds of an ngettime reply; 0 when it is no number.
long ParseServerTime(const wxString& reply);
// The folder of a level-2 listing entry ("[nmeetings/]mt<hex>[/] [size mtime]") as
// "nmeetings/mt<hex>"; empty when the entry names no meeting folder.
wxString MeetingFolderOfEntry(const wxString& entry);
// Whether a meeting record that did not load was answered by the site (the
// HTTP status of its download) as missing or with a body that is no record:
// only then is its folder broken. A refused login, a server error or no
// answer at all says nothing about the meeting.
bool IsRecordMissingOrBroken(int httpStatus);

// A random meeting id from 1000 to 9999 (the program's generator) that ids
// does not hold; 0 when all 9000 are taken.
int PickMeetingId(const std::vector<int>& ids);

// The checks a room file's values must pass (they name pages and scripts).
bool IsValidPhpExt(const wxString& ext);       // [A-Za-z0-9]{1,8}
bool IsPlainFileName(const wxString& name);    // no path, not "." or ".."
bool IsWebAddress(const wxString& url);        // http:// or https://

}  // namespace roomrules
