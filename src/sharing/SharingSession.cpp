#include "sharing/SharingSession.h"

#include "net/DataUploader.h"
#include "net/Des.h"
#include "net/UploadSpool.h"
#include "sharing/engine/EngineLog.h"
#include "sharing/engine/SWFTranscoder.h"
#include "sharing/engine/WakeSignal.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <chrono>
#include <wx/uri.h>

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Hands the movies to the session's spool, which posts them in their order
// on a thread of its own; the time the hand-over took goes to the session's
// record. A movie that could not be kept (the disk is full) answers
// kThreadFailed, as a copy that could not be made.
class SpoolFrameUploader : public RfbFrameUploader {
public:
    SpoolFrameUploader(UploadSpool* const& spool, int& uploadMs) : spool_(spool), uploadMs_(uploadMs) {}
    bool SetTarget(const wxString& url, const wxString& user, const wxString& password) override
    {
        target_ = std::make_shared<const UploadTarget>(url, user, password);
        return true;
    }
    int Upload(const void* data, size_t size, const wxString& query, bool /*async*/) override
    {
        const int64_t start = NowMs();
        const bool kept = spool_ && target_ &&
                          spool_->Add(static_cast<const unsigned char*>(data), size, target_, query);
        uploadMs_ = int(NowMs() - start);
        return kept ? DataUploader::kUploaded : DataUploader::kThreadFailed;
    }
    bool Close() override { return true; }
    // How the site last failed a movie of the target in use; kUploaded when
    // it did not.
    int TakeFailure() const { return target_ ? target_->TakeFailure() : DataUploader::kUploaded; }

private:
    UploadSpool* const& spool_;  // the session's, chosen after this is made
    std::shared_ptr<const UploadTarget> target_;
    int& uploadMs_;
};

namespace {

// Sockets need no library start-up on this system, so this cannot fail; the
// session's start keeps the step where a failed start would end it with 1.
bool StartWinSock()
{
    return true;
}

}  // namespace

int KeyFrameParam::Format(int number)
{
    text_ = wxString::Format("%s=%d", "KeyFrame", number);
    return Length();
}

SharingSession::SharingSession()
    : rfb_(std::make_unique<RfbProc>(std::make_unique<SWFTranscoder>())),
      keyFrameParam_(std::make_unique<KeyFrameParam>())
{
    rfb_->SetChallengeResponder(&VncChallengeResponse);
    auto uploader = std::make_unique<SpoolFrameUploader>(spool_, uploadMs_);
    movies_ = uploader.get();
    rfb_->SetUploader(std::move(uploader));
    SetEngineLogSink(&AppendLog);
}

SharingSession::~SharingSession() = default;

int SharingSession::Init(const wxString& uploadUrl, const wxString& login, const wxString& password,
                         SharingNotify notify, wxWindow* owner, const wxString& uploadFolder,
                         const wxString& senderId, bool deleteOld, bool asyncUpload)
{
    if (!StartWinSock())
        return 1;
    if (!spool_) {
        ownSpool_ = std::make_unique<UploadSpool>("screen movies");
        spool_ = ownSpool_.get();
    }
    // Without a spool file no movie can be kept: the cycles say so by
    // asking for the whole area again and again (logged once).
    if (!spool_->Started())
        spool_->Start();
    uploadUrl_ = uploadUrl;
    login_ = login;
    password_ = password;
    notify_ = notify;
    owner_ = owner;
    uploadFolder_ = uploadFolder;
    senderId_ = senderId;
    deleteOld_ = deleteOld;
    rfb_->SetAsyncUpload(asyncUpload);
    return 0;
}

bool SharingSession::SetShareRect(const ScreenRect& rect, bool wholeScreen)
{
    // A running server shows what it was last given: the same area again
    // (sharing resumed) needs no command and no pause of the cycles.
    if (::IsServerRunning() && rect == rect_ && wholeScreen == wholeScreen_)
        return true;
    restart_ = true;
    rect_ = rect;
    wholeScreen_ = wholeScreen;
    SetOrigin();
    if (::IsServerRunning()) {
        if (wholeScreen)
            ShareWholeScreen();
        else
            ShareArea(rect);
    }
    return true;
}

