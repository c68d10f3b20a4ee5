// Feeds arbitrary bytes to the RFB client as everything a server sends, from
// its first byte: the handshake, then server messages until one fails.
#include <cstdint>
#include <memory>
#include <string>

#include "sharing/engine/RfbMemorySource.h"
#include "sharing/engine/RfbProc.h"

namespace {

// Takes every rectangle and keeps nothing.
class NullTranscoder : public Transcoder {
public:
    const char* GetExtension() const override { return ""; }
};

void AnyResponse(unsigned char challenge[16], const std::string&) { challenge[0] ^= 1; }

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
        if (!proc.ReadServerMessage(false, bytes))
            break;
        proc.EndMessage();
    }
    return 0;
}
