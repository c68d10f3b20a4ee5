// The screen-sharing session of one sharing frame: the upload target, the
// shared area, the VNC server's control, and the RFB client (with its
// transcoder) that the capture cycle drives. The server operations run on the
// GUI thread; Connect, RunCycle, SetQuality and Disconnect only on the capture
// thread.
#pragma once

#include "platform/OwnWindowWatch.h"
#include "sharing/ServerControl.h"
#include "sharing/engine/RfbProc.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

class SpoolFrameUploader;
class UploadSpool;
class wxWindow;

// The text "KeyFrame=<n>"; kept for the session, which nothing reads from.
class KeyFrameParam {
public:
    int Format(int number);
    const wxString& Text() const { return text_; }
    int Length() const { return int(text_.length()); }

private:
    wxString text_;
};

using SharingNotify = void (*)(void* owner, int code);

class SharingSession {
public:
    // Capture constants.
    static constexpr int kTurnsPerCycle = 10;
    static constexpr int kCycleMs = 500;
    static constexpr int kCompressionLevel = 8;
    static constexpr int kCyclesBetweenFullUpdates = 30;
    // A cycle waits for its first update one cycle length at most, a full
    // one too: a still screen must not hold back the change that follows
    // it, nor a busy server's late answer to the full area the cycles
    // around it (the answer comes with a later cycle). A raised wake signal
    // ends this wait, like every other, at once.
    static constexpr int kFirstWaitMs = kCycleMs;
    // After the area changed the server needs a moment; the cycles meanwhile
    // make no movie, and none of them waits for it.
    static constexpr int kRetargetPauseMs = 1000;

    SharingSession();
    virtual ~SharingSession();
    SharingSession(const SharingSession&) = delete;
    SharingSession& operator=(const SharingSession&) = delete;

    // The spool the movies go through (not owned; it must outlive the
    // session, and may outlive it to send what is left). Without one the
    // session makes its own at Init. Call before Init.
    void SetSpool(UploadSpool* spool) { spool_ = spool; }
    // The spool in use, none before Init (tests).
    UploadSpool* Spool() const { return spool_; }
    // Stores the upload target and the frame's notification and starts the
    // spool; 0, or 1 when the network cannot be started.
    int Init(const wxString& uploadUrl, const wxString& login, const wxString& password, SharingNotify notify,
             wxWindow* owner, const wxString& uploadFolder, const wxString& senderId, bool deleteOld,
             bool asyncUpload);
    // Stores the area and re-targets a running server; the next cycle is a
    // full one after a pause. An area the running server has already is left
    // as it is. Returns true.
    bool SetShareRect(const ScreenRect& rect, bool wholeScreen);
    bool StartServer(const ScreenRect& rect, bool wholeScreen, bool remoteControl);
    bool IsServerRunning() const;
    bool StopServer();
    // Asks the relay for a connection and connects the server to it; the
    // viewer port and password are kept for GetViewerUrl.
    bool ConnectRelay(const wxString& relayUrl, const wxString& relayPassword);
    wxString GetViewerUrl(const wxString& viewerPage, const wxString& host, int width, int height) const;

    // The capture operations. Connect and RunCycle return 0 or an error code
    // (1 or an upload's, DataUploader); RunCycle's size receives the
    // queued movie's size. leftOut (may be empty) is asked once the cycle
    // has read everything: the screen rectangles the movie shows as a plain
    // fill, placed on the picture where the area was while the cycle read
    // it (where it was at either end, should it have moved meanwhile). A
    // part that is left out no longer is asked for whole in the next cycle.
    // Movies go to the spool, which posts them in their order whatever the
    // site does; the site's refusal of one ends a later cycle with its code.
    // A cycle that the wake signal cuts short still queues the movie of what
    // it had read: a stop keeps the last changes before it.
    int Connect(int jpegQuality, int compressionLevel);
    int RunCycle(int divisor, int budget, int& movieSize, bool forceFull,
                 const std::function<std::vector<OwnWindowRect>()>& leftOut = nullptr);
    // The parts of the picture the last movie left out. Capture thread.
    const ScreenMask& LastMask() const { return lastMask_; }
    // Where the last cycle's time went, in ms (for watching the capture):
    // the wait for the server's first answer, the turns that read its
    // updates, the making of the movie and its upload. Capture thread.
    struct CycleTimes {
        int wait = 0;
        int turns = 0;
        int movie = 0;
        int upload = 0;
    };
    const CycleTimes& LastTimes() const { return times_; }
    // Screen updates read that held a rectangle, for watching the capture
    // (tests). Any thread.
    unsigned UpdatesRead() const { return updatesRead_; }
    void SetQuality(int jpegQuality, int compressionLevel);
    void Disconnect();
    // The capture thread's stop signal (may be none): it ends the capture's
    // waits and sleeps. Set by the capture thread before it connects.
    void SetWakeSignal(const WakeSignal* wake);

    // Tests: the client, and the way to its server.
    RfbProc& Client() { return *rfb_; }

private:
    void SetOrigin();
    // Aligned to its size so that std::atomic<Origin> is lock-free under
    // every compiler (clang otherwise calls libatomic's __atomic_store).
    struct alignas(8) Origin {
        int x = 0;
        int y = 0;
        bool operator==(const Origin& other) const { return x == other.x && y == other.y; }
    };
    // The screen rectangles as parts of the picture that begins at origin, cut to it.
    std::vector<TranscoderRect> AreaParts(const std::vector<OwnWindowRect>& rects, Origin origin) const;
    std::unique_ptr<RfbProc> rfb_;
    std::unique_ptr<KeyFrameParam> keyFrameParam_;
    std::unique_ptr<UploadSpool> ownSpool_;
    UploadSpool* spool_ = nullptr;  // read by the movie uploader on the capture thread
    SpoolFrameUploader* movies_ = nullptr;  // the client's uploader
    SharingNotify notify_ = nullptr;
    wxWindow* owner_ = nullptr;
    std::atomic<bool> restart_{true};
    ScreenRect rect_;
    // Where the server's picture begins on the screen, for the capture
    // thread: one value, so that a move never reaches it half made.
    std::atomic<Origin> origin_{Origin{}};
    static_assert(std::atomic<Origin>::is_always_lock_free, "the origin must be one lock-free value");
    ScreenMask lastMask_;                   // capture thread: the last movie's
    CycleTimes times_;                      // capture thread: the last cycle's
    std::atomic<unsigned> updatesRead_{0};
    int uploadMs_ = 0;                      // capture thread: the last upload's time
    std::vector<TranscoderRect> released_;  // capture thread: parts to ask for whole
    bool wholeScreen_ = true;
    wxString uploadUrl_, login_, password_, uploadFolder_, senderId_;
    bool deleteOld_ = true;
    int cyclesSinceFull_ = 0;
    bool fullAsked_ = false;  // capture thread: the full area is asked for and not yet answered
    const WakeSignal* wake_ = nullptr;
    int64_t retargetedAt_ = -1;  // capture thread: ms of the last re-target still pausing the cycles
    bool connected_ = false;
    int viewerPort_ = 0;
    wxString viewerPassword_;
};
