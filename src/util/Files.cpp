/*
 * Locates the program's folders and moves whole files in and out of memory. Shipped paths derive
 * from ProgramLayout, user paths from the environment. ReadShippedText opens a located file and
 * hands it to ReadFile, which has ReadFileBytes collect the raw bytes and then decodes them;
 * WriteTextFile goes the other way under the same size limit. CopyFolder drives a FolderCopier,
 * whose callbacks mirror the entries they are given and record a failure in failed_.
 */
#include "util/Files.h"

#include "platform/PrivateFolder.h"
#include "platform/ProgramLayout.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

wxString GetTempFolder()
{
    const wxString folder = PrivateTempFolderPath();
    if (folder.empty())
        FatalErrorText("Couldn't get temp path.");
    wxString why;
    if (!EnsurePrivateFolder(folder, &why))
        FatalErrorText(wxString::Format("Couldn't create temp directory '%s'.", folder) + " (" + why + ")");
    return folder + "/";
}

wxString GetUserDataFolder(const wxString& sub, bool create)
{
    wxString base;
    // A variable that is set but empty counts as unset, as an empty base would put the folder
    // directly below the root.
    if (!wxGetEnv("XDG_DATA_HOME", &base) || base.empty()) base = wxGetHomeDir() + "/.local/share";
    const wxString folder = base + "/Olvessa/dravo/" + sub;
    if (create && !wxDirExists(folder)) wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

wxString GetDataFolder()
{
    return wxString::FromUTF8(ProgramLayout::Own().data.c_str()) + "/";
}

wxString ShippedFile(const wxString& path)
{
    return path.StartsWith("/") ? path : GetDataFolder() + path;
}

wxString GetLocaleFolder()
{
    return wxString::FromUTF8(ProgramLayout::Own().locale.c_str());
}

wxString GetManualFolder()
{
    return wxString::FromUTF8(ProgramLayout::Own().manual.c_str());
}

bool ReadShippedText(const wxString& name, wxString& text, bool* missing)
{
    const wxString path = ShippedFile(name);
    const bool found = wxFileName::FileExists(path);
    // Written before either outcome returns, so the caller's flag needs no initial value.
    if (missing) *missing = !found;
    if (!found) return false;
    wxFileInputStream stream(path);
    return stream.IsOk() && ReadFile(stream, text, wxConvUTF8);
}

bool WriteTextFile(wxOutputStream& stream, const wxString& text, const wxMBConv& conv)
{
    const wxScopedCharBuffer bytes = text.mb_str(conv);
    // A failed conversion yields an empty buffer, so no bytes for a non-empty text means failure.
    if (!text.empty() && bytes.length() == 0) {
        Log("Error in unicode conversion");
        return false;
    }
    // The limit counts encoded bytes, not characters: 6,000,000 letters "é" make 12,000,000 bytes
    // in UTF-8 and are refused.
    if (bytes.length() > kMaxTextFileBytes) {
        ReportError(_("Couldn't write the file: its text is larger than %d bytes."), int(kMaxTextFileBytes));
        return false;
    }
    stream.Write(bytes.data(), bytes.length());
    if (stream.GetLastError() != wxSTREAM_NO_ERROR) {
        ReportError(_("Error in writing data. Error code=%d"), int(stream.GetLastError()));
        return false;
    }
    return true;
}

bool ReadFileBytes(wxInputStream& stream, std::vector<char>& out)
{
    // Streams that cannot tell their size (network, pipes) are read to their
    // end in pieces; the size limit holds either way.
    wxFileOffset size = stream.GetLength();
    // An unknown size is negative and passes here; the check inside the loop then enforces the
    // limit.
    if (size > wxFileOffset(kMaxTextFileBytes)) {
        ReportError("ReadFile: file size too large");
        return false;
    }
    std::vector<char> data;
    if (size > 0)
        data.reserve(size_t(size) + 1);
    char chunk[65536];
    while (true) {
        stream.Read(chunk, sizeof chunk);
        size_t got = stream.LastRead();
        if (got > 0) {
            if (data.size() + got > kMaxTextFileBytes) {
                ReportError("ReadFile: file size too large");
                return false;
            }
            data.insert(data.end(), chunk, chunk + got);
        }
        // Tested after the bytes are stored, because the last piece can arrive together with the
        // end of the stream: a 100,000-byte file comes as 65,536 and then 34,464 bytes.
        if (got == 0 || !stream.IsOk())
            break;
    }
    // The end of the stream is an error state too, so only a read error counts as failure.
    if (stream.GetLastError() == wxSTREAM_READ_ERROR) {
        ReportError("ReadFile: couldn't read the data");
        return false;
    }
    const auto end = std::find(data.begin(), data.end(), '\0');
    data.erase(end, data.end());
    out.swap(data);
    return true;
}

bool ReadFile(wxInputStream& stream, wxString& out, const wxMBConv& conv)
{
    std::vector<char> data;
    if (!ReadFileBytes(stream, data))
        return false;
    // The length is passed because the vector holds no terminating NUL.
    wxString text(data.data(), conv, data.size());
    // A decoder may let through values that are no character (the toolkit's
    // UTF-8 takes surrogates and values past U+10FFFF): such text could not
    // be written back.
    if ((data.size() >= 2 && text.empty()) || !IsUnicodeText(text)) {
        Log("Error in unicode conversion");
        return false;
    }
    out = text;
    return true;
}

FolderCopier::FolderCopier(const wxString& source, const wxString& target)
    : source_(source), target_(target)
{
}

wxString FolderCopier::TargetPath(const wxString& path) const
{
    // Source "/a" and target "/b" turn "/a/x/y.txt" into "/b/x/y.txt".
    wxString rest = path.Mid(source_.length());
    rest.Replace("\\", "/");
    return target_ + rest;
}

wxDirTraverseResult FolderCopier::OnFile(const wxString& path)
{
    if (wxCopyFile(path, TargetPath(path), true))
        return wxDIR_CONTINUE;
    failed_ = true;
    return wxDIR_STOP;
}

wxDirTraverseResult FolderCopier::OnDir(const wxString& path)
{
    // The traversal reports a folder before its contents, so the parent folder has been handled by
    // now and a single-level Mkdir is enough.
    wxString target = TargetPath(path);
    if (wxFileName::DirExists(target) || wxFileName::Mkdir(target, 0777, 0))
        return wxDIR_CONTINUE;
    failed_ = true;
    return wxDIR_STOP;
}

bool CopyFolder(const wxString& source, const wxString& target)
{
    wxDir dir(source);
    if (!dir.IsOpened())
        return false;
    FolderCopier copier(source, target);
    dir.Traverse(copier, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // Traverse returns a file count, not success, hence the flag. Files copied before a stop stay
    // in target.
    return !copier.Failed();
}
