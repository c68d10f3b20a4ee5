// Files and folders shared by the whole program: the private temp folder, the
// program's shipped data, whole text files and folder copies.
#pragma once

#include <vector>
#include <wx/dir.h>
#include <wx/string.h>

class wxInputStream;
class wxOutputStream;
class wxMBConv;

// Largest text file the program reads or writes whole.
constexpr size_t kMaxTextFileBytes = 10485760;

// The program's private temp folder "dravo_tmp" (with a trailing "/"), created
// when missing. Ends the process through FatalError when it cannot be had or
// belongs to another user. Any thread.
wxString GetTempFolder();

// The user's own data folder "$XDG_DATA_HOME/Olvessa/dravo/" (else below
// ~/.local/share), with a trailing "/"; sub is a folder inside it (with its
// own trailing "/"). Created when missing if create is set; what the program
// writes for the user lives here, as the folders beside the program may be
// read-only.
wxString GetUserDataFolder(const wxString& sub = wxString(), bool create = true);

// The folder of the program's shipped data (res/, img/, files/, dravo.swf),
// with a trailing "/", found from where the program runs and never from the
// working folder. Any thread.
wxString GetDataFolder();

// The path of a shipped file or folder named relative to the data folder
// ("res/about.html", "files/scripts"); a path that is already absolute (a
// file the user chose) is returned unchanged. Any thread.
wxString ShippedFile(const wxString& path);

// The folder of the program's language catalogs (no trailing "/"), found from
// where the program runs.
wxString GetLocaleFolder();

// The folder of the program's HTML manual (no trailing "/"), found from where
// the program runs.
wxString GetManualFolder();

// Reads a shipped text file (named as for ShippedFile) whole as UTF-8 into
// text. False when it cannot be read: missing, when given, is then set when
// there is no such file (nothing is logged for it) and cleared when the file
// is there but unreadable, too large or not UTF-8. Any thread.
bool ReadShippedText(const wxString& name, wxString& text, bool* missing = nullptr);

// Converts the text and writes it to the stream. False, reported, on a
// conversion or write failure or a text above kMaxTextFileBytes.
bool WriteTextFile(wxOutputStream& stream, const wxString& text, const wxMBConv& conv);

// Reads the whole stream (at most kMaxTextFileBytes) into out, up to its
// first NUL byte, as a C string would end. False, reported, when it is too
// large or unreadable.
bool ReadFileBytes(wxInputStream& stream, std::vector<char>& out);

// Reads the whole stream (at most kMaxTextFileBytes) and converts it into out.
// False when it is too large, unreadable or not valid in the encoding; out is
// then left unchanged.
bool ReadFile(wxInputStream& stream, wxString& out, const wxMBConv& conv);

// Copies everything below source into target (one of the two ending with a
// separator). True only when every file and folder was copied.
bool CopyFolder(const wxString& source, const wxString& target);

class FolderCopier : public wxDirTraverser {
public:
    FolderCopier(const wxString& source, const wxString& target);
    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;
    bool Failed() const { return failed_; }

private:
    wxString TargetPath(const wxString& path) const;
    wxString source_;
    wxString target_;
    bool failed_ = false;
};
