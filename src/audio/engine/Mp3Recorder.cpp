/*
 * Turns the buffers captured from input 1 into MP3 pieces queued for upload. On the capture
 * thread, OnData mixes in the second input, measures the level and encodes; when a piece is
 * complete, SendPiece passes it to the spool with its query. The closing call with index -1
 * flushes what is left. Start therefore prepares encoder and spool before the capture begins.
 */
#include "audio/engine/Mp3Recorder.h"

#include "net/DataUploader.h"
#include "net/SiteConnection.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>

Mp3Recorder::Mp3Recorder() = default;

Mp3Recorder::~Mp3Recorder()
{
    // The thread may still be in OnData, which uses the members below.
    StopThread();
}

void Mp3Recorder::SetUploadTarget(const wxString& url, const wxString& folder, const wxString& sender,
                                  const wxString& login, const wxString& password)
{
    folder_ = folder;
    sender_ = sender;
    // Pieces that still wait keep the target they were made for.
    target_ = std::make_shared<const UploadTarget>(url, login, password);
}

void Mp3Recorder::SetSecondInput(WaveRecorder* recorder, int deviceId)
{
    second_ = recorder;
    secondDevice_ = deviceId;
    // The second input's buffers have to stay done until OnData has mixed them; given back at
    // once, they could be refilled while being read.
    if (second_)
        second_->SetRequeue(false);
}

void Mp3Recorder::MuteSecondInput(bool muted)
{
    if (second_)
        second_->SetMuted(muted);
}

void Mp3Recorder::SetLevelTarget(wxEvtHandler* target, wxEventType type)
{
    levelTarget_ = target;
    levelType_ = type;
}

bool Mp3Recorder::SetupEncoder()
{
    return encoder_.Setup();
}

bool Mp3Recorder::Start(int deviceId, bool keepPieces)
{
    deleteOld_ = !keepPieces;
    if (!SetupEncoder()) {
        Log("Couldn't start audio recording. error=%s", "MP3 encoder");
        return false;
    }
    // Without a target no spool is started here, and without a spool or target SendPiece reports
    // each unspoiled piece as not kept.
    if (target_ && !StartSpool())
        return false;
    if (second_)
        second_->Start(secondDevice_);  // input 1 goes on alone when this fails
    return WaveRecorder::Start(deviceId);
}

bool Mp3Recorder::StartSpool()
{
    if (!spool_) {
        ownSpool_ = std::make_unique<UploadSpool>("audio pieces");
        spool_ = ownSpool_.get();
    }
    // A lent spool may be running already; only one that is not gets started.
    if (spool_->Started() || spool_->Start())
        return true;
    Log("Couldn't start audio recording. error=%s", "spool file");
    return false;
}

bool Mp3Recorder::StopRecording()
{
    WaveRecorder::StopRecording();
    if (second_)
        second_->StopRecording();
    // Only now is the capture thread gone, and with it every use of the encoder.
    encoder_.Close();
    return true;
}

wxString Mp3Recorder::PieceQuery(const wxString& folder, bool deleteOld, const wxString& sender, bool silent)
{
    // Folder "a", deleteOld true, sender "b" and silent true give
    // "dir=a&deleteOld=1&from=b&silent=1".
    wxString query = wxString::Format("dir=%s&deleteOld=%d&from=%s", EncodeUrlText(folder, UrlEncoding::Path), deleteOld ? 1 : 0,
                                      EncodeUrlText(sender));
    if (silent)
        query += "&silent=1";
    return query;
}

bool Mp3Recorder::SendPiece()
{
    bool sent = true;
    if (encoder_.PieceFailed()) {
        // Dropped: the encoder's error is in the log already.
    } else if (!spool_ || !target_) {
        sent = false;
    } else if (encoder_.PieceSize() > 0) {
        // An empty piece, as Finish may leave, is not queued and still counts as sent.
        sent = spool_->Add(encoder_.PieceData(), encoder_.PieceSize(), target_,
                           PieceQuery(folder_, deleteOld_, sender_, encoder_.PieceSilent()));
    }
    // Runs whatever the outcome, so a refused piece is given up and the next one starts from an
    // empty buffer.
    encoder_.NextPiece();
    return sent;
}

void Mp3Recorder::PostLevel(int level)
{
    if (!levelTarget_)
        return;
    auto* event = new wxCommandEvent(levelType_, 0);
    // The number itself travels in the pointer, so nothing has to be freed, and the cast through
    // intptr_t keeps -1 intact. wxQueueEvent takes over the event and may be called from this
    // thread.
    event->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(level)));
    wxQueueEvent(levelTarget_, event);
}

bool Mp3Recorder::OnData(int index, int16_t* samples, int count)
{
    // Buffers pair up by index. If the second input's buffer is not done yet, input 1 goes on
    // unmixed rather than waiting.
    if (second_ && index >= 0 && second_->IsBufferDone(index)) {
        static const int16_t silence[kBufferSamples] = {};
        const int mixed = std::min(count, second_->BufferSampleCount(index));
        // Mixing halves input 1, so a muted second input is mixed as silence to keep the volume
        // the same. Samples beyond the shorter buffer stay as they were.
        Mp3PieceEncoder::Mix(samples, second_->IsMuted() ? silence : second_->BufferSamples(index), mixed);
        second_->RequeueBuffer(index);
    }
    int level = index >= 0 && samples ? Mp3PieceEncoder::Level(samples, count) : 0;
    // Input 1 is measured and encoded after the mix, so the level and the silence mark cover both
    // inputs.
    const bool pieceEnded = index >= 0 ? encoder_.Add(samples, count, level) : encoder_.Finish();
    if (pieceEnded && !SendPiece())
        level = -1;
    if (spool_ && spool_->TakeFailure() != DataUploader::kUploaded)
        level = -1;
    PostLevel(level);
    return true;
}
