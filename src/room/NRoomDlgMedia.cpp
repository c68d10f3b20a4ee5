// The room's media on its site: the logo, the host's and the room's pictures,
// the banner, the viewer background and the waiting music, copied from local
// files into the room folder under fixed names.
#include "room/NRoomDlg.h"

#include "meeting/MeetingHost.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "options/ProfilePicture.h"
#include "room/BackgroundFile.h"
#include "room/RoomSiteRules.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <memory>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

namespace {

// The viewer shows the logo at this size.
constexpr int kLogoWidth = 116;
constexpr int kLogoHeight = 30;

// Removes a file of the temp folder when it goes.
class TempFile {
public:
    explicit TempFile(const wxString& path) : path_(path) {}
    ~TempFile()
    {
        if (!path_.empty()) {
            wxLogNull quiet;
            wxRemoveFile(path_);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

private:
    wxString path_;
};

bool IsLocalMedium(const wxString& value) { return !value.empty() && !IsUrl(value); }

}  // namespace

bool NRoomDlg::UploadFile(const wxString& localPath, const wxString& siteName)
{
    if (localPath.empty()) return true;
    if (!wxFileExists(localPath)) {
        ReportError(_("Couldn't find file '%s'."), localPath);
        return false;
    }
    std::unique_ptr<wxFileInputStream> input;
    {
        wxLogNull quiet;  // an unreadable file fails without a message of the toolkit's
        input = std::make_unique<wxFileInputStream>(localPath);
    }
    if (!input->IsOk()) return false;
    const long long size = input->GetLength();
    if (!ftpEnabled && !roomrules::FitsUploadLimit(size, upload_max_filesize)) {
        ReportError(_("Couldn't upload '%s'\nFile size %lld KB exceeds the maximum upload size %lld KB."), localPath,
                    size / 1024, static_cast<long long>(upload_max_filesize / 1024));
        return false;
    }
    if (ftpEnabled && !site.IsFtpLoggedIn() && !ConnectFtp()) return false;

    const wxString label = wxString::Format("%s (%lld KB)", wxFileName(localPath).GetFullName(), size / 1000);
    std::unique_ptr<SiteProgress> progress =
        GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Uploading '%s'..."), label), 100);
    TransferProgress record(progress.get(), -1, 100, ProgressNow(), 0);
    UrlTransfer& client = ftpEnabled ? site.GetFtp() : site.GetHttp();
    if (progress) client.SetProgressCallback(UrlTransfer::DefaultProgress, &record);
    const bool sent = ftpEnabled
                          ? site.FtpUploadFile(JoinPath(FTPFolder, siteName), *input, true)
                          : site.ScriptUploadFile(localPath, siteName, GetFilePermissions(), true);
    client.SetProgressCallback(nullptr, nullptr);
    // A refusal by the site's script is no transfer error and asked nothing:
    // without this message publishing would stop without a word.
    if (!sent && !client.WasCancelled()) ReportError(_("Couldn't upload '%s'"), localPath);
    return sent;
}

bool NRoomDlg::ConvertLogo(const wxString& localPath, const wxString& siteName)
{
    wxImage image;
    if (!LoadPicture(localPath, &image)) {
        ReportError(_("Couldn't read file '%s'."), localPath);
        return false;
    }
    bool scaled = false;
    if (image.GetWidth() != kLogoWidth || image.GetHeight() != kLogoHeight) {
        image.Rescale(kLogoWidth, kLogoHeight, wxIMAGE_QUALITY_HIGH);
        scaled = true;
    }
    if (!scaled && wxFileName(localPath).GetExt().Lower() == "jpg") return UploadFile(localPath, siteName);

    // The converted copy lives only for its upload.
    const wxString converted = wxFileName::CreateTempFileName(GetTempFolder() + "logo");
    TempFile removed(converted);
    if (converted.empty() || !WritePictureFile(image, converted)) {
        ReportError(_("Couldn't convert file '%s'"), wxFileName(localPath).GetFullName());
        return false;
    }
    return UploadFile(converted, siteName);
}

void NRoomDlg::MeasureLocalBanner()
{
    if (!hasbanner || !IsLocalMedium(banner) || !wxFileName::FileExists(banner)) return;
    // A typed path may name a banner of another size than the one picked before.
    wxLogNull quiet;  // a file that is no picture leaves the size as it was
    wxImage picture;
    if (!picture.LoadFile(banner, wxBITMAP_TYPE_ANY)) return;
    headerwidth = picture.GetWidth();
    headerheight = picture.GetHeight();
}

void NRoomDlg::MeasureSiteBanner()
{
    if (!hasbanner || (headerwidth != 0 && headerheight != 0)) return;
    // Banners that were sent without their size: only the room's own copy is read.
    const wxString roomFolder = AddTrailingSlash(RoomURL);
    if (!banner.StartsWith(roomFolder) || banner.length() == roomFolder.length()) return;
    size_t length = 0;
    const char* data = site.ReadSiteBytes(banner.Mid(roomFolder.length()), length, false);
    if (!data || length == 0) return;
    wxLogNull quiet;
    wxMemoryInputStream stream(data, length);
    wxImage picture;
    if (!picture.LoadFile(stream, wxBITMAP_TYPE_ANY)) return;
    headerwidth = picture.GetWidth();
    headerheight = picture.GetHeight();
}

bool NRoomDlg::UploadMedia()
{
    if (ftpEnabled && !site.IsFtpLoggedIn() && !ConnectFtp()) return false;
    wxString missing;
    // A medium still local is sent under its fixed name and then named by its
    // site address; a missing file is listed and the rest goes on.
    const auto sendMedium = [&](bool wanted, wxString& value, const wxString& baseName, bool asLogo) {
        if (!wanted || !IsLocalMedium(value)) return true;
        if (!wxFileExists(value)) {
            missing += value + "\n";
            return true;
        }
        const wxString name = roomrules::MediaSiteName(baseName, value);
        if (!(asLogo ? ConvertLogo(value, name) : UploadFile(value, name))) return false;
        value = JoinPath(RoomURL, name);
        return true;
    };

    if (!sendMedium(haslogo, logo, "mylogo", true)) return false;
    const wxString picture = GetMeetingHost().GetProfilePicturePath();
    if (hostpict && !picture.empty() &&
        !UploadFile(picture, roomrules::MediaSiteName(GetMeetingHost().GetUserID(), picture)))
        return false;
    if (!sendMedium(haspict, pict, "mypicture", false)) return false;
    const wxString bannerExt = wxFileName(banner).GetExt().Lower();
    // Once sent, the banner is an address: its size is read while the file is at hand.
    MeasureLocalBanner();
    if (!sendMedium(hasbanner && bannerExt != "htm" && bannerExt != "html", banner, "myheader", false)) return false;
    if (const BackgroundFile* background = FindViewerBackground()) {
        for (const wxString& name : {background->fileName, background->startFile, background->waitFile}) {
            const wxString local = background->folder + name;
            if (!wxFileExists(local)) {
                missing += local + "\n";
                continue;
            }
            // The pictures can be large: a copy of the same size is taken as the same file.
            int32_t siteSize = 0;
            {
                ExpectedRefusal missing(site.GetHttp());
                if (!site.ScriptGetSize(name, siteSize)) siteSize = 0;
            }
            if (wxFileName::GetSize(local) != wxULongLong(static_cast<uint32_t>(siteSize)) && !UploadFile(local, name))
                return false;
        }
    }
    if (!sendMedium(hasmusic, music, "mymusic", false)) return false;
    if (!missing.empty()) ReportError(_("The following files are missing and not uploaded:\n%s"), missing);
    return true;
}
