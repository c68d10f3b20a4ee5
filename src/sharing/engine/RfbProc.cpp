/*
 * Runs an RFB session in a fixed order: Open connects, Handshake settles the pixel format and
 * encodings, and then updates are requested, waited for and read. WaitForData leaves a flag that
 * turns the next read into a no-op after a timeout. ReadServerMessage peeks at the message type
 * and passes screen updates down to ReadScreenUpdate and ReadRect, whose drawing goes through
 * Output() to the recorder. FinishFrame replays that recording into the transcoder and posts the
 * movie. A failed read leaves the position in the stream unknown, so the connection cannot be used
 * further.
 */
#include "sharing/engine/RfbProc.h"

#include "sharing/engine/RfbProtocol.h"
#include "sharing/engine/RfbSocket.h"
#include "sharing/engine/EngineLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// RFB numbers are big-endian: the bytes 1, 2 give 258.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Each high byte is widened before its shift; as a plain int, a byte of 128 or more shifted by 24
// would reach the sign bit.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Uses 13 of the 16 bytes; the last three are padding.
RfbPixelFormat ParsePixelFormat(const uint8_t* p)
{
    RfbPixelFormat f;
    f.bitsPerPixel = p[0];
    f.depth = p[1];
    f.bigEndian = p[2];
    f.trueColour = p[3];
    f.redMax = Get16(p + 4);
    f.greenMax = Get16(p + 6);
    f.blueMax = Get16(p + 8);
    f.redShift = p[10];
    f.greenShift = p[11];
    f.blueShift = p[12];
    return f;
}

void WritePixelFormat(const RfbPixelFormat& f, uint8_t* p)
{
    // Clears the three padding bytes too, which no line below writes.
    std::memset(p, 0, 16);
    p[0] = f.bitsPerPixel;
    p[1] = f.depth;
    p[2] = f.bigEndian;
    p[3] = f.trueColour;
    Put16(p + 4, f.redMax);
    Put16(p + 6, f.greenMax);
    Put16(p + 8, f.blueMax);
    p[10] = f.redShift;
    p[11] = f.greenShift;
    p[12] = f.blueShift;
}

// The one format this client reads: 4-byte pixels blue, green, red, padding.
// Asking every server for it keeps Raw pixels in the order the transcoder
// expects, whatever the server's own layout.
RfbPixelFormat ClientFormat()
{
    RfbPixelFormat f;
    f.bitsPerPixel = 32;
    f.depth = 24;
    f.bigEndian = 0;
    f.trueColour = 1;
    f.redMax = f.greenMax = f.blueMax = 255;
    // In a little-endian 32-bit pixel, shift 16 puts red in the third byte, which is where
    // ReadRawRect picks it up.
    f.redShift = 16;
    f.greenShift = 8;
    f.blueShift = 0;
    return f;
}

// The sums are made in int, so 16-bit fields cannot wrap. Touching the edge is allowed: on a width
// of 1920, x 1900 with width 20 fits and width 21 does not.
bool FitsFramebuffer(const TranscoderRect& r, int width, int height)
{
    return int(r.x) + r.width <= width && int(r.y) + r.height <= height;
}

}  // namespace

// The recorder keeps working on *transcoder_, so transcoder_ must stay declared before recorder_:
// it is then built first and destroyed last.
RfbProc::RfbProc(std::unique_ptr<Transcoder> transcoder)
    : transcoder_(std::move(transcoder)),
      recorder_(transcoder_ ? std::make_unique<UpdateRecorder>(*transcoder_) : nullptr),
      port_(RfbSocket::kDefaultPort),
      readBuffer_(rfb::kReadBufferSize)
{
}

RfbProc::~RfbProc() { Close(); }

// SetUploader does not pass the signal on, so an uploader set after this call gets it at the next
// call here.
void RfbProc::SetWakeSignal(const WakeSignal* wake)
{
    wake_ = wake;
    if (uploader_)
        uploader_->SetWakeSignal(wake);
}

bool RfbProc::Open(const wxString& uploadUrl, const wxString& login, const wxString& password)
{
    // A source made here is kept for later Opens, so the port has to be set before the first one.
    if (!source_)
        source_ = std::make_unique<RfbSocket>(port_);
    source_->SetWakeSignal(wake_);
    if (!source_->Connect())
        return false;
    tight_.Reset();
    // A timeout left over from the previous connection would make ReadServerMessage return without
    // reading.
    waitTimedOut_ = false;
    if (uploader_)
        uploader_->SetTarget(uploadUrl, login, password);
    return true;
}

