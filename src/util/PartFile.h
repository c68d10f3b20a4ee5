// A download's local file while it arrives: written under a hidden name beside
// its target and given the target's name only once whole, so that a failed or
// cancelled download leaves nothing that a later step (a count of files by
// name, an import of a copy) takes for a complete file.
#pragma once

#include <wx/string.h>

class PartFile {
public:
    PartFile() = default;
    ~PartFile() { Discard(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the hidden file beside target (mode 0666 less the umask, as a
    // new file gets); false when the folder cannot take it. An open part is
    // discarded first.
    bool Create(const wxString& target);
    bool IsOpen() const { return fd_ >= 0; }
    // The open file's descriptor, owned here; -1 when none is open.
    int Descriptor() const { return fd_; }
    // Empties the open file for a new attempt; false when it cannot be emptied.
    bool Truncate();
    // Closes the file, which keeps its hidden name until Commit or Discard;
    // false when the close failed (what was written may not all be there:
    // Discard it then).
    bool Close();
    // Closes the file where it is open and renames it over the target; false
    // (the part removed) when the close or the rename failed.
    bool Commit();
    // Closes and removes the part; the target stays as it was.
    void Discard();

private:
    int fd_ = -1;
    wxString path_;
    wxString target_;
};
