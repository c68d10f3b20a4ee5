// The RFB client on server byte streams kept in memory: the handshake, every
// server message and each kind of rectangle, and what the client refuses; the
// socket against a stalling server; the posting of finished movies.
#include "sharing/engine/RfbMemorySource.h"
#include "sharing/engine/RfbProc.h"
#include "sharing/engine/RfbSocket.h"
#include "sharing/engine/TightDecoder.h"

#include "net/Des.h"
#include "RfbTestSupport.h"
#include "support/ProgramLogFile.h"

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <numeric>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace rfbtest;
using testsupport::ProgramLogFile;

namespace {

// The edge cases below are computed from this 32 by 32 screen. A 4 pixel wide copy from x 28 ends
// at 32 and still fits, while one from x 29 ends at 33 and is refused. Changing either size means
// reworking those coordinates and the expected log texts.
constexpr int kW = 32;
constexpr int kH = 32;
// All bits set, a total that none of the streams here reaches, so it can mark a row whose byte
// count is not compared.
constexpr uint64_t kUnchecked = ~uint64_t(0);

// Puts "; " between entries and gives an empty string for an empty list, so "nothing was called"
// or "nothing was posted" can be compared with "".
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// A client reading one scripted server.
class Session {
public:
    // The raw pointer is taken before ownership moves into proc_, so the test can still ask the
    // source what was sent and how far it was read. It stays valid as long as proc_ keeps this
    // source.
    explicit Session(const std::string& server)
        : proc_(std::make_unique<RecordingTranscoder>())
    {
        auto source = std::make_unique<RfbMemorySource>(server);
        source_ = source.get();
        proc_.SetByteSource(std::move(source));
        proc_.SetChallengeResponder(&VncChallengeResponse);
    }

    // Open must succeed before Handshake is tried. The 8 is the compression level, which the
    // client announces as encoding -248, that is -256 + 8.
    bool Start(int quality = 3)
    {
        return proc_.Open("", "", "") && proc_.Handshake(quality, 8);
    }
    // The calls the transcoder received after the handshake's.
    std::string Calls() const
    {
        // The handshake makes two calls, the pixel format and the screen size, and these are
        // skipped. The min keeps the start iterator within the vector when a handshake failed
        // before making both.
        std::vector<std::string> calls(Out().calls.begin() + std::min<size_t>(2, Out().calls.size()),
                                       Out().calls.end());
        return Join(calls);
    }
    // The cast holds because the constructor gives proc_ a RecordingTranscoder and nothing in this
    // class replaces it.
    RecordingTranscoder& Out() const { return *static_cast<RecordingTranscoder*>(proc_.GetTranscoder()); }

    RfbProc& Proc() { return proc_; }
    RfbMemorySource& Source() { return *source_; }
    std::string Log() const { return log_.Text(); }

private:
    // Declared before proc_, so it is constructed first and destroyed last, and covers whatever
    // proc_ logs during its whole life.
    ProgramLogFile log_;
    RfbProc proc_;
    RfbMemorySource* source_;
};

// Gives count pixels of three bytes each, byte i being i * 37 + seed modulo 256. Seed 5 starts
// with 5, 42, 79. Different seeds give different data, so one rectangle's pixels cannot pass for
// another's.
std::string Pixels24(int count, int seed)
{
    std::string p;
    for (int i = 0; i < count * 3; ++i)
        p += char((i * 37 + seed) & 0xFF);
    return p;
}

// Gives four bytes a pixel: the low and high byte of the index, then 7 and 0. Pixel 999 is E7 03
// 07 00. Neighbouring pixels differ, so no run of rows is a single colour that could be turned
// into a fill.
std::string RawPixels(int count)
{
    std::string p;
    for (int i = 0; i < count; ++i)
        p += std::string{char(i & 0xFF), char(i >> 8 & 0xFF), char(7), char(0)};
    return p;
}

// One server message and what reading it must give. The body is a function so that each stream is
// built when its row runs, including those that need a compressor of their own.
struct UpdateCase {
    const char* name;
    std::function<Stream()> body;  // what follows the handshake
    bool ok;
    // Counts the whole message: 4 bytes of update header, 12 for each rectangle header, then the
    // rectangle's data. An update without rectangles is reported as 0, and a refused message has
    // its total left unchecked.
    uint64_t bytes;
    const char* calls;   // transcoder calls, "*" to leave unchecked
    const char* logged;  // a log line that must be there, or ""
    bool bellFollows;    // the next message is a Bell that must read
};

Stream Body() { return Stream(); }

}  // namespace

