/*
 * Checks desktop snapshots and sound playback by the files and messages they leave behind. The
 * Snapshot tests paint a window in known colours, have its rectangle saved and read the picture
 * back through ReadBmp and Bmp::Pixel; they also run Fennigrab directly and compare its exit
 * codes. The Sound tests build WAVE files in memory with Wave and Ramp, hand them to PlaySoundFile
 * and compare the bytes found at AlsaOutputPath with the samples. Both fixtures work in a
 * temporary folder and use a Capture to see what was logged or reported.
 */
#include "DesktopEnvironment.h"
#include "TestWindows.h"

#include "util/Shell.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace desktoptest;

namespace {

struct Bmp {
    long width = 0, height = 0;
    std::string bytes;
    // 0xRRGGBB at column x, row y (from the top).
    unsigned long Pixel(long x, long y) const
    {
        // Rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and are stored as
        // 152.
        size_t row = static_cast<size_t>((width * 3 + 3) & ~3L);
        // Rows lie bottom first behind the 54 header bytes, so the top left pixel of a 64 x 48
        // picture starts at 54 + 47 * 192 = 9078. There is no range check: x and y must lie inside
        // the picture.
        size_t at = 54 + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
        // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
        // other colours.
        auto byte = [&](size_t i) { return static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])); };
        return byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
    }
};

// Accepts a 24-bit picture whose pixels start at byte 54 and whose length fits its size to the
// byte, so a file cut short is refused and the caller can simply try again. After a false return
// the fields of bmp mean nothing.
bool ReadBmp(const std::string& path, Bmp& bmp)
{
    bmp.bytes = ReadBytes(path);
    if (bmp.bytes.size() < 54 || bmp.bytes.compare(0, 2, "BM") != 0)
        return false;
    // Takes the low three bytes of a little-endian field, enough for values up to 16777215. The
    // result cannot be negative.
    auto le32 = [&](size_t at) {
        return static_cast<long>(static_cast<unsigned char>(bmp.bytes[at]) |
                                 static_cast<unsigned char>(bmp.bytes[at + 1]) << 8 |
                                 static_cast<unsigned char>(bmp.bytes[at + 2]) << 16);
    };
    bmp.width = le32(18);
    bmp.height = le32(22);
    size_t row = static_cast<size_t>((bmp.width * 3 + 3) & ~3L);
    // For 64 x 48 the length must be 54 + 192 * 48 = 9270.
    return le32(10) == 54 && bmp.bytes[28] == 24 && bmp.bytes.size() == 54 + row * static_cast<size_t>(bmp.height);
}

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test program does not live beside Fennigrab; the path finds it.
        env_.Set("PATH", RuntimeDir() + ":" + getenv("PATH"));
    }
    TempDir dir_;
    EnvGuard env_;
    Capture capture_;
};

TEST_F(Snapshot, WritesThePixelsOfTheRectangle)
{
    TestWindows x;
    WindowSpec spec = Spec("", 30, 40, 64, 48);
    spec.overrideRedirect = true;  // placed exactly, no frame
    Window w = x.Create(spec);
    ASSERT_NE(w, 0u);
    // The quadrants differ in colour, so swapped red and blue or rows in the wrong order would
    // show.
    const unsigned long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    auto paint = [&] {
        for (int q = 0; q < 4; ++q)
            x.Fill(w, (q % 2) * 32, (q / 2) * 24, 32, 24, colours[q]);
    };
    paint();

    std::string file = dir_.File("shot, with comma.bmp");
    Bmp bmp;
    // The server does not keep what is drawn before the window is viewable, so the painting is
    // repeated at each try until the first pixel comes out red.
    ASSERT_TRUE(WaitFor([&] {
        paint();
        return TakeDesktopSnapshot(wxString::FromUTF8(file.c_str()), 30, 40, 64, 48) && ReadBmp(file, bmp) &&
               bmp.Pixel(0, 0) == colours[0];
    })) << "no snapshot of the painted window";
    EXPECT_EQ(bmp.width, 64);
    EXPECT_EQ(bmp.height, 48);
    for (int q = 0; q < 4; ++q) {
        long left = (q % 2) * 32, top = (q / 2) * 24;
        // The corners and a middle point of each 32 x 24 quadrant: a picture shifted by one pixel
        // would pick up a neighbour's colour at an edge.
        for (auto [dx, dy] : {std::pair{0, 0}, {31, 0}, {0, 23}, {31, 23}, {15, 11}})
            EXPECT_EQ(bmp.Pixel(left + dx, top + dy), colours[q]) << "quadrant " << q << " +" << dx << "," << dy;
    }

    // A rectangle reaching past the screen keeps its size; the rest is black.
    ASSERT_TRUE(TakeDesktopSnapshot(wxString::FromUTF8(file.c_str()), 1000, 0, 50, 10));
    ASSERT_TRUE(ReadBmp(file, bmp));
    EXPECT_EQ(bmp.width, 50);
    EXPECT_EQ(bmp.Pixel(49, 9), 0u);
    EXPECT_TRUE(capture_.errors.empty());
    EXPECT_FALSE(FileExists(file + ".part"));
}

