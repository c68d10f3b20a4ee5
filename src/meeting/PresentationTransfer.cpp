/*
 * Uploads a presentation step by step, and downloads one as a record with local thumbnails. Local
 * names are the slide name plus a number; site names are built from the id instead, and both
 * directions translate between the two. A download reads the XML first, since the record's names
 * go into the local paths, checks them, and only then creates the folder and fetches what it
 * lacks. The transfers share the connection's one HTTP object, which also supplies the error
 * details for the messages.
 */
#include "meeting/PresentationTransfer.h"

#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationFile.h"
#include "meeting/PresentationFolder.h"
#include "meeting/PresentationItem.h"
#include "meeting/SlideThumbnail.h"
#include "net/SiteConnection.h"
#include "net/TransferBatch.h"
#include "net/TransferProgress.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <string>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

// Owner writes, others read: on a shared host no other account may rewrite an uploaded file.
const char* const kUploadPermission = "644";
// Written without a leading dot, since the formats put one before it; SlideNamePrefix looks for
// the same text, so the two must change together.
const char* const kThumbnailType = "prv.JPG";

// The site name of a local slide file: the slide name replaced by "{id}_".
wxString RemoteName(const wxString& localName, const wxString& slideName, const wxString& id)
{
    // "Slide3.JPG" with slide name "Slide" and id "1a2b" becomes "1a2b_3.JPG".
    wxString name = localName;
    name.Replace(slideName, id + "_");
    return name;
}

wxString FirstSlideName(const wxString& localFolder, const wxString& slideType)
{
    // Whichever file comes first will do, as its number is cut off; no file gives an empty name.
    const wxArrayString files = FilesWithExtension(localFolder, slideType);
    return files.empty() ? wxString() : SlideNamePrefix(files[0]);
}

// Sends one local file when it exists; true also when there is none.
bool UploadFile(SiteConnection& connection, const wxString& localPath, const wxString& remotePath,
                SiteProgress* display, int progressStep)
{
    if (!wxFileName::FileExists(localPath))
        return true;
    TransferProgress progress(display, progressStep, display ? display->GetRange() : 0, 0, 0);
    connection.GetHttp().SetProgressCallback(UrlTransfer::DefaultProgress, &progress);
    return connection.ScriptUploadFile(localPath, remotePath, kUploadPermission, false);
}

bool WriteBytes(const wxString& path, const char* data, size_t length)
{
    wxFFile file;
    {
        // Mutes the library's message for the open alone; the program's own follows below.
        wxLogNull quiet;
        file.Open(path, "wb");
    }
    if (!file.IsOpened()) {
        ReportError(_("Couldn't open file '%s'."), path);
        return false;
    }
    // Output is buffered, so a full disk may show only when Close flushes; both results count.
    if (file.Write(data, length) != length || !file.Close()) {
        ReportError(_("Couldn't write to file '%s'."), path);
        return false;
    }
    return true;
}