TEST(RfbStream, CompactLengths)
{
    struct Case {
        std::string bytes;
        // Each byte gives 7 bits, lowest first, and its top bit says that another follows; a third
        // byte gives all 8. So 90 01 is 0x10 + (1 << 7) = 144, and FF FF FF is 127 + (127 << 7) +
        // (255 << 14) = 4194303, the largest length.
        uint32_t length;
        int consumed;
    } cases[] = {
        {"\x05", 5, 1},
        {"\x7F", 127, 1},
        {"\x90\x01", 144, 2},
        {"\xFF\x7F", 16383, 2},
        {"\x80\x80\x01", 16384, 3},
        {"\xFF\xFF\xFF", 4194303, 3},
        {"\xFF", 0, 0},  // cut short
    };
    for (const Case& c : cases) {
        ProgramLogFile log;
        RfbMemorySource source(c.bytes);
        source.Connect();
        // A starting value that no row expects, so a call that reports success without storing a
        // length is noticed.
        uint32_t length = 99;
        // The result is the number of bytes taken, 1 to 3, or 0 when the source ends while the top
        // bit still promises another byte. The length is compared only on success.
        EXPECT_EQ(TightDecoder::ReadCompactLength(source, length), c.consumed) << c.length;
        if (c.consumed > 0) {
            EXPECT_EQ(length, c.length);
        }
        else
            EXPECT_NE(log.Text().find("Error in reading compressed length."), std::string::npos);
    }
}