bool SharingSession::StartServer(const ScreenRect& rect, bool wholeScreen, bool remoteControl)
{
    rect_ = rect;
    wholeScreen_ = wholeScreen;
    SetOrigin();
    return LaunchServer(rect, wholeScreen, remoteControl);
}

bool SharingSession::IsServerRunning() const
{
    return ::IsServerRunning();
}

bool SharingSession::StopServer()
{
    return KillServer();
}

bool SharingSession::ConnectRelay(const wxString& relayUrl, const wxString& relayPassword)
{
    int relayPort = 0;
    if (!QueryRelay(relayUrl, relayPassword, relayPort, viewerPort_, viewerPassword_))
        return false;
    const wxString host = wxURI(relayUrl).GetServer();
    return ConnectServerToRelay(host, relayPort);
}

wxString SharingSession::GetViewerUrl(const wxString& viewerPage, const wxString& host, int width,
                                      int height) const
{
    return wxString::Format("%s?host=%s&port=%d&width=%d&height=%d&pwd=%s", viewerPage, EncodeUrlText(host),
                            viewerPort_, width, height, EncodeUrlText(viewerPassword_));
}

void SharingSession::SetOrigin()
{
    origin_ = wholeScreen_ ? Origin{} : Origin{rect_.left, rect_.top};
}