bool RfbProc::IsConnected() const { return source_ && source_->IsOpen(); }

bool RfbProc::Receive(void* buffer, size_t length)
{
    return length == 0 || (source_ && source_->RecvAll(buffer, length, false) == 0);
}

bool RfbProc::Send(const void* data, size_t length) { return source_ && source_->SendAll(data, length) == 0; }

// Steps over data by reading it into readBuffer_, so memory use stays fixed for lengths up to 4 GB
// and beyond. Whatever the buffer held is overwritten.
bool RfbProc::Discard(uint64_t length)
{
    while (length > 0) {
        const size_t piece = size_t(std::min<uint64_t>(length, readBuffer_.size()));
        if (!Receive(readBuffer_.data(), piece))
            return false;
        length -= piece;
    }
    return true;
}

bool RfbProc::Handshake(int jpegQuality, int compressionLevel)
{
    if (!IsConnected())
        return false;
    uint8_t version[12];
    // The server's version is read to step past it; its text does not influence the reply.
    if (!Receive(version, sizeof version)) {
        EngineLog("Error in reading RFB protocol version");
        return false;
    }
    char ours[13];
    std::snprintf(ours, sizeof ours, "RFB %03d.%03d\n", 3, 5);
    // Sends the 12 characters of "RFB 003.005" and its newline; the thirteenth byte of the array
    // is the string's terminating zero.
    if (!Send(ours, 12))
        return false;
    if (!Authenticate())
        return false;

    // A shared session asks the server to leave its other clients connected.
    const uint8_t shared = 1;
    if (!Send(&shared, 1))
        return false;
    uint8_t init[24];
    if (!Receive(init, sizeof init)) {
        EngineLog("Error in reading VNC initialization");
        return false;
    }
    // The 24 bytes hold width, height, the 16-byte pixel format at offset 4 and the name's length
    // at offset 20. The name itself follows and is read further down.
    width_ = Get16(init);
    height_ = Get16(init + 2);
    serverFormat_ = ParsePixelFormat(init + 4);
    const uint32_t nameLength = Get32(init + 20);
    // Later rectangle checks compare against this size, so it has to be sensible before any update
    // is read.
    if (width_ < 1 || width_ > rfb::kMaxFramebufferSide || height_ < 1 || height_ > rfb::kMaxFramebufferSide) {
        EngineLog("Error in reading VNC initialization: framebuffer size %dx%d", width_, height_);
        return false;
    }
    const int bpp = serverFormat_.bitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 32) {
        EngineLog("Error in reading VNC initialization: %d bits per pixel", bpp);
        return false;
    }

    // From here on pixels are read by format_. The server's own format is kept for ServerFormat()
    // and no longer affects decoding.
    format_ = ClientFormat();
    uint8_t setFormat[20] = {rfb::kSetPixelFormat, 0, 0, 0};
    WritePixelFormat(format_, setFormat + 4);
    if (!Send(setFormat, sizeof setFormat))
        return false;

    // The length must be checked before the read, because the name goes into readBuffer_;
    // kMaxNameLength must not exceed that buffer's size. The name is then dropped, but its bytes
    // have to leave the stream.
    if (nameLength > rfb::kMaxNameLength) {
        EngineLog("Error in VNC authentication");
        return false;
    }
    if (!Receive(readBuffer_.data(), nameLength)) {
        EngineLog("Error in reading vnc server name");
        return false;
    }
    if (!SetEncodings(jpegQuality, compressionLevel))
        return false;

    // The transcoder is set up last, so a handshake that fails earlier leaves it untouched.
    if (Transcoder* out = Output()) {
        out->Init();
        out->SetPixelFormat(format_.depth, format_.bitsPerPixel);
        out->SetFrameSize(width_, height_);
    }
    return true;
}