TEST(RfbStream, ServerMessages)
{
    // The explicit length is needed because the zero bytes would otherwise end the string after
    // FF.
    const std::string red("\xFF\x00\x00", 3);
    // Builds the Tight data of a three colour rectangle, without its 12 byte header. Below 12
    // bytes Tight sends data uncompressed and without a length, so the caller must choose compress
    // to suit w * h. The compressor may be null when compress is false.
    const auto tightPalette3 = [](int w, int h, bool compress, TightCompressor* z) {
        Stream s;
        // 0x40 selects stream 0 and says that a filter byte follows, 1 is the palette filter, and
        // 2 is the number of colours less one. The nine bytes are the three colours, which makes
        // 12 bytes before the indices.
        s.U8(0x40).U8(1).U8(2).Bytes(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
        std::string indices;
        for (int i = 0; i < w * h; ++i)
            indices += char(i % 3);
        if (!compress)
            return s.Bytes(indices);
        const std::string packed = z->Deflate(0, indices);
        return s.Compact(uint32_t(packed.size())).Bytes(packed);
    };

    // Some sizes worked out: a 9x3 X cursor has 6 colour bytes and two bitmaps of 2 bytes by 3
    // rows, 18 in all; a 2x2 rich cursor has 16 pixel bytes and 2 mask bytes; cut text adds an 8
    // byte header to its 100000. The cut text length 0xFFFFFFF8 plus that header would wrap to 0
    // in 32 bits. LastRect, encoding -224, ends an update that announced five rectangles after the
    // first one.
    const UpdateCase cases[] = {
        {"no rectangles", [] { return Body().Update(0); }, true, 0, "", "", true},
        {"LastRect before the count",
         [&] { return Body().Update(5).Rect(1, 2, 3, 4, 7).U8(0x80).Bytes(red).Rect(0, 0, 0, 0, -224); }, true,
         4 + 12 + 4 + 12, "fill 1,2 3x4 ff0000 len 3", "", true},
        {"rect past the right edge", [] { return Body().Update(1).Rect(30, 0, 4, 4, 0); }, false, 0, "",
         "ReadScreenUpdate Rect too large: 4x4 at (30, 0)", false},
        {"rect past the bottom edge", [] { return Body().Update(1).Rect(0, 31, 1, 2, 7); }, false, 0, "",
         "ReadScreenUpdate Rect too large: 1x2 at (0, 31)", false},
        {"Tight data of 11 bytes travels uncompressed", [&] { return Body().Update(1).Rect(0, 0, 11, 1, 7).Bytes(
                                                                    tightPalette3(11, 1, false, nullptr).bytes); },
         true, 4 + 12 + 12 + 11, "bitmap 0,0 11x1 len 11 palette 3", "", true},
        {"Tight data of 12 bytes is compressed",
         [&] {
             // Twelve indices reach the limit, so this data is deflated and has a length in front.
             // The packed size is up to zlib, which is why the row's byte total is not checked;
             // the transcoder still gets the 12 inflated bytes.
             TightCompressor z;
             return Body().Update(1).Rect(0, 0, 12, 1, 7).Bytes(tightPalette3(12, 1, true, &z).bytes);
         },
         true, kUnchecked, "bitmap 0,0 12x1 len 12 palette 3", "", true},
        {"two colours give rows of bits",
         [] {
             // Two colours take one bit a pixel, and each row is filled up to a whole byte, so 9
             // pixels need 2 bytes. That is below 12, so they follow the 6 palette bytes
             // uncompressed and with no length.
             return Body().Update(1).Rect(0, 0, 9, 1, 7).U8(0x40).U8(1).U8(1).Bytes(std::string(6, '\x10')).U8(0xAA)
                 .U8(0x80);
         },
         true, 4 + 12 + 3 + 6 + 2, "bitmap 0,0 9x1 len 2 palette 2", "", true},
        {"a palette of one colour", [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x40).U8(1).U8(0); },
         false, 0, "", "Tight encoding: error receiving palette", false},
        {"Tight type above 9", [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0xA0); }, false, 0, "",
         "Tight encoding: bad subencoding value received", false},
        {"unknown Tight filter", [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x40).U8(3); }, false, 0,
         "", "Tight encoding: unknown filter code received", false},
        {"JPEG of length 0", [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x90).U8(0); }, false, 0, "",
         "ReadTightRect Incorrect JPEG data size received", false},
        {"compressed length 0", [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x00).U8(0); }, false, 0, "",
         "Tight encoding: bad data received from server", false},
        {"data that does not inflate",
         [] { return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x00).U8(5).Bytes("abcde"); }, false, 0, "",
         "zlib inflate() error", false},
        {"inflates to less than the rectangle",
         [] {
             // A 4x4 rectangle holds 16 pixels or 48 bytes. These 15 pixels inflate to 45, so the
             // stream runs dry 3 bytes early.
             TightCompressor z;
             const std::string packed = z.Deflate(0, Pixels24(15, 1));
             return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x00).Compact(uint32_t(packed.size())).Bytes(packed);
         },
         false, 0, "", "zlib inflate() error: data does not match", false},
        {"inflates to more than the rectangle",
         [] {
             // 17 pixels inflate to 51 bytes, 3 more than the 48 the rectangle holds.
             TightCompressor z;
             const std::string packed = z.Deflate(0, Pixels24(17, 1));
             return Body().Update(1).Rect(0, 0, 4, 4, 7).U8(0x00).Compact(uint32_t(packed.size())).Bytes(packed);
         },
         false, 0, "", "zlib inflate() error: more data than the rectangle holds", false},
        {"claims more than the compressed bytes can hold",
         [] { return Body().Update(1).Rect(0, 0, 32, 32, 7).U8(0x00).U8(1).Bytes("a"); }, false, 0, "",
         "more data than the compressed bytes can hold", false},
        {"Hextile cannot be stepped over", [] { return Body().Update(1).Rect(0, 0, 4, 4, 5); }, false, 0, "",
         "rfbEncodingHextile - ignoring", false},
        {"unknown encoding", [] { return Body().Update(1).Rect(0, 0, 4, 4, 99); }, false, 0, "",
         "Unknown encoding 99 - not supported!", false},
        {"CopyRect", [] { return Body().Update(1).Rect(0, 0, 4, 4, 1).U16(28).U16(10); }, true, 4 + 12 + 4,
         "copy 0,0 4x4 from 28,10", "", true},
        {"CopyRect from outside the screen", [] { return Body().Update(1).Rect(0, 0, 4, 4, 1).U16(29).U16(0); },
         false, 0, "", "CopyRect source outside the screen", false},
        {"X cursor", [] { return Body().Update(1).Rect(1, 2, 9, 3, -240).Bytes(std::string(6 + 2 * 3 * 2, '\1')); },
         true, 4 + 12 + 18, "cursor 1,2 9x3 len 18", "", true},
        {"cursor larger than the screen", [] { return Body().Update(1).Rect(0, 0, 33, 1, -240); }, false, 0, "",
         "bad cursor shape", false},
        {"cursor hot spot outside it", [] { return Body().Update(1).Rect(4, 0, 4, 4, -239); }, false, 0, "",
         "bad cursor shape", false},
        {"rich cursor is stepped over",
         [] { return Body().Update(1).Rect(0, 0, 2, 2, -239).Bytes(std::string(16 + 2, '\0')); }, true,
         4 + 12 + 18, "", "", true},
        {"pointer position", [] { return Body().Update(1).Rect(5, 6, 0, 0, -232); }, true, 16, "pointer 5,6", "",
         true},
        {"new framebuffer size, then a rect inside it",
         [] {
             // The rectangle at 40,40 lies outside the first 32x32 screen, so it is accepted only
             // if the new 64x48 size takes effect within the same update.
             return Body().Update(2).Rect(0, 0, 64, 48, -223).Rect(40, 40, 2, 1, 7).U8(0x80).Bytes("\x01\x02\x03");
         },
         true, 4 + 24 + 4, "size 64x48; fill 40,40 2x1 010203 len 3", "", true},
        {"new framebuffer size 0", [] { return Body().Update(1).Rect(0, 0, 0, 48, -223); }, false, 0, "",
         "bad framebuffer size", false},
        {"new framebuffer size too wide", [] { return Body().Update(1).Rect(0, 0, 16384, 48, -223); }, false, 0,
         "", "bad framebuffer size", false},
        {"cut text is stepped over", [] { return Body().U8(3).U8(0).U16(0).U32(100000).Bytes(std::string(100000, 'c')); },
         true, 100008, "", "", true},
        {"cut text longer than the stream",
         [] { return Body().U8(3).U8(0).U16(0).U32(0xFFFFFFF8u).Bytes(std::string(10, 'c')); }, false, 0, "", "",
         false},
        {"colour map entries", [] { return Body().U8(1).U8(0).U16(0).U16(1); }, false, 0, "",
         "rfbSetColourMapEntries not supported", false},
        {"unknown message", [] { return Body().U8(7); }, false, 0, "", "Unknown rfb message type 7", false},
        {"cut short inside a rect", [] { return Body().Update(1).Rect(0, 0, 4, 4, 0).Bytes("abc"); }, false, 0,
         "", "", false},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stream server = Stream().Greeting(kW, kH);
        server.Bytes(c.body().bytes);
        // Type 2 is Bell, a message of a single byte. If the message before it were read one byte
        // short or long, this byte would not be met as the next type.
        if (c.bellFollows)
            server.U8(2);
        Session s(server.bytes);
        ASSERT_TRUE(s.Start());
        // Neither 0 nor a total that a row expects, so an update that should report 0 bytes fails
        // if the count is left unset.
        uint64_t bytes = 77;
        EXPECT_EQ(s.Proc().ReadServerMessage(false, bytes), c.ok) << s.Log();
        if (c.ok && c.bytes != kUnchecked) {
            EXPECT_EQ(bytes, c.bytes);
        }
        if (std::string(c.calls) != "*") {
            EXPECT_EQ(s.Calls(), c.calls);
        }
        if (*c.logged) {
            EXPECT_NE(s.Log().find(c.logged), std::string::npos) << s.Log();
        }
        if (c.bellFollows) {
            EXPECT_TRUE(s.Proc().ReadServerMessage(false, bytes));
            EXPECT_EQ(bytes, 1u);
            // Together with the Bell this shows that both messages used up the stream exactly,
            // with nothing left over.
            EXPECT_EQ(s.Source().Position(), server.bytes.size());
        }
    }
}

