// The profile picture: where the 96 x 96 area lies, that it matches the
// toolkit's scale-then-crop pixel for pixel, the pictures users choose (drawn
// by ImageMagick, the written file checked by identify), and the pictures
// that are refused or cannot be written.
#include "ProfileFixture.h"

#include "options/ProfilePicture.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <wx/dir.h>

namespace {

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

TEST(ProfilePictureCrop, ScaledSizeAndAreaFollowTheShorterSide)
{
    // The shorter side becomes 96 and the offset is half the surplus, rounded down: 200 x 100
    // gives 200 * 96 / 100 = 192 and (192 - 96) / 2 = 48. For 11 x 55 exact arithmetic would give
    // 480 and an offset of 192; the expected 479 and 191 pin the truncated floating-point result,
    // so changing the calculation to integers would break this row.
    const struct {
        long long width, height;
        long long scaledWidth, scaledHeight, left, top;
    } cases[] = {
        {200, 100, 192, 96, 48, 0},
        {100, 300, 96, 288, 0, 96},
        {96, 96, 96, 96, 0, 0},
        {47, 100, 96, 204, 0, 54},    // 95.99... forced to 96
        {11, 55, 96, 479, 0, 191},    // 479.99... truncated
        {20, 30, 96, 144, 0, 24},     // enlarged
        {1, 30000, 96, 2880000, 0, 1439952},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PictureCrop crop = ComputePictureCrop(c.width, c.height);
        EXPECT_EQ(crop.scaledWidth, c.scaledWidth);
        EXPECT_EQ(crop.scaledHeight, c.scaledHeight);
        EXPECT_EQ(crop.left, c.left);
        EXPECT_EQ(crop.top, c.top);
    }
}

// Fills a picture with repeatable pseudo-random bytes. Neighbouring pixels then nearly always
// differ, so sampling the wrong one is noticed, which a plain colour would hide.
wxImage Noise(int width, int height, unsigned seed)
{
    // The false skips clearing the memory, as the loop writes all three bytes of every pixel.
    wxImage image(width, height, false);
    unsigned char* data = image.GetData();
    for (long i = 0; i < 3L * width * height; ++i) {
        // Unsigned arithmetic wraps by definition, so the same seed gives the same picture
        // everywhere. The byte is taken from bit 16 upwards because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<unsigned char>(seed >> 16);
    }
    return image;
}

TEST(ProfilePictureCrop, SampledPixelsEqualTheToolkitsScaleThenCrop)
{
    // Whole-factor shrinks (192 x 384, 960 x 1280) take the toolkit's box average.
    const wxSize sizes[] = {{200, 100}, {100, 300}, {96, 96}, {47, 100}, {11, 55},  {20, 30},
                            {192, 384}, {960, 1280}, {300, 299}, {97, 96}, {1, 500}, {640, 480}};
    unsigned seed = 7;
    for (const wxSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const wxImage source = Noise(size.x, size.y, ++seed);
        const PictureCrop crop = ComputePictureCrop(size.x, size.y);
        // The reference result comes from the toolkit itself, which scales the whole picture and
        // then cuts out the area. The sizes here stay small enough for that: the tallest, 1 x 500,
        // becomes 96 x 48000.
        const wxImage expected =
            source.Scale(int(crop.scaledWidth), int(crop.scaledHeight))
                .GetSubImage(wxRect(int(crop.left), int(crop.top), kProfilePictureSide, kProfilePictureSide));
        const wxImage made = MakeProfilePicture(source);
        // The size must be asserted first, because memcmp reads 96 * 96 * 3 = 27648 bytes from
        // both pictures.
        ASSERT_EQ(made.GetWidth(), 96);
        ASSERT_EQ(made.GetHeight(), 96);
        EXPECT_EQ(0, memcmp(made.GetData(), expected.GetData(), 96 * 96 * 3));
    }
}

// Returns width, height, format and JPEG quality, such as "96 96 JPEG 75". A failed command is
// reported with EXPECT because googletest's ASSERT macros can only be used in functions returning
// void.
std::string Identify(const std::string& path)
{
    std::string output;
    EXPECT_EQ(RunCommand({"identify", "-format", "%w %h %m %Q", path}, &output), 0) << output;
    return output;
}

bool AllPixels(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) != r || image.GetGreen(x, y) != g || image.GetBlue(x, y) != b)
                return false;
    return true;
}

