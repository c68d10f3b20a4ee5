// The local side of a presentation: its folder in the program's temp folder,
// the names of its slide files and the checks on names that come from outside.
// GUI thread only (DeleteDirectoryTree shows the busy cursor).
#pragma once

#include <map>
#include <set>
#include <wx/arrstr.h>
#include <wx/string.h>

// The temp folder followed directly by the id (no trailing separator).
wxString PresentationFolderPath(const wxString& id);

// The slide-name prefix of a slide file: the file name without ".prv.JPG" or
// its extension, and without trailing digits ("Slide12.prv.JPG" -> "Slide").
wxString SlideNamePrefix(const wxString& path);

// True for a presentation id as this program makes them: 1 to 16 lower-case
// hexadecimal digits.
bool IsPresentationId(const wxString& id);
// True for a text that can stand as one part of a file name: not empty, no
// "/", no "\", no NUL, not "." or "..", no ".." inside.
bool IsPlainNamePart(const wxString& text);

// The plain files of folder whose extension equals extension ignoring case,
// as full paths in the order the folder lists them.
wxArrayString FilesWithExtension(const wxString& folder, const wxString& extension);

// The plain files of a folder, listed once for many look-ups: a converted
// presentation's folder is searched for every slide's files.
class FolderFiles {
public:
    explicit FolderFiles(const wxString& folder);
    // The path of the file whose name equals name ignoring case (an exact
    // match first); empty when there is none. The slide converter's files are
    // found this way, whatever case it gave them.
    wxString Find(const wxString& name) const;
    // As FilesWithExtension, as the folder was when it was listed.
    wxArrayString WithExtension(const wxString& extension) const;

private:
    wxString folder_;
    wxArrayString names_;                   // in the order the folder lists them
    std::set<wxString> exact_;              // the same names
    std::map<wxString, wxString> byLower_;  // the first name of each lower-case spelling
};

// Creates the folder (mode 0777 less the umask); false, quietly, when it cannot.
bool MakeFolder(const wxString& path);

// Removes the slide copies of this run from the temp folder: the folders of
// presentations (downloaded again when a meeting needs them) and copies made
// for the converter. Quiet: called as the program ends.
void RemoveTemporarySlideCopies();

// Deletes the plain files of the folder folder + name (folder empty: the temp
// folder) and then the folder; reports "Couldn't delete directory '%s'." when
// the folder stays. A name that is not a plain name part is refused the same
// way, so that a name from outside cannot reach another folder.
void DeleteDirectoryTree(const wxString& name, const wxString& folder);