// A raw rectangle reaches the transcoder in bands of whole rows. At 1000 pixels and 4 bytes a
// pixel, 16 rows are 64000 bytes, so 40 rows arrive as 16, 16 and 8, each band with its own y.
TEST(RfbStream, RawRectanglesAreReadInPiecesThatFitTheReadBuffer)
{
    struct Case {
        // Quality 0 asks for no JPEG, and then a band of one colour is passed on as a fill of 3
        // bytes. With quality 3 the same pixels stay bitmaps.
        int quality;
        std::string pixels;
        const char* calls;
    } cases[] = {
        // 4,000 bytes a row: 16 rows make a piece.
        {0, RawPixels(1000 * 40), "bitmap 0,0 1000x16 len 64000 palette 0; bitmap 0,16 1000x16 len 64000 palette 0; "
                                  "bitmap 0,32 1000x8 len 32000 palette 0"},
        // Without JPEG, a piece of one colour is a fill.
        {0, std::string(1000 * 20 * 4, '\x11'), "fill 0,0 1000x16 111111 len 3; fill 0,16 1000x4 111111 len 3"},
        {3, std::string(1000 * 20 * 4, '\x11'),
         "bitmap 0,0 1000x16 len 64000 palette 0; bitmap 0,16 1000x4 len 16000 palette 0"},
    };
    for (const Case& c : cases) {
        // A row is 4000 bytes, so 160000 bytes make 40 rows and 80000 make 20.
        const int rows = int(c.pixels.size() / 4000);
        Session s(Stream().Greeting(1000, 40).Update(1).Rect(0, 0, 1000, rows, 0).Bytes(c.pixels).bytes);
        ASSERT_TRUE(s.Start(c.quality));
        uint64_t bytes = 0;
        ASSERT_TRUE(s.Proc().ReadServerMessage(false, bytes)) << s.Log();
        EXPECT_EQ(bytes, 16 + c.pixels.size());
        EXPECT_EQ(s.Calls(), c.calls);
    }
}