// Exit code 1 stands for a malformed request, 2 for no display and 3 for a file that cannot be
// written, here because its folder does not exist.
TEST_F(Snapshot, ProgramRefusesBadRequests)
{
    std::string program = RuntimeDir() + "/Fennigrab";
    std::string file = dir_.File("bad.bmp");
    // One fault per request: too few fields, letters for numbers, zero width, negative height, no
    // file name, an excessive width, and a letter trailing a number.
    for (const std::string& request : std::vector<std::string>{"1,2,3", "a,b,10,10," + file, "0,0,0,10," + file, "0,0,10,-4," + file,
                                       "0,0,10,10,", "0,0,99999,10," + file, "0,0,10,10x," + file})
        EXPECT_EQ(RunCommand({program, request}), 1) << request;
    EXPECT_EQ(RunCommand({program}), 1);
    EXPECT_EQ(RunCommand({program, "0,0,10,10," + dir_.File("no folder/x.bmp")}), 3);
    {
        EnvGuard noDisplay;
        noDisplay.Unset("DISPLAY");
        EXPECT_EQ(RunCommand({program, "0,0,10,10," + file}), 2);
    }
    EXPECT_FALSE(FileExists(file));
}

TEST_F(Snapshot, MissingProgramIsReported)
{
    // Nothing was created under this name, so the search along PATH finds no program to run.
    env_.Set("PATH", dir_.File("none"));
    std::string file = dir_.File("x.bmp");
    EXPECT_FALSE(TakeDesktopSnapshot(wxString::FromUTF8(file.c_str()), 1, 2, 3, 4));
    EXPECT_EQ(capture_.errors, std::vector<std::string>{"Couldn't take a desktop snapshot."});
    EXPECT_EQ(capture_.LogLines(),
              (std::vector<std::string>{"Execution of 'Fennigrab 1,2,3,4," + file + "' failed.",
                                        "Couldn't take a desktop snapshot."}));
}

// A WAVE file: format chunk (tag, channels, rate, bits) and data chunk.
std::string Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples)
{
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // Multiplied before dividing: 6 channels of 24 bits make 18 bytes a frame. The 4-bit mono case
    // comes out as 0.
    uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    std::string fmt = le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) + le(block, 2) + le(bits, 2);
    // The header adds up to 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the
    // start of the data chunk. The tests below cut files at 36 and 44 on the strength of this.
    std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" +
                       le(static_cast<uint32_t>(samples.size()), 4) + samples;
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

// Steps of 7 run through all 256 byte values before repeating, so lost or shifted bytes show up in
// a comparison.
std::string Ramp(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>((i * 7) & 0xFF);
    return s;
}

class Sound : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& bytes)
    {
        std::string path = dir_.File(name);
        WriteBytes(path, bytes);
        // Output left by the previous sound must not pass for this one's.
        unlink(AlsaOutputPath().c_str());
        PlaySoundFile(wxString::FromUTF8(path.c_str()));
        return path;
    }
    TempDir dir_;
    Capture capture_;
};

TEST_F(Sound, PlaysToTheEndOnTheDefaultDevice)
{
    struct Case {
        const char* name;
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {
        {"mono16.wav", 1, 1, 22050, 16},
        {"stereo8.wav", 1, 2, 11025, 8},
        {"float.wav", 3, 1, 44100, 32},
        {"surround24.wav", 1, 6, 48000, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tenth of a second of sound: 4800 frames of 18 bytes make 86400 for surround24.wav.
        std::string samples = Ramp(c.rate / 10 * c.channels * c.bits / 8);
        Play(c.name, Wave(c.tag, c.channels, c.rate, c.bits, samples));
        std::string played = ReadBytes(AlsaOutputPath());
        // The output may run on past the samples, so just its beginning is compared. It is read
        // without waiting: playback has to be complete when PlaySoundFile returns.
        ASSERT_GE(played.size(), samples.size());
        EXPECT_EQ(played.substr(0, samples.size()), samples);
    }
    // A data size beyond the end of the file, as recorders leave it, plays what is there.
    std::string samples = Ramp(4000);
    // The header announces 5000 bytes of samples, but the file ends after 4000.
    std::string cut = Wave(1, 1, 22050, 16, samples + Ramp(1000)).substr(0, 44 + samples.size());
    Play("cut.wav", cut);
    EXPECT_EQ(ReadBytes(AlsaOutputPath()).substr(0, samples.size()), samples);

    PlaySoundFile("");
    EXPECT_TRUE(capture_.LogLines().empty());
}

TEST_F(Sound, UnplayableFilesAreLogged)
{
    std::string good = Wave(1, 1, 22050, 16, Ramp(400));
    std::string dataFirst = good;
    // Overwrites the 24 bytes of the format chunk with a data chunk header and 16 zeros. The
    // length stays the same, but data now comes before any format.
    dataFirst.replace(12, 24, good.substr(36, 8) + std::string(16, '\0'));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.wav", "hello, not a sound"},
        {"empty.wav", ""},
        {"short.wav", good.substr(0, 30)},
        {"adpcm.wav", Wave(2, 1, 22050, 4, Ramp(400))},
        {"nochannels.wav", Wave(1, 0, 22050, 16, Ramp(400))},
        {"oddbits.wav", Wave(1, 1, 22050, 12, Ramp(400))},
        {"nodata.wav", good.substr(0, 36)},
        {"datafirst.wav", dataFirst},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(Play(c.name, c.bytes));
    std::string missing = dir_.File("missing.wav");
    PlaySoundFile(wxString::FromUTF8(missing.c_str()));
    paths.push_back(missing);

    auto lines = capture_.LogLines();
    ASSERT_EQ(lines.size(), paths.size());
    // rfind from position 0 tests for a prefix; the reason after the colon is left open.
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(lines[i].rfind("Couldn't play the sound '" + paths[i] + "': ", 0), 0u) << lines[i];
    EXPECT_TRUE(capture_.errors.empty());
}

}  // namespace
