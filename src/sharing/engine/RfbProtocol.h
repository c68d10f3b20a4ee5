// Numbers of the RFB protocol as this client speaks it (version 3.3 framing,
// announced as 3.5), and the limits it puts on what a server may send.
#pragma once

#include <cstdint>

namespace rfb {

// Security types.
constexpr uint32_t kSecurityInvalid = 0;
constexpr uint32_t kSecurityNone = 1;
constexpr uint32_t kSecurityVncAuth = 2;

// Client messages.
constexpr uint8_t kSetPixelFormat = 0;
constexpr uint8_t kSetEncodings = 2;
constexpr uint8_t kFramebufferUpdateRequest = 3;

// Server messages.
constexpr uint8_t kFramebufferUpdate = 0;
constexpr uint8_t kSetColourMapEntries = 1;
constexpr uint8_t kBell = 2;
constexpr uint8_t kServerCutText = 3;
constexpr uint8_t kServerCutTextAlt = 10;

// Encodings and pseudo-encodings.
constexpr int32_t kEncodingRaw = 0;
constexpr int32_t kEncodingCopyRect = 1;
constexpr int32_t kEncodingRRE = 2;
constexpr int32_t kEncodingCoRRE = 4;
constexpr int32_t kEncodingHextile = 5;
constexpr int32_t kEncodingZlib = 6;
constexpr int32_t kEncodingTight = 7;
constexpr int32_t kEncodingZlibHex = 8;
constexpr int32_t kEncodingCompressLevel0 = -256;
constexpr int32_t kEncodingXCursor = -240;
constexpr int32_t kEncodingRichCursor = -239;
constexpr int32_t kEncodingPointerPos = -232;
constexpr int32_t kEncodingLastRect = -224;
constexpr int32_t kEncodingNewFBSize = -223;
constexpr int32_t kEncodingQualityLevel0 = -32;

// Tight compression types (high four bits of the control byte) and filters.
constexpr int kTightFill = 8;
constexpr int kTightJpeg = 9;
constexpr int kTightMaxType = 9;
constexpr int kTightExplicitFilter = 4;
constexpr int kTightFilterCopy = 0;
constexpr int kTightFilterPalette = 1;
constexpr int kTightFilterGradient = 2;
constexpr uint32_t kTightMinToCompress = 12;

// Limits on server fields. A 32-bit row of the widest framebuffer must fit the
// 65,535-byte read buffer; a compact length has at most 22 bits; an inflated
// rectangle beyond the cap is refused rather than allocated, and so is a Tight
// rectangle (JPEG or palette) with more pixels than the cap holds at 4 bytes
// each, as the capture expands them: a few bytes of either can claim a whole
// framebuffer. Servers send Tight rectangles of 65,536 pixels at most.
constexpr int kMaxFramebufferSide = 16383;
constexpr uint32_t kMaxNameLength = 65535;
constexpr uint32_t kMaxReasonLength = 4096;
constexpr uint32_t kMaxCompactLength = (1u << 22) - 1;
constexpr uint64_t kMaxTightDataSize = 64u << 20;
constexpr uint64_t kMaxTightPixels = kMaxTightDataSize / 4;
constexpr size_t kReadBufferSize = 65535;

}  // namespace rfb