std::vector<TranscoderRect> SharingSession::AreaParts(const std::vector<OwnWindowRect>& rects, Origin origin) const
{
    const int x0 = origin.x, y0 = origin.y;
    const int width = rfb_->Width(), height = rfb_->Height();
    std::vector<TranscoderRect> parts;
    for (const OwnWindowRect& r : rects) {
        const int left = std::max(r.left - x0, 0), top = std::max(r.top - y0, 0);
        const int right = std::min(r.right - x0, width), bottom = std::min(r.bottom - y0, height);
        if (left < right && top < bottom)
            parts.push_back(TranscoderRect{uint16_t(left), uint16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    }
    return parts;
}

int SharingSession::Connect(int jpegQuality, int compressionLevel)
{
    cyclesSinceFull_ = kCyclesBetweenFullUpdates;
    fullAsked_ = false;
    lastMask_ = ScreenMask();
    released_.clear();
    rfb_->SetPort(GetServerPort());
    rfb_->SetPassword(std::string(GetServerPassword().utf8_str()));
    if (rfb_->Open(uploadUrl_, login_, password_) && rfb_->Handshake(jpegQuality, compressionLevel)) {
        restart_ = false;
        connected_ = true;
        return 0;
    }
    rfb_->Close();
    return 1;
}

void SharingSession::Disconnect()
{
    connected_ = false;
    retargetedAt_ = -1;
    rfb_->ClearOutput();
    rfb_->Close();
}

void SharingSession::SetWakeSignal(const WakeSignal* wake)
{
    wake_ = wake;
    rfb_->SetWakeSignal(wake);
}

void SharingSession::SetQuality(int jpegQuality, int compressionLevel)
{
    rfb_->SetEncodings(jpegQuality, compressionLevel);
}

int SharingSession::RunCycle(int divisor, int budget, int& movieSize, bool forceFull,
                             const std::function<std::vector<OwnWindowRect>()>& leftOut)
{
    movieSize = 0;
    times_ = CycleTimes();
    if (!rfb_->IsConnected()) {
        Log("RFB not initialized");
        return 1;
    }
    // The site refused a movie of this connection that went earlier:
    // sharing ends with the refusal. A site that does not answer is none:
    // the movies wait.
    const int refused = movies_->TakeFailure();
    if (refused == DataUploader::kNotAuthorized || refused == DataUploader::kScriptError)
        return refused;
    if (restart_.exchange(false))
        retargetedAt_ = NowMs();
    bool full = cyclesSinceFull_ == kCyclesBetweenFullUpdates || forceFull;
    if (retargetedAt_ >= 0) {
        if (NowMs() - retargetedAt_ < kRetargetPauseMs)
            return 0;
        retargetedAt_ = -1;
        full = true;
    }
    // The server answers a request for the full area late, never not: one
    // still unanswered is waited for again, not asked again (the whole area
    // would come twice), unless the area or the quality changed since.
    const bool ask = !fullAsked_ || full;
    full = full || fullAsked_;
    if (full)
        cyclesSinceFull_ = 0;
    // Where the picture this cycle reads begins: the left-out windows are
    // placed on it, wherever the area is by the time they are known.
    const Origin read = origin_;

    int64_t t = NowMs();
    // What a left-out part hid comes whole, whether it changed or not.
    for (const TranscoderRect& part : full ? std::vector<TranscoderRect>() : released_)
        if (!rfb_->RequestUpdate(false, part))
            return 1;
    released_.clear();
    if (ask && !rfb_->RequestUpdate(!full))
        return 1;
    // Every cycle waits one cycle length at most, a full one too: a busy
    // server's late answer to the full area comes with a later cycle, whose
    // movie it makes the key frame, and no cycle holds the capture longer.
    fullAsked_ = full;
    const bool answered = rfb_->WaitForData(kFirstWaitMs);
    times_.wait = int(NowMs() - t);
    if (!answered)
        return rfb_->IsConnected() ? 0 : 1;
    fullAsked_ = false;
    const int64_t turnsStart = NowMs();

    rfb_->BeginFrame(full, deleteOld_, EncodeUrlText(uploadFolder_, UrlEncoding::Path), EncodeUrlText(senderId_), true);
    const int group = kTurnsPerCycle / divisor;
    const int step = (kCycleMs / (kTurnsPerCycle - 1)) * group;
    bool skip = false, failed = false;
    uint64_t cycleBytes = 0;
    for (int i = 0; i < kTurnsPerCycle; ++i) {
        rfb_->PassKeyFrameRequest();
        uint64_t bytes = 0;
        bool read = rfb_->ReadServerMessage(skip, bytes);
        // A bell or clipboard text answers no request: the update asked for
        // comes behind it and is waited for as long as the turn's own wait.
        // Ending the turn on it would leave the update to the next cycle.
        while (read && rfb_->LastReadAnsweredNothing() && rfb_->WaitForData(i == 0 ? kFirstWaitMs : step)) {
            uint64_t more = 0;
            read = rfb_->ReadServerMessage(false, more);
            bytes += more;
        }
        rfb_->EndMessage();
        if (!read) {
            failed = true;
            break;
        }
        // An update's header alone is 4 bytes; each rectangle adds its own.
        if (bytes > 4)
            ++updatesRead_;
        cycleBytes += bytes;
        if ((budget > 0 && cycleBytes >= uint64_t(budget)) || divisor == 1 || i % group != group - 1) {
            skip = true;
            continue;
        }
        skip = false;
        if (i < kTurnsPerCycle - 1) {
            const int64_t elapsed = NowMs() - t;
            t = NowMs();
            if (step - elapsed > 0) {
                if (!SleepUnlessWoken(wake_, int(step - elapsed)))
                    break;
                t += step - elapsed;
            }
            if (!rfb_->RequestUpdate(true)) {
                failed = true;
                break;
            }
            rfb_->WaitForData(step);
        }
    }
    // A stop that cut the cycle short leaves what it had read to its movie.
    const bool cut = wake_ && wake_->IsRaised();
    times_.turns = int(NowMs() - turnsStart);
    ScreenMask mask;
    if (leftOut) {
        const std::vector<OwnWindowRect> rects = leftOut();
        std::vector<TranscoderRect> parts = AreaParts(rects, read);
        // Moved while the cycle read: the server may have sent either area.
        const Origin now = origin_;
        if (!(now == read))
            for (const TranscoderRect& part : AreaParts(rects, now))
                parts.push_back(part);
        mask = ScreenMask(std::move(parts));
    }
    for (const TranscoderRect& part : lastMask_.Parts())
        for (const TranscoderRect& piece : mask.Outside(part))
            released_.push_back(piece);
    lastMask_ = mask;
    uploadMs_ = 0;
    const int64_t finishStart = NowMs();
    int result = rfb_->FinishFrame(movieSize, mask);
    times_.upload = uploadMs_;
    times_.movie = int(NowMs() - finishStart) - uploadMs_;
    if (result == DataUploader::kThreadFailed) {
        // The movie could not be kept: the next one shows the whole area,
        // so that the attendees' picture is whole again.
        cyclesSinceFull_ = kCyclesBetweenFullUpdates;
        movieSize = 0;
        result = DataUploader::kUploaded;
    } else if (movieSize > 0) {
        ++cyclesSinceFull_;
    }
    if (cut)
        return 0;
    return failed ? 1 : result;
}