// A Tight rectangle of a few bytes (a JPEG stream, or two colours' deflated
// bits) can claim a whole framebuffer of the largest size, which the capture
// would expand to a gigabyte of pixels: beyond kMaxTightPixels it is refused
// before anything is read or allocated for it.
TEST(RfbStream, TightRectanglesClaimingMorePixelsThanTheCapAreRefused)
{
    // The start of a JPEG stream whose frame header claims width by height.
    const auto jpeg = [](int width, int height) {
        // Start marker, then a baseline frame header whose length 11 counts itself, the precision,
        // both sizes, the component count and one 3 byte component, then the end marker. JPEG puts
        // height before width. It comes to 17 bytes whatever size is claimed, and holds no picture
        // data.
        return Stream().U16(0xFFD8).U16(0xFFC0).U16(11).U8(8).U16(height).U16(width).U8(1).U8(1).U8(0x11).U8(0)
            .U16(0xFFD9).bytes;
    };
    // 0x90 is Tight's JPEG type; a compact length and the JPEG data follow it.
    const auto jpegRect = [&](int width, int height) {
        const std::string data = jpeg(width, height);
        return Stream().Rect(0, 0, width, height, 7).U8(0x90).Compact(uint32_t(data.size())).Bytes(data).bytes;
    };
    const auto twoColours = [](int width, int height) {
        // At a width of 16383 a row of bits takes 2048 bytes, so these 4096 bytes are only two
        // rows of the 16383 claimed. The refusal has to come from the claimed size, before the
        // missing rows could matter.
        TightCompressor z;
        const std::string packed = z.Deflate(0, std::string(4096, '\0'));
        return Stream().Rect(0, 0, width, height, 7).U8(0x40).U8(1).U8(1).Bytes(std::string(6, '\x10'))
            .Compact(uint32_t(packed.size())).Bytes(packed).bytes;
    };
    const struct Case {
        const char* name;
        // The rows on both sides of the cap are 4096 x 4096 = 16777216 pixels, accepted, and 4096
        // x 4097 = 16781312, refused. Both fit the 16383 wide screen, so the screen bounds check
        // does not decide them.
        std::string rect;
        bool ok;
        const char* seed;  // the fuzzing seed the stream makes, or ""
    } cases[] = {
        {"JPEG over the whole framebuffer", jpegRect(16383, 16383), false, "tight-jpeg-claims-framebuffer"},
        {"two colours over the whole framebuffer", twoColours(16383, 16383), false,
         "tight-two-colours-claim-framebuffer"},
        {"JPEG one row past the cap", jpegRect(4096, 4097), false, ""},
        {"JPEG at the cap", jpegRect(4096, 4096), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = Stream().Greeting(16383, 16383).Update(1).Bytes(c.rect).bytes;
        if (*c.seed)
            KeepSeed(c.seed, server);
        // Nothing here keeps a framebuffer of the server's size.
        struct NullTranscoder : Transcoder {
            const char* GetExtension() const override { return ""; }
        };
        ProgramLogFile log;
        RfbProc proc(std::make_unique<NullTranscoder>());
        proc.SetByteSource(std::make_unique<RfbMemorySource>(server));
        proc.SetChallengeResponder(&VncChallengeResponse);
        ASSERT_TRUE(proc.Open("", "", "") && proc.Handshake(3, 8)) << log.Text();
        uint64_t bytes = 0;
        EXPECT_EQ(proc.ReadServerMessage(false, bytes), c.ok) << log.Text();
        // The message must appear exactly when the read is refused. A refusal for another reason,
        // or a warning on the accepted row, fails the test.
        const bool logged = log.Text().find("Tight encoding: rectangle too large") != std::string::npos;
        EXPECT_EQ(logged, !c.ok) << log.Text();
    }
}

// Each Tight stream keeps its inflate state from one rectangle to the next. The pieces of a stream
// must therefore be deflated in the order in which their rectangles are sent; swapping two of them
// would break the test.
TEST(RfbStream, TightStreamsFollowResetBits)
{
    TightCompressor z;
    const std::string first = z.Deflate(0, Pixels24(4, 1));
    const std::string onStream1 = z.Deflate(1, Pixels24(4, 2));
    // The server starts stream 0 afresh and says so with bit 0 of the control byte.
    z.Reset(0);
    const std::string restarted = z.Deflate(0, Pixels24(4, 3));
    // A gradient rect is inflated (the stream must see it) but not passed on.
    const std::string gradient = z.Deflate(0, Pixels24(4, 4));
    const std::string after = z.Deflate(0, Pixels24(4, 5));
    Stream server = Stream().Greeting(kW, kH).Update(5);
    server.Rect(0, 0, 2, 2, 7).U8(0x00).Compact(uint32_t(first.size())).Bytes(first);
    // The stream number is in bits 4 and 5 of the control byte, so 0x10 means stream 1. Its state
    // is separate from stream 0, whose next piece comes with the following rectangle.
    server.Rect(2, 0, 2, 2, 7).U8(0x10).Compact(uint32_t(onStream1.size())).Bytes(onStream1);
    server.Rect(4, 0, 2, 2, 7).U8(0x01).Compact(uint32_t(restarted.size())).Bytes(restarted);
    // 0x40 announces a filter byte, and 2 is the gradient filter. This rectangle is missing from
    // the calls expected below, yet its bytes still count in the total.
    server.Rect(6, 0, 2, 2, 7).U8(0x40).U8(2).Compact(uint32_t(gradient.size())).Bytes(gradient);
    server.Rect(8, 0, 2, 2, 7).U8(0x00).Compact(uint32_t(after.size())).Bytes(after);
    Session s(server.bytes);
    ASSERT_TRUE(s.Start());
    uint64_t bytes = 0;
    ASSERT_TRUE(s.Proc().ReadServerMessage(false, bytes)) << s.Log();
    // Everything after the greeting counts: the update header and all five rectangles, the
    // gradient one included.
    EXPECT_EQ(bytes, server.bytes.size() - Stream().Greeting(kW, kH).bytes.size());
    EXPECT_EQ(s.Calls(), "bitmap 0,0 2x2 len 12 palette 0; bitmap 2,0 2x2 len 12 palette 0; "
                         "bitmap 4,0 2x2 len 12 palette 0; bitmap 8,0 2x2 len 12 palette 0");
    EXPECT_NE(s.Log().find("not supported by SWFTranscoder"), std::string::npos);
    // The pixels arrive as sent: red, green, blue.
    const std::string expected = Pixels24(4, 5);
    // Index 8 is column 8 of row 0, the top left pixel of the last rectangle. With seed 5 the
    // bytes 5, 42, 79 must give 0x052A4F.
    EXPECT_EQ(s.Out().pixels[8], uint32_t(uint8_t(expected[0])) << 16 | uint32_t(uint8_t(expected[1])) << 8 |
                                     uint8_t(expected[2]));
}

// One RfbProc serves both connections. Inflate state left from the first would run into the start
// of a new zlib stream on the second and fail there.
TEST(RfbStream, EveryConnectionStartsWithFreshTightStreams)
{
    RfbProc proc(std::make_unique<RecordingTranscoder>());
    for (int connection = 0; connection < 2; ++connection) {
        // Each server starts its streams anew without a reset bit.
        TightCompressor z;
        const std::string packed = z.Deflate(0, Pixels24(4, connection));
        Stream server = Stream().Greeting(kW, kH).Update(1);
        server.Rect(0, 0, 2, 2, 7).U8(0x00).Compact(uint32_t(packed.size())).Bytes(packed);
        // Each round replaces the source, then goes through Open and Handshake again, so the state
        // has to be renewed somewhere in that sequence.
        proc.SetByteSource(std::make_unique<RfbMemorySource>(server.bytes));
        ASSERT_TRUE(proc.Open("", "", ""));
        ASSERT_TRUE(proc.Handshake(3, 8));
        uint64_t bytes = 0;
        EXPECT_TRUE(proc.ReadServerMessage(false, bytes)) << "connection " << connection;
    }
}

TEST(RfbStream, Handshake)
{
    unsigned char challenge[16];
    std::iota(challenge, challenge + 16, 1);
    const std::string challengeText(reinterpret_cast<char*>(challenge), 16);
    // Builds the server's initialization message. The name sent is always the four bytes "name",
    // so a length of 65536 is a claim that the stream does not back up. At 32 bits a pixel the
    // depth is 24, otherwise it equals the bits.
    const auto init = [](int w, int h, int bpp, uint32_t nameLength) {
        return Stream().U16(w).U16(h).Format(bpp, bpp == 32 ? 24 : bpp, 16, 8, 0).U32(nameLength).Bytes("name");
    };
    // After the version comes a 32 bit security type: 0 refuses with a reason text, 1 needs no
    // authentication, 2 sends a 16 byte challenge and later a result where 0 means accepted.
    // Screen sides up to 16383 pass; 0 and 16384 are refused.
    struct Case {
        const char* name;
        std::string server;
        bool ok;
        const char* logged;
    } cases[] = {
        {"no authentication", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(kW, kH, 32, 4).bytes).bytes, true, ""},
        {"right password",
         Stream().Bytes("RFB 003.008\n").U32(2).Bytes(challengeText).U32(0).Bytes(init(kW, kH, 32, 4).bytes).bytes,
         true, ""},
        {"wrong password", Stream().Bytes("RFB 003.008\n").U32(2).Bytes(challengeText).U32(1).bytes, false,
         "VNC authentication failed"},
        {"connection refused with a reason", Stream().Bytes("RFB 003.003\n").U32(0).U32(7).Bytes("go away").bytes,
         false, "go away"},
        {"refusal with an endless reason", Stream().Bytes("RFB 003.003\n").U32(0).U32(0xFFFFFFFF).bytes, false,
         "Error in VNC authentication"},
        {"unknown security type", Stream().Bytes("RFB 003.003\n").U32(16).bytes, false, "Error in VNC authentication"},
        {"width 0", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(0, kH, 32, 4).bytes).bytes, false,
         "framebuffer size 0x32"},
        {"height 16,384", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(kW, 16384, 32, 4).bytes).bytes, false,
         "framebuffer size 32x16384"},
        {"width 16,383", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(16383, 1, 32, 4).bytes).bytes, true, ""},
        {"0 bits per pixel", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(kW, kH, 0, 4).bytes).bytes, false,
         "0 bits per pixel"},
        {"24 bits per pixel", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(kW, kH, 24, 4).bytes).bytes, false,
         "24 bits per pixel"},
        {"name too long", Stream().Bytes("RFB 003.008\n").U32(1).Bytes(init(kW, kH, 32, 65536).bytes).bytes, false,
         "Error in VNC authentication"},
        {"cut short", Stream().Bytes("RFB 003.008\n").U32(1).U16(kW).bytes, false,
         "Error in reading VNC initialization"},
        {"nothing at all", "", false, "Error in reading RFB protocol version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.server);
        s.Proc().SetPassword("geheim99");
        EXPECT_EQ(s.Start(), c.ok) << s.Log();
        if (*c.logged) {
            EXPECT_NE(s.Log().find(c.logged), std::string::npos) << s.Log();
        }
        // The password must stay out of the log, whether the handshake succeeds or fails. Looking
        // for its first six letters also catches a shortened copy.
        EXPECT_EQ(s.Log().find("geheim"), std::string::npos);
        if (!c.server.empty()) {
            // The client answers with version 3.5 whether the server offered 3.3 or 3.8. The empty
            // server is left out because there is no offered version to answer.
            EXPECT_EQ(s.Source().Sent().substr(0, 12), "RFB 003.005\n");
        }
    }

    // The answer to the challenge is the password's DES encryption of it.
    Session s(Stream().Bytes("RFB 003.008\n").U32(2).Bytes(challengeText).U32(0).Bytes(init(kW, kH, 32, 4).bytes).bytes);
    s.Proc().SetPassword("geheim99");
    ASSERT_TRUE(s.Start());
    // The call encrypts the array in place. The server stream was built from challengeText, an
    // earlier copy, so it keeps the plain challenge.
    VncChallengeResponse(challenge, "geheim99");
    // The 12 byte version line is sent first, so the 16 byte answer starts at offset 12.
    EXPECT_EQ(s.Source().Sent().substr(12, 16), std::string(reinterpret_cast<char*>(challenge), 16));
}

