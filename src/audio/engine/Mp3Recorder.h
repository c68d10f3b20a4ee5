// The live audio of a meeting: captures audio input 1, mixes in an optional
// second input, encodes to MP3, hands a piece every two seconds to a spool
// that uploads it to the meeting's upload script, and posts the level of
// every buffer. Capture, mixing and encoding run on input 1's capture thread,
// which never waits for the site, not even at the end.
#pragma once

#include "audio/engine/Mp3PieceEncoder.h"
#include "audio/engine/WaveRecorder.h"
#include "net/UploadSpool.h"

#include <memory>
#include <wx/event.h>
#include <wx/string.h>

class Mp3Recorder : public WaveRecorder {
public:
    Mp3Recorder();
    // Stops a capture the owner forgot; a spool of the recorder's own drops
    // what still waits (logged).
    ~Mp3Recorder() override;

    // The upload script's address (carrying its query), the folder for the
    // key "dir", the sender for "from" and the site login. Call before Start.
    void SetUploadTarget(const wxString& url, const wxString& folder, const wxString& sender, const wxString& login,
                         const wxString& password);
    // The spool the pieces go through (not owned; it must outlive the
    // recorder, and it may outlive it to send what is left). Without one the
    // recorder makes its own. Call before Start.
    void SetSpool(UploadSpool* spool) { spool_ = spool; }
    // Attaches a second input that the owner keeps and deletes, with the
    // device it is to capture; its buffers come back only through this recorder.
    void SetSecondInput(WaveRecorder* recorder, int deviceId);
    void MuteSecondInput(bool muted);
    // Where each buffer's level goes: a command event of the type with id 0
    // and the level (0..32767; -1 once after an upload failed or a piece
    // could not be kept) as client data,
    // queued on the handler from the capture thread. The handler must outlive
    // the recording.
    void SetLevelTarget(wxEvtHandler* target, wxEventType type);

    using WaveRecorder::Start;
    // Sets up the encoder and the sender, starts the second input and then
    // input 1. With keepPieces false the site keeps only the newest piece.
    // False when the encoder, the sender's spool file or input 1 cannot
    // start; the caller then stops the recorder.
    virtual bool Start(int deviceId, bool keepPieces);
    // Stops input 1 (its thread queues the last piece and ends: the spool
    // sends what waits on its own), then the second input, then closes the
    // encoder. Never waits for the site. GUI thread.
    bool StopRecording() override;
    bool OnData(int index, int16_t* samples, int count) override;

    // Pieces queued and not yet taken by the site. Any thread.
    size_t PiecesWaiting() const { return spool_ ? spool_->Waiting() : 0; }
    // The spool in use, none before Start (tests).
    const UploadSpool* Spool() const { return spool_; }

    // The upload query of a piece.
    static wxString PieceQuery(const wxString& folder, bool deleteOld, const wxString& sender, bool silent);

private:
    bool SetupEncoder();
    // Starts the spool of the pieces, the recorder's own when it was lent none.
    bool StartSpool();
    // Queues the finished piece and starts the next; false when it could not be kept.
    bool SendPiece();
    void PostLevel(int level);

    Mp3PieceEncoder encoder_;
    std::shared_ptr<const UploadTarget> target_;
    wxString folder_;
    wxString sender_;
    WaveRecorder* second_ = nullptr;
    int secondDevice_ = kWaveDefaultDevice;
    bool deleteOld_ = false;
    wxEvtHandler* levelTarget_ = nullptr;
    wxEventType levelType_ = wxEVT_NULL;
    std::unique_ptr<UploadSpool> ownSpool_;
    UploadSpool* spool_ = nullptr;
};
