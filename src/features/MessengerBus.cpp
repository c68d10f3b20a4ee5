/*
 * Connects to the messenger's local socket and translates between values and the byte frames on
 * it. TextFrame and AttachFrame build whole frames for writing. For reading, the caller passes
 * whatever bytes arrive to Feed and then calls Next until it stops returning frames, since one
 * read may hold part of a frame or several. The reader keeps the rest between calls, and once a
 * frame breaks the format it stays broken.
 */
#include "features/MessengerBus.h"

#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace messenger {

namespace {

// Writes the highest byte first whatever the machine's byte order: 258 becomes 00 00 01 02.
void PutLength(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

uint32_t GetLength(const std::string& in, size_t at)
{
    uint32_t value = 0;
    // The cast to unsigned char matters: a plain char of 0x80 or more could be negative and would
    // fill the higher bits. The caller makes sure that four bytes exist from at.
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

}  // namespace

// The messenger's socket beside the program's own command socket.
wxString SocketPath(wxString* error) { return PrivateSocketPath("messenger", error); }

int ConnectToClient(const wxString& path, wxString* error)
{
    // Closes the descriptor, if there is one, on each failure path. The strerror text is an
    // argument, so errno is read before close can change it.
    auto fail = [&](const wxString& why, int fd) {
        if (error)
            *error = why;
        if (fd >= 0)
            close(fd);
        return -1;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const wxScopedCharBuffer name = path.utf8_str();
    // The name must be shorter than the field, which leaves room for the NUL already there from
    // the zeroed address.
    if (name.length() == 0 || name.length() >= sizeof(address.sun_path))
        return fail("no usable socket path", -1);
    memcpy(address.sun_path, name.data(), name.length());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(strerror(errno), -1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return fail(strerror(errno), fd);
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel reports the uid behind the peer socket, so the check does not depend on anything
    // the client says about itself.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return fail(strerror(errno), fd);
    if (peer.uid != getuid())
        return fail(wxString::Format("the client runs as another user (%u)", unsigned(peer.uid)), fd);
    return fd;
}

std::string TextFrame(const std::string& utf8)
{
    std::string frame;
    // Counts the kind byte and the closing NUL: "Hi" gives a length of 4 and a frame of 8 bytes.
    PutLength(frame, static_cast<uint32_t>(utf8.size() + 2));
    frame += kTextFrame;
    frame += utf8;
    frame += '\0';
    return frame;
}

std::string AttachFrame(uint32_t result)
{
    std::string frame;
    PutLength(frame, 5);
    frame += kAttachFrame;
    PutLength(frame, result);
    return frame;
}

void FrameReader::Feed(const char* data, size_t size)
{
    if (!broken_)
        buffer_.append(data, size);
}

FrameReader::Result FrameReader::Next(Frame& frame)
{
    if (broken_)
        return kMalformed;
    // Nothing is taken from the buffer until a whole frame is there, so a call that needs more
    // data can simply be repeated after the next Feed.
    if (buffer_.size() < 4)
        return kNeedMore;
    const uint32_t length = GetLength(buffer_, 0);
    // Checked before waiting for the payload, so an oversized claim fails at once instead of
    // letting the buffer grow towards it.
    if (length == 0 || length > kMaxFramePayload) {
        broken_ = true;
        return kMalformed;
    }
    if (buffer_.size() < 4 + size_t(length))
        return kNeedMore;
    const char kind = buffer_[4];
    frame = Frame();
    frame.kind = kind;
    bool good = false;
    if (kind == kAttachFrame && length == 5) {
        frame.attach = GetLength(buffer_, 5);
        good = true;
    } else if (kind == kTextFrame && length >= 2 && buffer_[4 + length - 1] == '\0') {
        // For "Hi" the length is 4: the kind is at 4, the text at 5 and 6, and the NUL at 7, so
        // length - 2 characters are copied.
        frame.text.assign(buffer_, 5, length - 2);
        good = frame.text.find('\0') == std::string::npos;
    }
    // Removes exactly this frame; bytes of a following one stay at the front for the next call.
    buffer_.erase(0, 4 + size_t(length));
    if (!good) {
        broken_ = true;
        buffer_.clear();
        return kMalformed;
    }
    return kFrame;
}

}  // namespace messenger