// Reads the 4-byte security type that the server has chosen. No authentication succeeds at once, a
// challenge has to be answered, and all other types end in failure.
bool RfbProc::Authenticate()
{
    uint8_t word[4];
    if (!Receive(word, 4)) {
        EngineLog("Error in VNC authentication");
        return false;
    }
    const uint32_t type = Get32(word);
    if (type == rfb::kSecurityNone)
        return true;
    if (type == rfb::kSecurityVncAuth) {
        unsigned char challenge[16];
        if (!Receive(challenge, sizeof challenge) || !responder_) {
            EngineLog("Error in VNC authentication");
            return false;
        }
        // The answer replaces the challenge in the same 16 bytes, which are then sent back. A
        // result word of 0 means that the server accepted it.
        responder_(challenge, password_);
        if (!Send(challenge, sizeof challenge) || !Receive(word, 4)) {
            EngineLog("Error in VNC authentication");
            return false;
        }
        if (Get32(word) != 0) {
            EngineLog("VNC authentication failed");
            return false;
        }
        return true;
    }
    // A refusal carries a reason text. It is logged if it is within the limit and arrives whole;
    // either way the general error below follows and the handshake ends.
    if (type == rfb::kSecurityInvalid && Receive(word, 4)) {
        const uint32_t length = Get32(word);
        if (length <= rfb::kMaxReasonLength && Receive(readBuffer_.data(), length))
            // Shown byte for byte: the toolkit's UTF-8 decoder would let
            // through values that no log line can carry.
            EngineLog("VNC server refused the connection: %s",
                wxString::From8BitData(reinterpret_cast<const char*>(readBuffer_.data()), length));
    }
    EngineLog("Error in VNC authentication");
    return false;
}

// Lists what the server may send, preferred encoding first. Quality 6 with compression 9 gives
// five entries and a 24-byte message; quality 0 asks for Raw instead of Tight, leaves out the
// quality entry and gives 20 bytes.
bool RfbProc::SetEncodings(int jpegQuality, int compressionLevel)
{
    std::vector<int32_t> encodings;
    encodings.push_back(jpegQuality != 0 ? rfb::kEncodingTight : rfb::kEncodingRaw);
    encodings.push_back(rfb::kEncodingLastRect);
    encodings.push_back(rfb::kEncodingNewFBSize);
    encodings.push_back(rfb::kEncodingCompressLevel0 + compressionLevel);
    if (jpegQuality != 0)
        encodings.push_back(rfb::kEncodingQualityLevel0 + jpegQuality);
    // Without JPEG, ReadRawRect looks for pieces of a single colour.
    noJpeg_ = jpegQuality == 0;

    std::vector<uint8_t> message(4 + 4 * encodings.size());
    message[0] = rfb::kSetEncodings;
    Put16(&message[2], uint16_t(encodings.size()));
    // Pseudo-encodings are negative numbers; the cast keeps their bit pattern for the wire.
    for (size_t i = 0; i < encodings.size(); ++i)
        Put32(&message[4 + 4 * i], uint32_t(encodings[i]));
    return Send(message.data(), message.size());
}

bool RfbProc::RequestUpdate(bool incremental)
{
    if (!SendUpdateRequest(incremental, 0, 0, width_, height_))
        return false;
    // Remembered after a successful send, for PassKeyFrameRequest. The overload for a rectangle
    // leaves the flag as it is.
    lastRequestFull_ = !incremental;
    return true;
}

bool RfbProc::RequestUpdate(bool incremental, const TranscoderRect& rect)
{
    // Clips the right and bottom edges: x 1900 with width 100 on a screen 1920 wide asks for 20
    // columns. If nothing is left, no request goes out and the result just tells whether the
    // connection still stands.
    const int right = std::min(rect.x + rect.width, width_), bottom = std::min(rect.y + rect.height, height_);
    if (right <= rect.x || bottom <= rect.y)
        return IsConnected();
    return SendUpdateRequest(incremental, rect.x, rect.y, right - rect.x, bottom - rect.y);
}

bool RfbProc::SendUpdateRequest(bool incremental, int x, int y, int width, int height)
{
    if (!source_)
        return false;
    uint8_t message[10] = {rfb::kFramebufferUpdateRequest, uint8_t(incremental ? 1 : 0)};
    Put16(message + 2, uint16_t(x));
    Put16(message + 4, uint16_t(y));
    Put16(message + 6, uint16_t(width));
    Put16(message + 8, uint16_t(height));
    return Send(message, sizeof message);
}

bool RfbProc::WaitForData(int milliseconds)
{
    if (!IsConnected())
        return false;
    const int ready = source_->WaitReadable(milliseconds == 0 ? 60000 : milliseconds);
    // Only 0 counts as a timeout. An error from the wait counts as ready, so the read that follows
    // meets the failure and reports it.
    waitTimedOut_ = ready == 0;
    return ready != 0;
}

