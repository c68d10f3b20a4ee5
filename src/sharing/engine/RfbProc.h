// The RFB client that reads the host's screen from the local VNC server: the
// handshake, update requests, and the reading of every server message, with
// each decoded rectangle handed to the transcoder. It also posts the finished
// movies. Used by the screen-capture thread only; nothing here is locked.
#pragma once

#include "sharing/engine/RfbByteSource.h"
#include "sharing/engine/RfbFrameUploader.h"
#include "sharing/engine/ScreenMask.h"
#include "sharing/engine/TightDecoder.h"
#include "sharing/engine/Transcoder.h"
#include "sharing/engine/UpdateRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

class WakeSignal;

// The pixel format of RFB's ServerInit and SetPixelFormat.
struct RfbPixelFormat {
    uint8_t bitsPerPixel = 0;
    uint8_t depth = 0;
    uint8_t bigEndian = 0;
    uint8_t trueColour = 0;
    uint16_t redMax = 0;
    uint16_t greenMax = 0;
    uint16_t blueMax = 0;
    uint8_t redShift = 0;
    uint8_t greenShift = 0;
    uint8_t blueShift = 0;
};

// Answers the 16-byte VNC authentication challenge in place with the password.
using RfbChallengeResponder = void (*)(unsigned char challenge[16], const std::string& password);

class RfbProc {
public:
    // Takes the transcoder (may be none) and keeps it for its whole life.
    explicit RfbProc(std::unique_ptr<Transcoder> transcoder);
    ~RfbProc();
    RfbProc(const RfbProc&) = delete;
    RfbProc& operator=(const RfbProc&) = delete;

    // Set-up before Open. Without a byte source, Open connects a socket to the
    // port on 127.0.0.1.
    void SetByteSource(std::unique_ptr<RfbByteSource> source) { source_ = std::move(source); }
    void SetPort(int port) { port_ = port; }
    // The server's password and how to answer its challenge with it.
    void SetPassword(const std::string& password) { password_ = password; }
    void SetChallengeResponder(RfbChallengeResponder responder) { responder_ = responder; }
    void SetUploader(std::unique_ptr<RfbFrameUploader> uploader) { uploader_ = std::move(uploader); }
    void SetAsyncUpload(bool async) { asyncUpload_ = async; }
    // The signal that ends the connection's waits and the uploads (may be
    // none); handed to the uploader now and to the byte source at every Open.
    void SetWakeSignal(const WakeSignal* wake);

    // Connects and hands the upload target to the uploader. Every connection
    // starts with fresh Tight streams.
    bool Open(const wxString& uploadUrl, const wxString& login, const wxString& password);
    bool IsConnected() const;
    // The protocol handshake, ending with SetEncodings; false at the first step
    // that fails (logged).
    bool Handshake(int jpegQuality, int compressionLevel);
    bool SetEncodings(int jpegQuality, int compressionLevel);
    bool RequestUpdate(bool incremental);
    // Asks for the rectangle alone (clipped to the screen); nothing is sent
    // for a rectangle outside it.
    bool RequestUpdate(bool incremental, const TranscoderRect& rect);
    // Waits until data can be read; 0 means 60 seconds. False (and the
    // timed-out flag set) when the time ran out or the connection is closed.
    bool WaitForData(int milliseconds);
    // Reads and handles one server message; bytes receives what it consumed.
    // True with 0 bytes, reading nothing, when skip is set or the last wait ran
    // out. False when the stream cannot be read any further: the caller ends
    // the connection.
    bool ReadServerMessage(bool skip, uint64_t& bytes);
    // True when the last message read was not a screen update (a bell or
    // clipboard text): it answered no update request.
    bool LastReadAnsweredNothing() const { return answeredNothing_; }
    void PassKeyFrameRequest();
    void EndMessage();
    void ClearOutput();
    void Close();

    // The capture cycle's frame: BeginFrame starts a movie when enabled, and
    // the screen events read from then on are kept; FinishFrame hands them to
    // the transcoder with the mask's parts left out, finishes the movie and
    // posts it unless it is unchanged, and returns the upload's result (size
    // receives the posted size, 0 when nothing was posted). folder and sender
    // go into the upload's query as they are: percent-encoded.
    void BeginFrame(bool keyFrame, bool deleteOld, const wxString& folder, const wxString& sender, bool enable);
    int FinishFrame(int& size, const ScreenMask& mask = ScreenMask());

    int Width() const { return width_; }
    int Height() const { return height_; }
    const RfbPixelFormat& ServerFormat() const { return serverFormat_; }
    const RfbPixelFormat& Format() const { return format_; }
    Transcoder* GetTranscoder() const { return transcoder_.get(); }

private:
    bool Receive(void* buffer, size_t length);
    bool Send(const void* data, size_t length);
    bool SendUpdateRequest(bool incremental, int x, int y, int width, int height);
    bool Discard(uint64_t length);
    bool ReadScreenUpdate(uint64_t& bytes);
    bool ReadRect(const TranscoderRect& rect, int32_t encoding, uint64_t& bytes);
    bool ReadRawRect(const TranscoderRect& rect, uint64_t& bytes);
    bool ReadCopyRect(const TranscoderRect& rect, uint64_t& bytes);
    bool ReadCursorShape(const TranscoderRect& rect, int32_t encoding, uint64_t& bytes);
    bool Authenticate();
    Transcoder* Output() { return transcoderEnabled_ && transcoder_ ? &*recorder_ : nullptr; }

    std::unique_ptr<Transcoder> transcoder_;
    std::unique_ptr<UpdateRecorder> recorder_;  // in front of transcoder_
    bool transcoderEnabled_ = true;
    std::unique_ptr<RfbByteSource> source_;
    int port_;
    std::string password_;
    RfbChallengeResponder responder_ = nullptr;
    std::unique_ptr<RfbFrameUploader> uploader_;
    const WakeSignal* wake_ = nullptr;

    int width_ = 0;
    int height_ = 0;
    RfbPixelFormat serverFormat_;
    RfbPixelFormat format_;
    std::vector<uint8_t> readBuffer_;
    bool lastRequestFull_ = true;
    bool waitTimedOut_ = false;
    bool answeredNothing_ = false;
    bool noJpeg_ = false;
    TightDecoder tight_;

    bool deleteOld_ = true;
    wxString folder_;
    wxString sender_;
    bool asyncUpload_ = false;
};
