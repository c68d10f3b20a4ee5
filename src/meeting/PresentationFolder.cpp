/*
 * Manages the local folders of presentations and the file names in them. A folder is listed once
 * into FolderFiles, which then answers look-ups by name or extension from memory, so files added
 * later do not show. Text checks decide whether an id or a name may become part of a path, and the
 * delete functions apply them before they remove anything. Deleting takes the plain files and then
 * the emptied folder, without descending into subfolders.
 */
#include "meeting/PresentationFolder.h"

#include "util/Files.h"
#include "util/Log.h"

#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

wxString PresentationFolderPath(const wxString& id)
{
    return GetTempFolder() + id;
}

wxString SlideNamePrefix(const wxString& path)
{
    wxString name = path.AfterLast('/');
    const int thumbnail = name.Find("prv.JPG");
    if (thumbnail != wxNOT_FOUND) {
        // The extra 1 drops the dot before "prv.JPG": in "Slide12.prv.JPG" the match is at 8, so 7
        // characters stay.
        name = thumbnail > 0 ? name.Left(thumbnail - 1) : wxString();
    } else {
        const int dot = name.Find('.', true);
        if (dot != wxNOT_FOUND)
            name = name.Left(dot);
    }
    // "Slide12" shrinks to "Slide"; a name made of digits alone ends as an empty prefix.
    size_t end = name.length();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    return name.Left(end);
}

// No dot or separator passes, so an accepted id names an entry directly inside the temp folder.
bool IsPresentationId(const wxString& id)
{
    if (id.empty() || id.length() > 16)
        return false;
    for (wxUniChar c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool IsPlainNamePart(const wxString& text)
{
    if (text.empty() || text == "." || text.Contains(".."))
        return false;
    for (wxUniChar c : text) {
        // A C path string ends at a NUL, so the system would see a shorter name than the one
        // checked.
        if (c == '/' || c == '\\' || c == 0)
            return false;
    }
    return true;
}

wxArrayString FilesWithExtension(const wxString& folder, const wxString& extension)
{
    return FolderFiles(folder).WithExtension(extension);
}

FolderFiles::FolderFiles(const wxString& folder) : folder_(folder)
{
    wxDir dir(folder);
    wxString entry;
    for (bool more = dir.IsOpened() && dir.GetFirst(&entry, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry)) {
        names_.Add(entry);
        exact_.insert(entry);
        // emplace keeps the entry already there, so of "A.jpg" and "a.JPG" the one listed first
        // wins.
        byLower_.emplace(entry.Lower(), entry);
    }
}

wxString FolderFiles::Find(const wxString& name) const
{
    if (exact_.count(name))
        return folder_ + "/" + name;
    const auto found = byLower_.find(name.Lower());
    return found == byLower_.end() ? wxString() : folder_ + "/" + found->second;
}

wxArrayString FolderFiles::WithExtension(const wxString& extension) const
{
    wxArrayString paths;
    const wxString suffix = "." + extension;
    for (const wxString& entry : names_) {
        if (entry.length() > suffix.length() && entry.Right(suffix.length()).IsSameAs(suffix, false))
            paths.Add(folder_ + "/" + entry);
    }
    return paths;
}

bool MakeFolder(const wxString& path)
{
    wxLogNull quiet;  // callers report in the program's own words
    return wxFileName::Mkdir(path, wxS_DIR_DEFAULT);
}

namespace {

// Deletes the plain files of the folder, whatever their names, and then the
// folder; folders inside are not entered, so such a folder keeps it. True
// when the folder is gone.
bool RemoveFolderOfFiles(const wxString& path)
{
    wxDir dir(path);
    wxString entry;
    wxArrayString files;
    for (bool more = dir.IsOpened() && dir.GetFirst(&entry, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
        files.Add(path + "/" + entry);
    // The names were gathered first because deleting during a listing could disturb it. Single
    // failures are ignored, as rmdir refuses a folder that still holds something.
    for (const wxString& file : files)
        wxRemoveFile(file);
    return rmdir(path.fn_str()) == 0;
}

}  // namespace

void RemoveTemporarySlideCopies()
{
    const wxString temp = GetTempFolder();
    wxLogNull quiet;
    wxDir dir(temp);
    wxString entry;
    wxArrayString folders, files;
    for (bool more = dir.IsOpened() && dir.GetFirst(&entry, wxString(), wxDIR_DIRS | wxDIR_FILES); more;
         more = dir.GetNext(&entry)) {
        // Other things may live in the temp folder, so the name decides: a folder "1a2b" and a
        // file "1a2b.ppt" go, but a file "1a2b" without an extension stays.
        if (wxFileName::DirExists(temp + entry)) {
            if (IsPresentationId(entry))
                folders.Add(entry);
        } else if (IsPresentationId(entry.BeforeFirst('.')) && entry.Contains(".")) {
            files.Add(entry);  // a presentation copied for the converter by a run that broke off
        }
    }
    for (const wxString& folder : folders)
        if (!RemoveFolderOfFiles(temp + folder))
            Log("Couldn't delete directory '%s'.", temp + folder);
    for (const wxString& file : files)
        wxRemoveFile(temp + file);
}

void DeleteDirectoryTree(const wxString& name, const wxString& folder)
{
    wxBusyCursor busy;
    LogVerbose("Deleting: '%s'", name);
    // The parts are joined without a separator, so folder must end in one.
    const wxString path = (folder.empty() ? GetTempFolder() : folder) + name;
    LogVerbose("Deleting directory: '%s'", path);
    if (!IsPlainNamePart(name)) {
        ReportError(_("Couldn't delete directory '%s'."), path);
        return;
    }
    // A folder that is already gone counts as deleted and is not reported.
    if (wxFileName::DirExists(path) && !RemoveFolderOfFiles(path))
        ReportError(_("Couldn't delete directory '%s'."), path);
    LogVerbose("Deleting directory done");
}
