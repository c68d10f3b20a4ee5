// The local bus to the instant-messenger client: where its socket lives, how
// the program connects to it, and the frames both sides write. No GUI types.
//
// The client serves a Unix stream socket named "messenger" in the user's
// private "dravo_ipc" folder. Connecting to it is the program's announcement;
// the client answers with attach results, after which texts go both ways.
// Every frame is a 4-byte big-endian payload length (1 to kMaxFramePayload)
// followed by the payload, whose first byte gives its kind:
//   'A'  an attach result (client to program only): 4 bytes, big-endian
//        (0 attached, 1 authorisation pending, 2 refused, 3 not available,
//        0x8001 available; other values are logged and ignored);
//   'T'  a text: UTF-8 followed by one NUL, with no other NUL in it.
// A frame that breaks these rules, or claims a longer payload, ends the
// connection: the stream cannot be trusted after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/string.h>

namespace messenger {

constexpr size_t kMaxFramePayload = 65536;
constexpr char kAttachFrame = 'A';
constexpr char kTextFrame = 'T';

// Attach results, as the client sends them.
constexpr uint32_t kAttachConnected = 0;
constexpr uint32_t kAttachPending = 1;
constexpr uint32_t kAttachRefused = 2;
constexpr uint32_t kAttachNotAvailable = 3;
constexpr uint32_t kAttachAvailable = 0x8001;

// The client's socket path; makes sure its private folder exists. Empty, with
// the reason in error, when there is no private folder. Any thread.
wxString SocketPath(wxString* error);

// Connects to the client's socket and checks that the peer runs as our own
// user. The connected descriptor (the caller closes it), or -1 with the reason
// in error. Any thread.
int ConnectToClient(const wxString& path, wxString* error);

// The frame that carries text (UTF-8 bytes without NUL) to the client.
std::string TextFrame(const std::string& utf8);
// The frame of an attach result (what the client writes).
std::string AttachFrame(uint32_t result);

// One frame read back.
struct Frame {
    char kind = 0;
    uint32_t attach = 0;  // kAttachFrame
    std::string text;     // kTextFrame: UTF-8 without its NUL
};

// Cuts frames out of the bytes read from a connection.
class FrameReader {
public:
    enum Result { kNeedMore, kFrame, kMalformed };

    // Appends bytes read from the connection.
    void Feed(const char* data, size_t size);
    // The next whole frame into frame; kMalformed for good once the stream
    // broke a rule (the caller closes the connection).
    Result Next(Frame& frame);

private:
    std::string buffer_;
    bool broken_ = false;
};

}  // namespace messenger