TEST(RfbStream, EveryServerIsAskedForOnePixelFormat)
{
    // A SetPixelFormat message: type 0 and 3 padding bytes, then 32 bits, depth 24, little endian,
    // true colour, a maximum of 255 for each colour, shifts 16, 8 and 0, and 3 more padding bytes.
    // The length 20 is given because of the zero bytes.
    const std::string format("\x00\x00\x00\x00" "\x20\x18\x00\x01\x00\xFF\x00\xFF\x00\xFF\x10\x08\x00\x00\x00\x00", 20);
    struct Case {
        int bitsPerPixel;
        int quality;
        // A SetEncodings message, type 2, with the count before the list. Qualities 3 and 7 become
        // -32 + 3 = -29 and -32 + 7 = -25 after Tight, encoding 7. Quality 0 asks for Raw,
        // encoding 0, and leaves the quality entry out, so four encodings remain instead of five.
        std::string encodings;
    } cases[] = {
        {16, 3, Stream().U8(2).U8(0).U16(5).U32(7).U32(-224).U32(-223).U32(-248).U32(-29).bytes},
        {8, 7, Stream().U8(2).U8(0).U16(5).U32(7).U32(-224).U32(-223).U32(-248).U32(-25).bytes},
        {32, 0, Stream().U8(2).U8(0).U16(4).U32(0).U32(-224).U32(-223).U32(-248).bytes},
    };
    for (const Case& c : cases) {
        Session s(Stream().Greeting(kW, kH, c.bitsPerPixel, c.bitsPerPixel == 32 ? 24 : c.bitsPerPixel).bytes);
        ASSERT_TRUE(s.Start(c.quality));
        // Skips the 12 byte version line and the one byte client initialization message.
        EXPECT_EQ(s.Source().Sent().substr(13), format + c.encodings) << c.bitsPerPixel;
        // The format the server announced is still kept, although the client asks for its own and
        // the transcoder is set up for 24/32 in each case.
        EXPECT_EQ(s.Proc().ServerFormat().bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(s.Out().calls.at(0), "format 24/32");
        EXPECT_EQ(s.Out().calls.at(1), "size 32x32");
    }
}

namespace {

// A server on a free loopback port that sends its bytes, then either stays
// silent or hangs up, and counts the connections it was offered.
class ScriptedServer {
public:
    // The socket is bound, listening and its port known before the thread starts, so a client can
    // connect as soon as the constructor returns; the backlog holds it until accept. Port 0 in the
    // zeroed address lets the system pick a free one, which getsockname reads back.
    ScriptedServer(std::string bytes, bool hangUp) : bytes_(std::move(bytes)), hangUp_(hangUp)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The flag must be set before the join, or Serve would not end. The listener is closed only
    // after the thread that polls it has finished.
    ~ScriptedServer()
    {
        done_ = true;
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }
    int Connections() const { return connections_; }

private:
    void Serve()
    {
        std::vector<int> clients;
        while (!done_) {
            pollfd incoming{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at done_ again when nobody connects, so the
            // destructor does not wait for a client.
            if (poll(&incoming, 1, 20) <= 0)
                continue;
            const int fd = accept(listener_, nullptr, nullptr);
            ++connections_;
            send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
            // Hanging up sends the end of the stream; closing with the client's
            // reply still unread would reset the connection instead, at random.
            if (hangUp_)
                shutdown(fd, SHUT_WR);
            // Client sockets stay open until the server is destroyed. Closing one here would end
            // the stream, and the silent server would look like one that hangs up.
            clients.push_back(fd);
        }
        for (int fd : clients)
            close(fd);
    }

    std::string bytes_;
    bool hangUp_;
    int listener_ = -1;
    int port_ = 0;
    // Written by the server thread and read by the test thread, hence atomic, as is done_.
    std::atomic<int> connections_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

TEST(RfbSocket, AStalledOrClosedServerEndsTheConnectionWithoutReconnecting)
{
    struct Case {
        const char* name;
        bool hangUp;
        const char* logged;
    } cases[] = {
        {"server stops sending", false, "Socket recv timed out"},
        {"server hangs up", true, "Socket closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramLogFile log;
        // The greeting and half the security type.
        ScriptedServer server(std::string("RFB 003.008\n\0\0", 14), c.hangUp);
        RfbProc proc(std::make_unique<RecordingTranscoder>());
        proc.SetByteSource(std::make_unique<RfbSocket>(server.Port(), 300));
        ASSERT_TRUE(proc.Open("", "", ""));
        // With one server the read runs into the time limit, with the other into the end of the
        // stream. Both must fail the handshake and leave the client disconnected.
        EXPECT_FALSE(proc.Handshake(3, 8));
        EXPECT_FALSE(proc.IsConnected());
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        // Nothing more is sent or read on a closed connection, and no new one is made.
        EXPECT_FALSE(proc.RequestUpdate(true));
        uint64_t bytes = 0;
        EXPECT_FALSE(proc.ReadServerMessage(false, bytes));
        EXPECT_EQ(server.Connections(), 1);
    }
}

namespace {

// A transcoder whose next movie has a chosen size and key-frame mark.
class SizedTranscoder : public Transcoder {
public:
    const char* GetExtension() const override { return "swf"; }
    // Makes a movie of nextSize equal bytes and hands it to the base class, then rewinds and
    // commits that many. Returns the size, or 0 when Commit fails or nextSize is 0.
    uint32_t FinishMovie() override
    {
        movie.assign(size_t(nextSize), 'm');
        SetBuffer(uint32_t(movie.size()), movie.data());
        Rewind();
        return Commit(uint32_t(nextSize)) < 0 ? 0 : uint32_t(nextSize);
    }
    bool IsKeyFrame() const override { return nextKey; }
    bool HasRectangles() const override { return nextRects; }

    int nextSize = 0;
    bool nextKey = false;
    bool nextRects = true;
    // A member and not a local, so the bytes given to SetBuffer are still there when the movie is
    // uploaded after FinishMovie has returned.
    std::vector<uint8_t> movie;
};

// Writes each target and upload into the test's own vector, since the RfbProc takes ownership of
// the uploader. That vector must outlive the uploader.
class RecordingUploader : public RfbFrameUploader {
public:
    explicit RecordingUploader(std::vector<std::string>& posts) : posts_(posts) {}
    bool SetTarget(const wxString& url, const wxString&, const wxString&) override
    {
        posts_.push_back("target " + url.ToStdString());
        return true;
    }
    int Upload(const void*, size_t size, const wxString& query, bool) override
    {
        posts_.push_back(std::to_string(size) + " " + query.ToStdString());
        return 0;
    }
    bool Close() override { return true; }

private:
    std::vector<std::string>& posts_;
};

}  // namespace

TEST(RfbFrames, MoviesWithoutRectanglesAreNotPosted)
{
    // A movie is held back when it has no rectangles, even at 1099 bytes, or when its size is 0,
    // even as a key frame with rectangles. Neither an unchanged size nor a small difference holds
    // one back. Only the key frame adds isKeyframe=1 to the query.
    struct Step {
        int size;
        bool key;
        bool rects;
        const char* posted;  // "" when the movie is not posted
    } steps[] = {
        {1000, false, true, "1000 dir=nframes&deleteOld=1&from=42"},
        {1000, false, true, "1000 dir=nframes&deleteOld=1&from=42"},  // same size, still a change
        {1000, true, true, "1000 dir=nframes&deleteOld=1&from=42&isKeyframe=1"},
        {1050, false, true, "1050 dir=nframes&deleteOld=1&from=42"},  // within 100 bytes
        {1099, false, false, ""},                                      // nothing placed
        {0, true, true, ""},
    };
    std::vector<std::string> posts;
    auto transcoder = std::make_unique<SizedTranscoder>();
    // Taken before the transcoder is moved into proc, so each step can still set up the next
    // movie.
    SizedTranscoder& movies = *transcoder;
    RfbProc proc(std::move(transcoder));
    // An empty source is enough, because this test opens the connection but does not shake hands
    // or read messages.
    proc.SetByteSource(std::make_unique<RfbMemorySource>(std::string()));
    proc.SetUploader(std::make_unique<RecordingUploader>(posts));
    ASSERT_TRUE(proc.Open("http://127.0.0.1/nuploadfile.php?x=1", "", ""));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], "target http://127.0.0.1/nuploadfile.php?x=1");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        // Drops the target entry and the previous step's post, so each comparison sees just its
        // own step.
        posts.clear();
        movies.nextSize = step.size;
        movies.nextKey = step.key;
        movies.nextRects = step.rects;
        proc.BeginFrame(step.key, true, "nframes", "42", true);
        // Starts at -1 so that FinishFrame has to store 0 itself when nothing is posted. Its
        // result is 0 in that case too, so the size tells the two apart.
        int size = -1;
        EXPECT_EQ(proc.FinishFrame(size), 0);
        EXPECT_EQ(Join(posts), step.posted);
        EXPECT_EQ(size, *step.posted ? step.size : 0);
    }
}