void RemoveIfExists(const wxString& path)
{
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

// Counts the local thumbnails "{slide name}*.prv.JPG".
int CountThumbnails(const wxString& folder, const wxString& slideName)
{
    int count = 0;
    const wxString suffix = wxString(".") + kThumbnailType;
    // Only the end of the name is matched, so full slides come along and the suffix test sorts
    // them out: Slide1.JPG, Slide1.prv.JPG and Slide2.prv.JPG count as 2.
    for (const wxString& file : FilesWithExtension(folder, "JPG")) {
        const wxString name = file.AfterLast('/');
        if (name.StartsWith(slideName) && name.EndsWith(suffix))
            ++count;
    }
    return count;
}

wxString ThumbnailPath(const PresentationItem& record, const wxString& localFolder, int slide)
{
    return wxString::Format("%s/%s%d.%s", localFolder, record.slideName, slide, kThumbnailType);
}

// Makes slide i's thumbnail from the full JPEG slide, for a slide whose
// thumbnail the site does not have; a slide of another type gets nothing.
bool MakeThumbnailFromSlide(SiteConnection& connection, const PresentationItem& record,
                            const wxString& remoteFolder, const wxString& id, const wxString& localFolder, int slide)
{
    // Case is ignored for the test only; the names below keep the type as the record spells it.
    if (record.slideType.Lower() != "jpg")
        return true;
    UrlTransfer& http = connection.GetHttp();
    const wxString remoteSlide = JoinPath(remoteFolder, wxString::Format("%s_%d.%s", id, slide, record.slideType));
    size_t length = 0;
    const char* data = connection.ReadSiteData(remoteSlide, &length, false);
    if (!data) {
        ReportError(_("Couldn't download '%s'.\nError code=%d\nError Message=%s"), remoteSlide,
                    http.GetResponseCode(), http.GetErrorText());
        return false;
    }
    const wxString slidePath =
        wxString::Format("%s/%s%d.%s", localFolder, record.slideName, slide, record.slideType);
    // With the older copy removed, a failed open leaves no outdated slide under this name.
    RemoveIfExists(slidePath);
    if (!WriteBytes(slidePath, data, length))
        return false;
    wxImage image;
    // The image is read back from the file just written, which stays in the folder beside the
    // thumbnail.
    if (!LoadSlideForThumbnail(image, slidePath)) {
        ReportError(_("Couldn't read file '%s'."), slidePath);
        return false;
    }
    if (!MakeThumbnail(image))
        return false;
    // This is the path the batch download would have filled, so CountThumbnails finds the file
    // next time.
    const wxString thumbnail = ThumbnailPath(record, localFolder, slide);
    if (!SaveThumbnail(image, thumbnail)) {
        ReportError(_("Couldn't write to file '%s'."), thumbnail);
        return false;
    }
    return true;
}

// Gets every slide's thumbnail from the site, several at once, or makes it
// from the full JPEG slide where the site has none. False on a failure
// (reported) and on Cancel.
bool FetchThumbnails(SiteConnection& connection, const PresentationItem& record, const wxString& remoteFolder,
                     const wxString& id, const wxString& localFolder, int count)
{
    auto progress = GetPresentationDialogs().OpenProgress(
        _("Progress"), wxString::Format(_("Downloading '%s'..."), record.presentationName), count);
    TransferBatch batch;
    for (int slide = 1; slide <= count; ++slide) {
        const wxString remoteThumbnail =
            JoinPath(remoteFolder, wxString::Format("%s_%d.%s", id, slide, kThumbnailType));
        // A missing thumbnail is normal for slides of other types.
        const wxString url = JoinPath(connection.GetSiteUrl(), remoteThumbnail);
        batch.AddDownload(connection.GetHttp(), url, UrlTransfer::AddressForLog(url),
                          ThumbnailPath(record, localFolder, slide), true);
    }
    int done = 0;
    // The callback moves the bar by fetched files only and hands the display's answer back to the
    // batch, so that Cancel can end it.
    const TransferBatch::Outcome outcome =
        batch.Run([&](bool fetched) { return progress->Update(done += fetched ? 1 : 0); });
    // Cancel is the user's own choice and brings no error message.
    if (outcome == TransferBatch::kCancelled)
        return false;
    if (outcome == TransferBatch::kFailed) {
        ReportError(_("Couldn't download '%s'.\nError code=%d\nError Message=%s"), batch.GetFailedName(),
                    int(batch.GetFailedStatus()), batch.GetErrorText());
        return false;
    }
    // Only after the batch is it known which files the site lacked; each gap on disk is then tried
    // from its full slide.
    for (int slide = 1; slide <= count; ++slide) {
        if (!wxFileName::FileExists(ThumbnailPath(record, localFolder, slide)) &&
            !MakeThumbnailFromSlide(connection, record, remoteFolder, id, localFolder, slide))
            return false;
    }
    // Slides without a fetched thumbnail did not move the bar above, so it is brought to its end
    // here.
    progress->Update(count);
    return true;
}

// The names the download builds local paths from must stay inside the folder.
bool HasSafeNames(const PresentationItem& record, const wxString& id)
{
    // The id asked for and the record's id are checked separately, because Read may have replaced
    // the latter with the one in the XML.
    return IsPresentationId(id) && IsPresentationId(record.id) && IsPlainNamePart(record.slideName) &&
           IsPlainNamePart(record.slideType);
}

}  // namespace