using ProfilePictureSelect = PrivateHome;

// Each picture is red before and blue after the part that the 96 x 96 area
// keeps (lime), along its longer side, so a crop one pixel off shows.
TEST_F(ProfilePictureSelect, KeptAreaBecomesTheCardPictureFile)
{
    // The limits follow the toolkit's fixed-point sampling, not the exact ratio. For 200 x 100 the
    // step is 200 * 65536 / 192, rounded down to 68266. Scaled column 48 then lies at 3276768 /
    // 65536, just under 50, so source column 49 is the first one kept. The last, scaled column
    // 143, falls on source column 148.
    const struct {
        int width, height;
        int firstKept, lastKept;  // source columns (wide) or rows (tall)
    } cases[] = {
        {200, 100, 49, 148},  // from x = 48 of 192
        {100, 300, 99, 198},  // from y = 96 of 288
        {47, 100, 26, 73},    // from y = 54 of 204
        {11, 55, 21, 32},     // from y = 191 of 479
        {20, 30, 4, 24},      // enlarged to 96 x 144, from y = 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const bool wide = c.width > c.height;
        const int length = wide ? c.width : c.height;
        const int across = wide ? c.height : c.width;
        // Turns a range along the longer side into a full-width or full-height band: for 200 x
        // 100, 49 to 148 becomes the rectangle 49, 0, 148, 99.
        auto block = [wide, across](int from, int to, const char* colour) {
            return wide ? Block{from, 0, to, across - 1, colour} : Block{0, from, across - 1, to, colour};
        };
        const std::string path = File("pick" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp");
        // Only red and lime are drawn; the part after lastKept stays blue, the background of
        // DrawPicture. For 200 x 100 that means red in 0 to 48, lime in 49 to 148 and blue in 149
        // to 199.
        DrawPicture(path, c.width, c.height, {block(0, c.firstKept - 1, "red"), block(c.firstKept, c.lastKept, "lime")});
        // Makes sure some blue remains after the kept part, without which a crop lying too far
        // along would go unnoticed.
        ASSERT_LT(c.lastKept, length - 1);

        NProfileDlg* dialog = MakeProfileDialog();
        dialog->SelectPicture(wxString::FromUTF8(path));
        EXPECT_TRUE(AllPixels(dialog->GetHeldPicture(), 0, 255, 0));
        EXPECT_EQ(Identify(PictureFile()), "96 96 JPEG 75");
        wxImage written;
        ASSERT_TRUE(written.LoadFile(dialog->GetPicturePath()));
        // JPEG does not keep colours exactly, so the corners of the written file get a tolerance
        // of 40, while the held picture above must match exactly.
        for (const wxPoint corner : {wxPoint(0, 0), wxPoint(95, 0), wxPoint(0, 95), wxPoint(95, 95)}) {
            EXPECT_LT(written.GetRed(corner.x, corner.y), 40);
            EXPECT_GT(written.GetGreen(corner.x, corner.y), 215);
            EXPECT_LT(written.GetBlue(corner.x, corner.y), 40);
        }
        dialog->Destroy();
    }
}

TEST_F(ProfilePictureSelect, SquarePictureOfTheCardSizeIsTakenWhole)
{
    const std::string path = File("square.bmp");
    // The upper right quarter stays blue, so the four quarters all differ and a flipped, turned or
    // shifted picture cannot match.
    DrawPicture(path, 96, 96, {{0, 0, 47, 47, "red"}, {48, 48, 95, 95, "lime"}, {0, 48, 47, 95, "yellow"}});
    wxImage source;
    ASSERT_TRUE(source.LoadFile(wxString::FromUTF8(path)));
    NProfileDlg* dialog = MakeProfileDialog();
    dialog->SelectPicture(wxString::FromUTF8(path));
    ASSERT_TRUE(dialog->GetHeldPicture().IsOk());
    EXPECT_EQ(0, memcmp(dialog->GetHeldPicture().GetData(), source.GetData(), 96 * 96 * 3));
    EXPECT_EQ(Identify(PictureFile()), "96 96 JPEG 75");
    dialog->Destroy();
}

// Scaling first would make 96 x 2,880,000 pixels (about 830 MB) for this one.
TEST_F(ProfilePictureSelect, VeryThinPictureNeedsNoScaledCopy)
{
    const std::string path = File("thin.bmp");
    // The kept area starts at scaled row 1439952. The fixed-point step 30000 * 65536 / 2880000 is
    // rounded down to 682, so the 96 rows sample source rows 14984 and 14985. An exact ratio would
    // give 14999 and 15000; the small rounding loss adds up over so many rows.
    WriteColumnBmp(path, 30000, 14984, 14985);
    NProfileDlg* dialog = MakeProfileDialog();
    dialog->SelectPicture(wxString::FromUTF8(path));
    EXPECT_TRUE(AllPixels(dialog->GetHeldPicture(), 0, 255, 0));
    EXPECT_EQ(Identify(PictureFile()), "96 96 JPEG 75");
    dialog->Destroy();
}

// Low byte first; the braces build a string of exactly two characters, so zero bytes are kept. The
// value must fit in 16 bits.
std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(unsigned long v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A real JPEG whose frame header claims width x height.
std::string JpegClaiming(const std::string& real, unsigned width, unsigned height)
{
    std::string bytes = ReadBytes(real);
    // FF C0 marks the baseline frame header. Two length bytes and one precision byte follow it, so
    // the height starts at offset 5 and the width at 7, both high byte first: 60000 is written as
    // EA 60. The compressed data stays that of the small picture.
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

TEST_F(ProfilePictureSelect, UnusablePicturesAreReportedAndChangeNothing)
{
    const std::string former = File("former.bmp");
    DrawPicture(former, 96, 96, {{0, 0, 95, 95, "red"}});
    const std::string small = File("small.jpg");
    DrawPicture(small, 8, 8, {});
    // A complete 54-byte BMP header for 24-bit pixels that gives a width of 0 and a height of 10,
    // with no pixel data after it.
    const std::string zeroBmp = std::string("BM") + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(0) + Le32(10) +
                                Le16(1) + Le16(24) + std::string(24, '\0');
    const std::string hugeGif = std::string("GIF89a") + Le16(1) + Le16(1) + "\x80\x00\x00" +
                                std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "\x2C" + Le16(0) + Le16(0) +
                                Le16(60000) + Le16(60000) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "not a picture at all\n"},
        {"empty", ""},
        {"zero width", zeroBmp},
        {"cut before the size", ReadBytes(small).substr(0, 20)},
        {"60000 x 60000 JPEG", JpegClaiming(small, 60000, 60000)},
        {"65000 x 1000 JPEG", JpegClaiming(small, 65000, 1000)},
        {"60000 x 60000 GIF frame", hugeGif},
    };
    NProfileDlg* dialog = MakeProfileDialog();
    dialog->SelectPicture(wxString::FromUTF8(former));
    // Kept as raw bytes, so the loop can show that a refused picture did not even cause the same
    // file to be written again with other contents.
    const std::string formerFile = ReadBytes(PictureFile());
    ASSERT_FALSE(formerFile.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the array is the case's index, giving bad-0.jpg,
        // bad-1.jpg and so on, so each expected message names its own path.
        const std::string path = File(std::string("bad-") + std::to_string(&c - cases) + ".jpg");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const size_t errorsBefore = log_.Errors().size();
        dialog->SelectPicture(wxString::FromUTF8(path));
        // Exactly one error per refused file. It is an assertion because back() on the next line
        // needs an entry.
        ASSERT_EQ(log_.Errors().size(), errorsBefore + 1);
        EXPECT_EQ(log_.Errors().back(), "Couldn't read file '" + path + "'.");
        // Counted up case by case, so that the total TearDown compares matches even if the test
        // ends early.
        ++expectedErrors_;
        EXPECT_TRUE(AllPixels(dialog->GetHeldPicture(), 255, 0, 0));
        EXPECT_EQ(ReadBytes(PictureFile()), formerFile);
    }
    dialog->Destroy();
}

// The file size limit makes the write of the new picture fail half-way.
TEST_F(ProfilePictureSelect, FailedWriteKeepsTheFormerFile)
{
    const std::string former = File("former.bmp");
    const std::string next = File("next.bmp");
    DrawPicture(former, 96, 96, {{0, 0, 95, 95, "red"}});
    DrawPicture(next, 300, 200, {{0, 0, 299, 199, "lime"}});
    NProfileDlg* dialog = MakeProfileDialog();
    dialog->SelectPicture(wxString::FromUTF8(former));
    const std::string formerFile = ReadBytes(PictureFile());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails instead and the program can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered to 200 bytes; the hard limit stays, so the process may raise
    // the soft one again without privileges.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialog->SelectPicture(wxString::FromUTF8(next));
    // Limit and signal handler are restored before the next ASSERT, which would leave the test
    // function on failure and let the limit hit later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_EQ(log_.Errors().back(), "Couldn't write to file '" + PictureFile() + "'.");
    expectedErrors_ = 1;
    // The new picture is held and shown all the same.
    EXPECT_TRUE(AllPixels(dialog->GetHeldPicture(), 0, 255, 0));
    EXPECT_EQ(ReadBytes(PictureFile()), formerFile);
    wxArrayString left;
    wxDir::GetAllFiles(wxString::FromUTF8(DataFolder()), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    // Hidden files are counted too, so a half-written temporary file left beside the former
    // picture would fail this.
    EXPECT_EQ(left.size(), 1u);
    dialog->Destroy();
}

}  // namespace

// A picture that an older build kept in the temp folder (emptied at logout)
// moves to the user's data folder once; a picture there is never replaced.
TEST_F(ProfilePictureSelect, PictureOfAnOlderBuildMovesOnce)
{
    struct Case {
        const char* what;
        bool kept;  // a picture already in the data folder
    } cases[] = {{"moved", false}, {"kept", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one home folder, so the picture moved by the first has to go before the
        // second sets up its own.
        std::remove(PictureFile().c_str());
        ASSERT_EQ(RunCommand({"install", "-d", "-m", "700", DataFolder(), TempFolder()}), 0);
        // Plain text serves as the picture, so the move and HasPicture must work without decoding
        // the file, and the contents tell which of the two files survived.
        ASSERT_TRUE(WriteBytes(TempFolder() + "mypict.jpg", "old build's picture"));
        if (c.kept) {
            ASSERT_TRUE(WriteBytes(PictureFile(), "current picture"));
        }
        // Building the dialog is enough to trigger the move; it is not shown in this test.
        NProfileDlg* dialog = MakeProfileDialog();
        EXPECT_EQ(dialog->GetPicturePath().utf8_string(), PictureFile());
        EXPECT_TRUE(dialog->HasPicture());
        EXPECT_EQ(ReadBytes(PictureFile()), c.kept ? "current picture" : "old build's picture");
        // The old file is gone after a move, but stays where it was when the data folder already
        // had a picture.
        EXPECT_EQ(testsupport::FileExists(TempFolder() + "mypict.jpg"), c.kept);
        dialog->Destroy();
    }
}
