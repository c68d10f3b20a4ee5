// Uploads a local folder tree to the meeting site during wxDir::Traverse, by
// FTP or through the file service (mpost, mkdir), or only counts its files.
// GUI thread only; the progress display and connection belong to the caller.
#pragma once

#include "net/TransferBatch.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

class SiteConnection;
class SiteProgress;
class wxInputStream;

class UploadTraverser : public wxDirTraverser {
public:
    // A count-only traverser: nothing is created or sent.
    UploadTraverser() = default;
    // phpExtension is the site's extension without the dot; a .php file is sent
    // under it when it is set and not "php". skipScripts passes over files whose
    // extension contains php, exe or asp.
    UploadTraverser(SiteConnection* site, const wxString& localRoot, const wxString& remoteFolder,
                    const wxString& phpExtension, const wxString& defaultPage, bool viaFtp,
                    const wxString& permission, SiteProgress* display, int startCount, bool skipScripts);

    // Files of this name (in any folder) are passed over: they are not for the site.
    void SkipName(const wxString& name) { skipNames_.Add(name); }
    // Through the file service, the files are sent several at once: each starts
    // as the traversal finds it, on the batch's threads, while the traversal
    // goes on; folders are made as they are found, before any file in them.
    // Finish then waits for them, reports them and asks after a failure; a
    // traverser destroyed without Finish stops them (uploads already sent are
    // waited for).
    void SendTogether();
    // Sends the files the traversal has found, when they are sent together;
    // false when it failed (reported) or was cancelled.
    bool Finish();

    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;

    int GetCount() const { return count_; }
    bool IsCancelled() const { return cancelled_; }
    bool IsFailed() const { return failed_; }

private:
    // The path below the local root with the remote folder in front.
    wxString RemotePath(const wxString& path) const;
    // False when Cancel was pressed.
    bool Step();
    // Sends one file, asking whether to resume after a failure.
    wxDirTraverseResult Send(const wxString& filePath, wxInputStream& input, const wxString& remote);

    bool countOnly_ = true;
    wxString localRoot_;
    wxString remoteFolder_;
    SiteProgress* display_ = nullptr;
    int count_ = 0;
    bool cancelled_ = false;
    bool failed_ = false;
    wxString permission_;
    SiteConnection* site_ = nullptr;
    bool viaFtp_ = false;
    wxString phpExtension_;  // without the dot
    wxString defaultPage_;
    bool skipScripts_ = false;
    wxArrayString skipNames_;
    bool together_ = false;
    TransferBatch batch_;
};