bool RfbProc::ReadServerMessage(bool skip, uint64_t& bytes)
{
    bytes = 0;
    answeredNothing_ = false;
    // The timeout flag stays set until the next wait on an open connection or the next Open, so
    // repeated reads in between do nothing.
    if (skip || waitTimedOut_)
        return true;
    uint8_t type = 0;
    // The type byte is peeked at and stays in the stream, because each handler reads it again as
    // the first byte of its own header.
    if (!source_ || source_->RecvAll(&type, 1, true) != 0) {
        EngineLog("Couldn't read rfb message type");
        return false;
    }
    if (type == rfb::kFramebufferUpdate)
        return ReadScreenUpdate(bytes);
    answeredNothing_ = true;
    switch (type) {
    case rfb::kSetColourMapEntries:
        // The message's colours are not stepped over, so the stream cannot go on.
        EngineLog("rfbSetColourMapEntries not supported");
        return false;
    case rfb::kBell:
        bytes = 1;
        return Receive(&type, 1);
    case rfb::kServerCutText:
    case rfb::kServerCutTextAlt: {
        // The text is not used: it is stepped over in pieces, whatever its length.
        uint8_t header[8];
        if (!Receive(header, sizeof header) || !Discard(Get32(header + 4)))
            return false;
        // Added in 64 bits: a text length of 4294967295 plus the header would wrap in 32.
        bytes = 8 + uint64_t(Get32(header + 4));
        return true;
    }
    default:
        EngineLog("Unknown rfb message type %d", int(type));
        return false;
    }
}

// The header is the type, a padding byte and the number of rectangles. Rectangles handled before a
// failure have already been passed on.
bool RfbProc::ReadScreenUpdate(uint64_t& bytes)
{
    uint8_t header[4];
    if (!Receive(header, sizeof header))
        return false;
    const int count = Get16(header + 2);
    if (count == 0)
        return true;
    bytes = 4;
    for (int i = 0; i < count; ++i) {
        uint8_t rectHeader[12];
        if (!Receive(rectHeader, sizeof rectHeader))
            return false;
        bytes += 12;
        TranscoderRect rect;
        rect.x = Get16(rectHeader);
        rect.y = Get16(rectHeader + 2);
        rect.width = Get16(rectHeader + 4);
        rect.height = Get16(rectHeader + 6);
        const int32_t encoding = int32_t(Get32(rectHeader + 8));
        // With this marker the announced count is just an upper limit: a server may announce 65535
        // and stop after three. The marker's 12 bytes are counted as consumed.
        if (encoding == rfb::kEncodingLastRect)
            break;
        if (!ReadRect(rect, encoding, bytes))
            return false;
    }
    return true;
}