bool UploadSlideFiles(SiteConnection& connection, const wxString& remoteFolder, const wxString& id,
                      const wxString& slideType, const wxString& localFolder, const wxString& slideName, int step,
                      SiteProgress* progressDisplay, int progressStep)
{
    wxBusyCursor busy;
    const wxString name = slideName.empty() ? FirstSlideName(localFolder, slideType) : slideName;
    wxArrayString localNames;
    if (step == 0) {
        localNames.Add(name + ".xml");
    } else {
        localNames.Add(wxString::Format("%s%d.%s", name, step, slideType));
        localNames.Add(wxString::Format("%s%d.%s", name, step, kThumbnailType));
    }
    for (const wxString& localName : localNames) {
        // The XML name takes no underscore: RemoteName would give "1a2b_.xml", which
        // PresentationIdFromFileName refuses.
        const wxString remoteName = step == 0 ? id + ".xml" : RemoteName(localName, name, id);
        if (!UploadFile(connection, localFolder + "/" + localName, JoinPath(remoteFolder, remoteName), progressDisplay,
                        progressStep))
            return false;
    }
    return true;
}

// For 3 slides the steps are 0 to 3 and full success returns 4; a failure at step 2 returns -2,
// and a Cancel before step 2 returns 2 with cancelled set.
int UploadPresentation(SiteConnection& connection, wxWindow* /*parent*/, const wxString& remoteFolder, const wxString& id,
                       const wxString& slideType, const wxString& localFolder, const wxString& slideName,
                       int slideCount, bool& cancelled)
{
    wxBusyCursor busy;
    LogVerbose("Uploading presentation");
    cancelled = false;
    auto progress = GetPresentationDialogs().OpenProgress(
        _("Progress"), wxString::Format(_("Uploading '%s'..."), slideName), slideCount);
    for (int step = 0; step <= slideCount; ++step) {
        const wxString label = wxString::Format("%s%d", slideName, step);
        // Asked before anything of this step is sent, so step equals the number of steps finished;
        // files already sent stay on the site.
        if (!progress->Update(step, wxString::Format(_("Uploading '%s'..."), label))) {
            cancelled = true;
            return step;
        }
        if (!UploadSlideFiles(connection, remoteFolder, id, slideType, localFolder, slideName, step,
                              progress.get(), step)) {
            UrlTransfer& http = connection.GetHttp();
            wxString why = http.GetErrorText();
            if (why.empty())
                why = connection.GetReplyText().Left(200);  // the script's own refusal
            ReportError(_("Couldn't upload '%s'.\nError code=%d\nError Message=%s"), localFolder, http.GetLastCode(),
                        why);
            return -step;
        }
    }
    return slideCount + 1;
}

bool PresentationIdFromFileName(const wxString& fileName, wxString& id)
{
    // Case counts: "1a2b.xml" gives "1a2b", while "1a2b.XML" and "notes.xml" are refused and leave
    // id untouched.
    if (!fileName.EndsWith(".xml"))
        return false;
    const wxString stem = fileName.Left(fileName.length() - 4);
    if (!IsPresentationId(stem))
        return false;
    id = stem;
    return true;
}

bool DownloadPresentation(SiteConnection& connection, PresentationItem& record, const wxString& remoteFolder,
                          const wxString& id, const wxString& xmlPath)
{
    PresentationFile file(xmlPath, &connection, record);
    const bool loaded = file.Load();
    // This must come before any local path is built from the record. A load that failed goes on to
    // the count, where a record still without titles is refused.
    if (loaded && !HasSafeNames(record, id)) {
        ReportError(_("Couldn't load presentation from %s."), xmlPath);
        return false;
    }
    const int count = record.GetSlideCount();
    if (count == 0) {
        ReportError(_("Empty presentation '%s'."), record.presentationName);
        return false;
    }
    const wxString localFolder = PresentationFolderPath(id);
    bool complete = false;
    if (wxFileName::DirExists(localFolder)) {
        // Only the number is compared: 5 thumbnails for 5 slides skip the download, while 4 fetch
        // the whole set again. That is how a download that broke off is taken up at the next call.
        complete = CountThumbnails(localFolder, record.slideName) == count;
    } else if (!MakeFolder(localFolder)) {
        ReportError(_("Couldn't create directory '%s'."), localFolder);
        return false;
    }
    if (!complete && !FetchThumbnails(connection, record, remoteFolder, id, localFolder, count))
        return false;
    // Runs in slide order once the missing thumbnails have had their turn; files count from 1, so
    // slide 1 belongs to titles[0].
    for (int slide = 1; slide <= count; ++slide)
        AppendSlideThumbnail(record, localFolder, slide);
    return true;
}
