/*
 * Walks a local folder and sends what it finds to the site, keeping the folder layout below the
 * remote folder. wxDir::Traverse calls OnDir and OnFile, which map local paths with RemotePath; a
 * file then goes out at once through Send or into batch_, which Finish sees through after the
 * traversal. cancelled_ and failed_ are the shared state: once either is set, further callbacks
 * stop and Finish returns false. SkipName and SendTogether affect only files met after the call.
 */
#include "net/UploadTraverser.h"

#include "net/ShippedScripts.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/wfstream.h>

UploadTraverser::UploadTraverser(SiteConnection* site, const wxString& localRoot, const wxString& remoteFolder,
                                 const wxString& phpExtension, const wxString& defaultPage, bool viaFtp,
                                 const wxString& permission, SiteProgress* display, int startCount,
                                 bool skipScripts)
    : countOnly_(false),
      localRoot_(localRoot),
      remoteFolder_(remoteFolder.empty() ? wxString() : AddTrailingSlash(remoteFolder)),
      display_(display),
      count_(startCount),
      permission_(permission),
      site_(site),
      viaFtp_(viaFtp),
      phpExtension_(phpExtension),
      defaultPage_(defaultPage),
      skipScripts_(skipScripts)
{
    // OnFile and OnDir turn their paths the same way, so RemotePath can match this prefix.
    localRoot_.Replace("\\", "/");
}

wxString UploadTraverser::RemotePath(const wxString& path) const
{
    wxString relative = path;
    // With root "C:/site" and remote folder "www/", "C:/site/img/a.png" becomes "/img/a.png", then
    // "img/a.png", then "www/img/a.png".
    if (relative.StartsWith(localRoot_)) relative = relative.Mid(localRoot_.length());
    while (relative.StartsWith("/")) relative = relative.Mid(1);
    return remoteFolder_ + relative;
}

bool UploadTraverser::Step()
{
    if (StepProgress(display_, count_)) return true;
    cancelled_ = true;
    return false;
}

wxDirTraverseResult UploadTraverser::OnFile(const wxString& filePath)
{
    if (cancelled_ || failed_) return wxDIR_STOP;
    wxString path = filePath;
    path.Replace("\\", "/");
    const wxFileName name(path, wxPATH_UNIX);
    if (name.GetFullName().StartsWith("_") || skipNames_.Index(name.GetFullName()) != wxNOT_FOUND) {
        ++count_;
        return wxDIR_CONTINUE;
    }
    const wxString ext = name.GetExt().Lower();
    // A substring test on the lowered extension, so "php5" and "aspx" are passed over as well.
    if (skipScripts_ && (ext.Contains("php") || ext.Contains("exe") || ext.Contains("asp"))) {
        ++count_;
        return wxDIR_CONTINUE;
    }
    if (countOnly_) return wxDIR_CONTINUE;

    // Opened even for the batch, which gets only the path: an unreadable file stops the traversal
    // here.
    wxFileInputStream input(filePath);
    if (!input.IsOk()) {
        ReportError(_("Couldn't read file '%s'."), filePath);
        failed_ = true;
        return wxDIR_STOP;
    }
    const wxString remote = DeployedScriptName(RemotePath(path), phpExtension_);

    if (together_) {
        batch_.AddFormUpload(site_->GetHttp(), site_->ScriptUploadUrl(remote, permission_), filePath);
        return wxDIR_CONTINUE;
    }
    if (!Step()) return wxDIR_STOP;
    if (!site_) return wxDIR_CONTINUE;

    return Send(filePath, input, remote);
}

void UploadTraverser::SendTogether()
{
    // The batch goes over HTTP only; with FTP or without a site, OnFile keeps handling the files
    // one by one.
    together_ = site_ && !viaFtp_;
    if (together_) batch_.Start();
}

bool UploadTraverser::Finish()
{
    if (cancelled_ || failed_) return false;
    const TransferBatch::Outcome outcome =
        batch_.Run([this](bool sent) { return sent ? Step() : ShowProgress(display_, count_); });
    // Set here as well, since a Cancel seen by ShowProgress does not pass through Step.
    if (outcome == TransferBatch::kCancelled) {
        cancelled_ = true;
        return false;
    }
    if (outcome == TransferBatch::kFailed) {
        ReportError("%s", batch_.GetErrorMessage());
        failed_ = true;
        return false;
    }
    return true;
}

wxDirTraverseResult UploadTraverser::Send(const wxString& filePath, wxInputStream& input, const wxString& remote)
{
    UrlTransfer& client = viaFtp_ ? site_->GetFtp() : site_->GetHttp();
    while (true) {
        // The client holds a pointer to record, so the callback is taken off again before record
        // goes out of scope at the end of each attempt.
        TransferProgress record(display_, count_, display_ ? display_->GetRange() : 0, ProgressNow(), 0);
        if (display_) client.SetProgressCallback(UrlTransfer::DefaultProgress, &record);
        const bool sent = viaFtp_ ? site_->FtpUploadFile(remote, input, false)
                                  : site_->ScriptUploadFile(filePath, remote, permission_, false);
        client.SetProgressCallback(nullptr, nullptr);
        if (sent) return wxDIR_CONTINUE;
        // Cancel in the transfer's progress is the user's Cancel of the upload:
        // no message, but the caller must not take the stop for success.
        if (client.WasCancelled()) {
            cancelled_ = true;
            return wxDIR_STOP;
        }
        const wxString name = wxFileName(filePath).GetFullName();
        const SiteFailureCause cause = ClassifySiteFailure(client, viaFtp_ ? wxString() : site_->GetReplyText());
        const wxString failure = wxString::Format(_("Couldn't upload '%s'."), name) + "\n" + client.GetErrorText();
        if (!AskResumeTransfer(failure, _("Message"), cause)) {
            if (viaFtp_)
                ReportError(_("Couldn't upload file '%s' with FTP."), name);
            else
                ReportError(_("Couldn't upload '%s'"), name);
            failed_ = true;
            return wxDIR_STOP;
        }
        // An FTP attempt may have read part of input: after 600 of 1000 bytes, a retry without
        // this would start at byte 600.
        input.SeekI(0);
    }
}

wxDirTraverseResult UploadTraverser::OnDir(const wxString& dirPath)
{
    if (cancelled_ || failed_) return wxDIR_STOP;
    wxString path = dirPath;
    path.Replace("\\", "/");
    // wxDIR_IGNORE passes over the whole folder, so OnFile does not see the files in it.
    if (wxFileName(path, wxPATH_UNIX).GetFullName().StartsWith("_")) return wxDIR_IGNORE;
    // FTP uploads create missing folders as they go (CURLOPT_FTP_CREATE_MISSING_DIRS), so a folder
    // without files to send is not made there.
    if (countOnly_ || !site_ || viaFtp_) return wxDIR_CONTINUE;
    const wxString remote = RemotePath(path);
    if (!site_->ScriptMakeDir(remote, defaultPage_, permission_, true)) {
        ReportError(_("Couldn't create directory '%s'."), remote);
        failed_ = true;
        return wxDIR_STOP;
    }
    return wxDIR_CONTINUE;
}