bool RfbProc::ReadRect(const TranscoderRect& rect, int32_t encoding, uint64_t& bytes)
{
    // These cases come before the bounds check because their fields are not a screen area. A new
    // size of 2560x1440 would otherwise be rejected on a 1920x1080 screen.
    switch (encoding) {
    case rfb::kEncodingNewFBSize:
        if (rect.width < 1 || rect.width > rfb::kMaxFramebufferSide || rect.height < 1 ||
            rect.height > rfb::kMaxFramebufferSide) {
            EngineLog("ReadScreenUpdate bad framebuffer size: %dx%d", int(rect.width), int(rect.height));
            return false;
        }
        // Takes effect at once: the remaining rectangles of the same update are checked against
        // the new size.
        width_ = rect.width;
        height_ = rect.height;
        if (Transcoder* out = Output())
            out->SetFrameSize(width_, height_);
        return true;
    case rfb::kEncodingXCursor:
    case rfb::kEncodingRichCursor:
        return ReadCursorShape(rect, encoding, bytes);
    case rfb::kEncodingPointerPos:
        // A pointer off the screen is ignored without failing, as no data follows that could put
        // the stream out of step.
        if (rect.x < width_ && rect.y < height_)
            if (Transcoder* out = Output())
                out->CursorPos(rect.x, rect.y);
        return true;
    default:
        break;
    }

    if (!FitsFramebuffer(rect, width_, height_)) {
        EngineLog("ReadScreenUpdate Rect too large: %dx%d at (%d, %d)", int(rect.width), int(rect.height), int(rect.x),
            int(rect.y));
        return false;
    }
    // Emptiness is handled per encoding. Raw has no data then, and ReadRawRect would divide by a
    // zero row size; CopyRect still carries its source position, and Tight still reads from the
    // stream but draws nothing.
    const bool empty = rect.width == 0 || rect.height == 0;
    switch (encoding) {
    case rfb::kEncodingRaw:
        return empty || ReadRawRect(rect, bytes);
    case rfb::kEncodingCopyRect:
        return ReadCopyRect(rect, bytes);
    case rfb::kEncodingTight: {
        const bool trueColour24 =
            format_.depth == 24 && format_.redMax == 255 && format_.greenMax == 255 && format_.blueMax == 255;
        return tight_.Read(*source_, rect, trueColour24, format_.bitsPerPixel, empty ? nullptr : Output(), bytes);
    }
    // The encodings from here down have no decoder that could find the end of their data, so each
    // one ends the connection.
    case rfb::kEncodingRRE:
        EngineLog("rfbEncodingRRE - ignoring");
        return false;
    case rfb::kEncodingCoRRE:
        EngineLog("rfbEncodingCoRRE - ignoring");
        return false;
    case rfb::kEncodingHextile:
        EngineLog("rfbEncodingHextile - ignoring");
        return false;
    case rfb::kEncodingZlib:
        EngineLog("rfbEncodingZlib - ignoring");
        return false;
    case rfb::kEncodingZlibHex:
        EngineLog("rfbEncodingZlibHex - ignoring");
        return false;
    default:
        EngineLog("Unknown encoding %d - not supported!", int(encoding));
        return false;
    }
}

// Reads whole rows, as many as fit the buffer, and hands on each piece as a rectangle of its own.
// A buffer of 100000 bytes would take 13 rows of 7680 bytes (1920 pixels) at a time. The buffer
// must hold at least one row, or top would not advance.
bool RfbProc::ReadRawRect(const TranscoderRect& rect, uint64_t& bytes)
{
    const size_t pixelBytes = format_.bitsPerPixel / 8;
    const size_t rowBytes = size_t(rect.width) * pixelBytes;
    const int rowsPerPiece = int(rfb::kReadBufferSize / rowBytes);
    for (int top = 0; top < rect.height; top += rowsPerPiece) {
        TranscoderRect piece = rect;
        piece.y = uint16_t(rect.y + top);
        piece.height = uint16_t(std::min(rowsPerPiece, rect.height - top));
        const size_t length = rowBytes * piece.height;
        if (!Receive(readBuffer_.data(), length))
            return false;
        bytes += length;
        Transcoder* out = Output();
        // Without output the pixels are still received, which keeps the stream in step.
        if (!out)
            continue;
        const uint8_t* p = readBuffer_.data();
        // Compares each pixel with the first, padding byte included, and stops at the first
        // difference. A piece of one pixel counts as solid.
        bool solid = noJpeg_ && pixelBytes == 4;
        for (size_t i = 4; solid && i < length; i += 4)
            solid = std::memcmp(p, p + i, 4) == 0;
        if (solid) {
            // Turns blue, green, red into red, green, blue: a pixel of 10, 20, 30 becomes 30, 20,
            // 10.
            const uint8_t colour[3] = {p[2], p[1], p[0]};
            out->FillRect(piece, 3, colour);
        } else {
            out->BitmapRect(piece, uint32_t(length), p, 0, nullptr);
        }
    }
    return true;
}

bool RfbProc::ReadCopyRect(const TranscoderRect& rect, uint64_t& bytes)
{
    uint8_t source[4];
    // Read before any check, since these four bytes follow even an empty rectangle.
    if (!Receive(source, sizeof source))
        return false;
    bytes += 4;
    // The source area has the target's size, so only its position is replaced before the bounds
    // check.
    TranscoderRect from = rect;
    from.x = Get16(source);
    from.y = Get16(source + 2);
    if (!FitsFramebuffer(from, width_, height_)) {
        EngineLog("ReadScreenUpdate CopyRect source outside the screen: %dx%d at (%d, %d)", int(rect.width),
            int(rect.height), int(from.x), int(from.y));
        return false;
    }
    if (rect.width > 0 && rect.height > 0)
        if (Transcoder* out = Output())
            out->CopyRect(rect, from.x, from.y);
    return true;
}

