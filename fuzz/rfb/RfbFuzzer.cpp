// Feeds arbitrary bytes to the RFB client as everything a server sends, from
// its first byte: the handshake, then server messages until one fails. Each
// message is a capture cycle's frame, handed on with a part of the screen
// left out (the program's own windows), so that the rectangles the server
// sends are also decoded and blanked where they meet it.
#include <cstdint>
#include <memory>
#include <string>

#include "sharing/engine/RfbMemorySource.h"
#include "sharing/engine/RfbProc.h"
#include "sharing/engine/ScreenMask.h"

namespace {

// Takes every rectangle and keeps nothing.
class NullTranscoder : public Transcoder {
public:
    const char* GetExtension() const override { return ""; }
};

void AnyResponse(unsigned char challenge[16], const std::string&) { challenge[0] ^= 1; }

// A window over the middle of the screen and one at its top left pixel.
ScreenMask OwnWindows(int width, int height)
{
    const TranscoderRect middle{uint16_t(width / 4), uint16_t(height / 4), uint16_t(width / 2 + 1),
                                uint16_t(height / 2 + 1)};
    return ScreenMask({middle, TranscoderRect{0, 0, 1, 1}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RfbProc proc(std::make_unique<NullTranscoder>());
    proc.SetByteSource(std::make_unique<RfbMemorySource>(std::string(reinterpret_cast<const char*>(data), size)));
    proc.SetChallengeResponder(&AnyResponse);
    // The quality byte picks Raw or Tight with JPEG, as the session would.
    const int quality = size > 0 && (data[size - 1] & 1) ? 0 : 3;
    if (!proc.Open("", "", "") || !proc.Handshake(quality, 8))
        return 0;
    for (int i = 0; i < 10000; ++i) {
        uint64_t bytes = 0;
        proc.PassKeyFrameRequest();
        proc.BeginFrame(false, false, wxString(), wxString(), true);
        const bool read = proc.ReadServerMessage(false, bytes);
        int posted = 0;
        proc.FinishFrame(posted, OwnWindows(proc.Width(), proc.Height()));
        if (!read)
            break;
        proc.EndMessage();
    }
    return 0;
}