bool RfbProc::ReadCursorShape(const TranscoderRect& rect, int32_t encoding, uint64_t& bytes)
{
    // x and y are the hot spot, inside the cursor; the cursor fits the screen.
    if (rect.width > width_ || rect.height > height_ || (rect.width > 0 && rect.x >= rect.width) ||
        (rect.height > 0 && rect.y >= rect.height)) {
        EngineLog("ReadScreenUpdate bad cursor shape: %dx%d, hot spot (%d, %d)", int(rect.width), int(rect.height),
            int(rect.x), int(rect.y));
        return false;
    }
    // One bit per pixel, each row rounded up to whole bytes: a 17x20 cursor takes 3 bytes a row,
    // 60 in all.
    const size_t maskBytes = size_t(rect.height) * ((rect.width + 7) / 8);
    if (encoding == rfb::kEncodingRichCursor) {
        // Pixels in the client's format plus the mask: 17x20 at 32 bits is 1360 + 60 = 1420 bytes.
        // This kind of cursor is skipped and not passed on.
        const uint64_t length = uint64_t(rect.width) * rect.height * (format_.bitsPerPixel / 8) + maskBytes;
        bytes += length;
        return Discard(length);
    }
    if (rect.width == 0 || rect.height == 0)
        return true;  // no colours, bitmap or mask follow an empty X cursor
    // Two 3-byte colours, then a bitmap and a mask of equal size: 126 bytes for 17x20. They go to
    // the output undecoded.
    const size_t length = 6 + 2 * maskBytes;
    std::vector<uint8_t> data(length);
    if (!Receive(data.data(), length))
        return false;
    bytes += length;
    if (Transcoder* out = Output())
        out->CursorShape(rect.x, rect.y, rect.width, rect.height, uint32_t(length), data.data());
    return true;
}

// Tells the output whether the last whole-screen request was a full one.
void RfbProc::PassKeyFrameRequest()
{
    if (Transcoder* out = Output())
        out->MarkKeyFrame(lastRequestFull_);
}

void RfbProc::EndMessage()
{
    if (Transcoder* out = Output())
        out->EndUpdate();
}

void RfbProc::ClearOutput()
{
    if (Transcoder* out = Output())
        out->Clear();
}

// The source and uploader are closed but kept, so Open can use them again.
void RfbProc::Close()
{
    if (source_)
        source_->Close();
    if (uploader_)
        uploader_->Close();
}

void RfbProc::BeginFrame(bool /*keyFrame*/, bool deleteOld, const wxString& folder, const wxString& sender,
                         bool enable)
{
    deleteOld_ = deleteOld;
    folder_ = folder;
    sender_ = sender;
    // Must be set before Output() is asked below. While disabled, messages are still read in full
    // but their drawing is dropped, until a later BeginFrame enables it.
    transcoderEnabled_ = enable;
    if (Output()) {
        // The movie is begun on the transcoder itself, while the recorder in front of it collects
        // the events to come.
        transcoder_->BeginMovie();
        recorder_->StartRecording();
    }
}

int RfbProc::FinishFrame(int& size, const ScreenMask& mask)
{
    size = 0;
    if (!Output())
        return 0;
    // Works on the transcoder directly, past the recorder. The replay has to come before
    // FinishMovie, because it is what puts the recorded drawing into the movie.
    Transcoder* out = transcoder_.get();
    recorder_->Replay(mask);
    out->FinishMovie();
    const bool keyFrame = out->IsKeyFrame();
    const int movieSize = int(out->GetSize());
    // Only a movie without any rectangle is unchanged. Judging by its size
    // would drop small changes of the same size (one typed character a
    // cycle) and freeze the attendees' view.
    if (movieSize == 0 || !out->HasRectangles())
        return 0;
    // Folder "a" and sender "b" with old files deleted give "dir=a&deleteOld=1&from=b", and a key
    // frame adds "&isKeyframe=1".
    wxString query = wxString::Format("dir=%s&deleteOld=%d&from=%s", folder_, deleteOld_ ? 1 : 0, sender_);
    if (keyFrame)
        query += "&isKeyframe=1";
    // Without an uploader the result is 0 and size still receives the movie's size. A failed
    // upload sets it too, so the caller has to look at the result.
    const int result = uploader_ ? uploader_->Upload(out->GetBuffer(), size_t(movieSize), query, asyncUpload_) : 0;
    size = movieSize;
    return result;
}
