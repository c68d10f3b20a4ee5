// The local side of presentations: slide names, thumbnails, the placeholder
// pictures, the presentation XML, the converter's slide text files and the
// deletion of a presentation folder.
#include "PresentationTestSupport.h"

#include "meeting/PresentationFile.h"
#include "meeting/PresentationFolder.h"
#include "meeting/SlideTextFile.h"
#include "meeting/SlideThumbnail.h"
#include "support/ProgramLogFile.h"
#include "support/WxTestEnvironment.h"
#include "util/Log.h"

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <vector>

namespace fs = std::filesystem;
using namespace presentationtest;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const bool registered = testsupport::RegisterWxEnvironment(false);

TEST(SlideNamePrefixTest, NamesOfSlideFiles)
{
    struct Case {
        const char* path;
        const char* prefix;
    } cases[] = {
        {"/tmp/x/Slide12.JPG", "Slide"},
        {"Slide12.prv.JPG", "Slide"},
        {"img007.jpg", "img"},
        {"12.jpg", ""},
        {"Slide.JPG", "Slide"},
        {"/a/b/prv.JPG", ""},
        {".jpg", ""},
        {"deck 2.v3.swf", "deck 2.v"},
        {"Slide3.prv.jpg", "Slide3.prv"},  // only the exact "prv.JPG" marks a thumbnail
        {"/photos.2/pic", "pic"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.prefix, Utf8(SlideNamePrefix(wxString::FromUTF8(c.path)))) << c.path;
}

TEST(PresentationNamesTest, IdsAndPlainNameParts)
{
    struct Case {
        const char* text;
        bool id;
        bool plain;
    } cases[] = {
        {"5f3a9c01", true, true},   {"0", true, true},           {"5F3A", false, true},
        {"", false, false},         {"..", false, false},        {"../x", false, false},
        {"a/b", false, false},      {"a\\b", false, false},      {"Slide", false, true},
        {"prv.JPG", false, true},   {"x..y", false, false},      {"12345678901234567", false, true},
        {".", false, false},        {"5f3a 9c", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, IsPresentationId(c.text)) << c.text;
        EXPECT_EQ(c.plain, IsPlainNamePart(c.text)) << c.text;
    }
}

// Each source pixel carries its own column (red and green) and row (blue and
// green) so that a scaled and cropped thumbnail tells which source pixels it
// kept.
wxImage CoordinateImage(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 255 / (width - 1)), 0,
                         static_cast<unsigned char>(y * 255 / (height - 1)));
    return image;
}

TEST(MakeThumbnailTest, ScalesAndCropsToTheListSize)
{
    testsupport::ErrorCapture errors;
    // Source size; thumbnail size; the source column and row that the
    // thumbnail's first and last kept pixels come from.
    struct Case {
        int width, height;
        int thumbWidth, thumbHeight;
        double firstColumn, lastColumn, firstRow, lastRow;
    } cases[] = {
        // 800 x 600: 400 x 300 first (800/100 > 4), then 100 x 75, no crop.
        {800, 600, 100, 75, 0, 792, 0, 592},
        // 600 x 800: 400 x 532, then 100 x 133, rows 29..103 kept.
        {600, 800, 100, 75, 0, 594, 29 * 800.0 / 133, 103 * 800.0 / 133},
        // 2000 x 300: straight to 500 x 75, columns 200..299 kept.
        {2000, 300, 100, 75, 200 * 2000.0 / 500, 299 * 2000.0 / 500, 0, 296},
        // 101 x 75 scales to itself and stays uncropped.
        {101, 75, 101, 75, 0, 100, 0, 74},
    };
    for (const Case& c : cases) {
        wxImage image = CoordinateImage(c.width, c.height);
        ASSERT_TRUE(MakeThumbnail(image)) << c.width << "x" << c.height;
        ASSERT_EQ(c.thumbWidth, image.GetWidth()) << c.width << "x" << c.height;
        ASSERT_EQ(c.thumbHeight, image.GetHeight()) << c.width << "x" << c.height;
        const auto column = [&](int x) { return image.GetRed(x, image.GetHeight() / 2) * (c.width - 1) / 255.0; };
        const auto row = [&](int y) { return image.GetBlue(image.GetWidth() / 2, y) * (c.height - 1) / 255.0; };
        // A colour step of the source is worth this many source pixels.
        const double columnSlack = c.width / 255.0 + c.width / 100.0 + 1;
        const double rowSlack = c.height / 255.0 + c.height / 75.0 + 1;
        EXPECT_NEAR(c.firstColumn, column(0), columnSlack) << c.width << "x" << c.height;
        EXPECT_NEAR(c.lastColumn, column(image.GetWidth() - 1), columnSlack) << c.width << "x" << c.height;
        EXPECT_NEAR(c.firstRow, row(0), rowSlack) << c.width << "x" << c.height;
        EXPECT_NEAR(c.lastRow, row(image.GetHeight() - 1), rowSlack) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(errors.errors.empty());

    wxImage empty;
    EXPECT_FALSE(MakeThumbnail(empty));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Invalid image size 0 0.", errors.errors[0]);
}

// A slide with the detail a thumbnail must keep: lines one pixel wide, dark
// on a light gradient, at odd places, and coloured blocks.
wxImage DetailedSlide(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(180 + x * 60 / width), 230,
                         static_cast<unsigned char>(200 + y * 50 / height));
    for (int x = 13; x < width; x += width / 9 + 7)
        image.SetRGB(wxRect(x, 0, 1, height), 0, 0, 0);
    for (int y = 29; y < height; y += height / 7 + 5)
        image.SetRGB(wxRect(0, y, width, 1), 20, 20, 120);
    image.SetRGB(wxRect(width / 5, height / 3, width / 4, height / 5), 200, 30, 30);
    image.SetRGB(wxRect(width * 3 / 5, height * 3 / 5, width / 6, height / 4), 30, 160, 40);
    return image;
}

// Writes width x height pixels through libjpeg itself, in a colour space the
// toolkit does not write: grey levels (x + y) or CMYK.
void WriteJpegAs(const std::string& path, int width, int height, J_COLOR_SPACE space)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = space == JCS_CMYK ? 4 : 1;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<unsigned char>(i / info.input_components + info.next_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

class SlideReadingTest : public PresentationFixture {
protected:
    // The thumbnail of the file read reduced, and read whole as before.
    void Thumbnails(const std::string& path, wxImage& reduced, wxImage& whole)
    {
        const wxString file = wxString::FromUTF8(path.c_str());
        ASSERT_TRUE(LoadSlideForThumbnail(reduced, file)) << path;
        ASSERT_TRUE(MakeThumbnail(reduced)) << path;
        ASSERT_TRUE(LoadJpeg(whole, file)) << path;
        ASSERT_TRUE(MakeThumbnail(whole)) << path;
        ASSERT_EQ(whole.GetSize(), reduced.GetSize()) << path;
    }

    // The mean and the largest difference of two pictures' channels.
    static std::pair<double, int> Difference(const wxImage& a, const wxImage& b)
    {
        const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
        double sum = 0;
        int largest = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const int difference = std::abs(a.GetData()[i] - b.GetData()[i]);
            sum += difference;
            largest = std::max(largest, difference);
        }
        return {sum / static_cast<double>(bytes), largest};
    }
};

TEST_F(SlideReadingTest, ReducedReadingMakesTheThumbnailOfTheWholePicture)
{
    // Slide size; the size the decoder reads it at.
    struct Case {
        int width, height;
        int readWidth, readHeight;
    } cases[] = {
        // 800 x 600: read at 400 x 300, where MakeThumbnail's first step ends.
        {800, 600, 400, 300},
        // 1920 x 1080: read at 960 x 540, still above its 532 x 300 step.
        {1920, 1080, 960, 540},
        // 6400 x 4800: the decoder's largest reduction.
        {6400, 4800, 800, 600},
        // Halved, 1280 x 720 would skip the first step and 600 x 800 fall
        // below its 400 x 532; 400 x 300 is scaled once: all read whole.
        {1280, 720, 1280, 720},
        {600, 800, 600, 800},
        {400, 300, 400, 300},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string path = runtime.File(name + ".jpg");
        ASSERT_TRUE(DetailedSlide(c.width, c.height).SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG));
        SlidePixels pixels;
        ASSERT_TRUE(DecodeSlideForThumbnail(path, pixels)) << name;
        EXPECT_EQ(c.readWidth, pixels.width) << name;
        EXPECT_EQ(c.readHeight, pixels.height) << name;
        wxImage reduced, whole;
        Thumbnails(path, reduced, whole);
        const auto [mean, largest] = Difference(reduced, whole);
        if (c.readWidth == c.width) {
            EXPECT_EQ(0, largest) << name;
        } else {
            EXPECT_LT(mean, 2.0) << name;
            EXPECT_LT(largest, 48) << name;
        }
    }
}

TEST_F(SlideReadingTest, OtherKindsOfJpeg)
{
    // Grey levels are read reduced too.
    const std::string grey = runtime.File("grey.jpg");
    WriteJpegAs(grey, 800, 600, JCS_GRAYSCALE);
    SlidePixels pixels;
    ASSERT_TRUE(DecodeSlideForThumbnail(grey, pixels));
    EXPECT_EQ(400, pixels.width);
    wxImage reduced, whole;
    Thumbnails(grey, reduced, whole);
    EXPECT_LT(Difference(reduced, whole).first, 2.0);
    EXPECT_EQ(reduced.GetRed(40, 30), reduced.GetBlue(40, 30));

    // CMYK is left to the toolkit, which converts it.
    const std::string cmyk = runtime.File("cmyk.jpg");
    WriteJpegAs(cmyk, 800, 600, JCS_CMYK);
    EXPECT_FALSE(DecodeSlideForThumbnail(cmyk, pixels));
    Thumbnails(cmyk, reduced, whole);
    EXPECT_EQ(0, Difference(reduced, whole).second);

    // Neither reading takes what is no JPEG, nor a missing file.
    const std::string text = runtime.File("text.jpg");
    WriteBytes(text, "no picture");
    for (const std::string& path : {text, runtime.File("missing.jpg")}) {
        EXPECT_FALSE(DecodeSlideForThumbnail(path, pixels)) << path;
        wxImage image;
        EXPECT_FALSE(LoadSlideForThumbnail(image, wxString::FromUTF8(path.c_str()))) << path;
    }
}

TEST(ClearImageBorderTest, PaintsTheEdgesOnly)
{
    wxImage image(5, 4);
    image.SetRGB(wxRect(0, 0, 5, 4), 200, 100, 50);
    ClearImageBorder(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool edge = x == 0 || y == 0 || x == 4 || y == 3;
            EXPECT_EQ(edge ? 0 : 200, image.GetRed(x, y)) << x << "," << y;
        }
    testsupport::ProgramLogFile log;
    wxImage empty;
    ClearImageBorder(empty);
    EXPECT_NE(std::string::npos, log.Text().find("Invalid image data"));
}

TEST(PlaceholderTest, TransparentBoxesWithABlackBorder)
{
    for (const wxBitmap* bitmap : {&NoThumbnailBitmap(), &SwfSlideBitmap()}) {
        ASSERT_TRUE(bitmap->IsOk());
        EXPECT_EQ(100, bitmap->GetWidth());
        EXPECT_EQ(75, bitmap->GetHeight());
        ASSERT_NE(nullptr, bitmap->GetMask());
        const wxImage image = bitmap->ConvertToImage();
        EXPECT_TRUE(image.HasMask() || image.HasAlpha());
        for (auto [x, y] : {std::pair{0, 0}, {99, 74}, {50, 0}, {0, 40}, {99, 40}})
            EXPECT_EQ(0, image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) << x << "," << y;
        EXPECT_TRUE(image.IsTransparent(10, 30) || (image.HasMask() && image.GetRed(10, 30) == image.GetMaskRed()));
    }
    // The crossed box has its diagonals; the page picture has a page in the middle.
    const wxImage cross = NoThumbnailBitmap().ConvertToImage();
    EXPECT_FALSE(cross.IsTransparent(50, 37));
    EXPECT_FALSE(cross.IsTransparent(20, 15));
    const wxImage page = SwfSlideBitmap().ConvertToImage();
    EXPECT_FALSE(page.IsTransparent(45, 40));
    EXPECT_GT(page.GetRed(45, 40), 150);
    EXPECT_TRUE(page.IsTransparent(20, 15));
}

class PresentationFileTest : public PresentationFixture {};

TEST_F(PresentationFileTest, RoundTripKeepsEveryTextAndIsValidXml)
{
    PresentationItem out;
    out.id = "5f3a9c01";
    out.presentationName = wxString::FromUTF8("Q&A <draft> \"final\" 'v2' caf\xC3\xA9");
    out.slideName = "Slide";
    out.slideType = "a&b";  // escaped like every other value
    for (const char* title : {"R&D <1>", "", "\"quoted\""})
        out.titles.Add(title);
    for (const char* description : {"first line\nsecond   line", "", "x > y & 'z'"})
        out.descriptions.Add(description);
    const std::string path = runtime.File("Slide.xml");
    PresentationFile file(wxString::FromUTF8(path.c_str()), "folder", out);
    ASSERT_TRUE(file.Save());

    std::string output;
    EXPECT_EQ(0, testsupport::RunCommand({"xmllint", "--noout", path}, &output)) << output << ReadBytes(path);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(0u, text.find("<presentation id=\"5f3a9c01\" presentationName=\"Q&amp;A &lt;draft&gt;")) << text;
    EXPECT_NE(std::string::npos, text.find("slideType=\"a&amp;b\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<description/>")) << text;

    PresentationItem in;
    in.presentationName = "before";
    PresentationFile reader(wxString::FromUTF8(path.c_str()), "folder", in);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.presentationName, in.presentationName);
    EXPECT_EQ(out.slideName, in.slideName);
    EXPECT_EQ(out.slideType, in.slideType);
    ASSERT_EQ(3, in.GetSlideCount());
    EXPECT_EQ(out.titles, in.titles);
    ASSERT_EQ(3u, in.descriptions.size());
    // The XML layer collapses white space in every text it reads.
    EXPECT_EQ("first line second line", in.descriptions[0]);
    EXPECT_EQ("", in.descriptions[1]);
    EXPECT_EQ(out.descriptions[2], in.descriptions[2]);
}

TEST_F(PresentationFileTest, FileWithoutPresentationLeavesTheRecord)
{
    const std::string path = runtime.File("other.xml");
    WriteBytes(path, "<slides><slide title=\"x\"/></slides>\n");
    PresentationItem record;
    record.presentationName = "kept";
    record.slideType = "JPG";
    PresentationFile file(wxString::FromUTF8(path.c_str()), wxString(), record);
    EXPECT_TRUE(file.Load());
    EXPECT_EQ("kept", record.presentationName);
    EXPECT_EQ("JPG", record.slideType);
    EXPECT_EQ(0, record.GetSlideCount());
}

TEST_F(PresentationFileTest, SlideTextFiles)
{
    struct Case {
        const char* name;
        const char* content;
        const char* title;
        const char* text;
    } cases[] = {
        {"converter output", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Slide SlideID=\"1\" >\r\n"
                             "<Title>\"Quarterly\"</Title>\r\n<Text>SlideText=\"Quarterly\"</Text>\r\n"
                             "<Text>SlideText=\"Q&amp;A&lt;tags&gt; \"stay\" text\"</Text>\r\n</Slide>\r\n",
         "Quarterly", "Quarterly\nQ&A<tags> \"stay\" text"},
        {"breaks of the office suite", "<Slide><Text>SlideText=\"one\vtwo\rthree\x01\"</Text></Slide>", "",
         "one\ntwo\nthree"},
        {"no title", "<Slide SlideID=\"2\" ><Title>\"No Title\"</Title></Slide>", "No Title", ""},
        {"one character title", "<Slide><Title>\"A\"</Title><Text>SlideText=\"ab\"</Text></Slide>", "", "ab"},
        {"later title wins", "<Slide><Title>\"one\"</Title><Title>\"two\"</Title></Slide>", "two", ""},
        {"empty blocks skipped", "<Slide><Text>SlideText=\"\"</Text><Text/><Text>SlideText=\"xy\"</Text></Slide>",
         "", "xy"},
    };
    for (const Case& c : cases) {
        const std::string path = runtime.File("slide.xml");
        WriteBytes(path, c.content);
        SlideTextFile file(wxString::FromUTF8(path.c_str()));
        ASSERT_TRUE(file.Load()) << c.name;
        EXPECT_EQ(c.title, Utf8(file.title)) << c.name;
        EXPECT_EQ(c.text, Utf8(file.text)) << c.name;
    }
}

TEST_F(PresentationFileTest, DeleteDirectoryTree)
{
    const std::string temp = TempFolder();
    fs::create_directories(temp + "5f3a/sub");
    WriteBytes(temp + "5f3a/Slide1.JPG", "x");
    WriteBytes(temp + "5f3a/noextension", "x");
    // A folder inside keeps the presentation folder; its plain files go.
    DeleteDirectoryTree("5f3a", wxString());
    EXPECT_FALSE(fs::exists(temp + "5f3a/Slide1.JPG"));
    EXPECT_FALSE(fs::exists(temp + "5f3a/noextension"));
    EXPECT_TRUE(fs::exists(temp + "5f3a/sub"));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Couldn't delete directory '" + temp + "5f3a'.", Utf8(errors.errors[0]));

    fs::remove(temp + "5f3a/sub");
    DeleteDirectoryTree("5f3a", wxString());
    EXPECT_FALSE(fs::exists(temp + "5f3a"));

    // A name that leads elsewhere is refused and touches nothing.
    fs::create_directories(runtime.File("victim"));
    WriteBytes(runtime.File("victim/keep.txt"), "x");
    DeleteDirectoryTree("../victim", wxString());
    EXPECT_TRUE(fs::exists(runtime.File("victim/keep.txt")));
    EXPECT_EQ(2u, errors.errors.size());

    // Another folder than the temp folder; a missing folder is no failure.
    fs::create_directories(runtime.File("other/5f3b"));
    DeleteDirectoryTree("5f3b", wxString::FromUTF8(runtime.File("other/").c_str()));
    EXPECT_FALSE(fs::exists(runtime.File("other/5f3b")));
    DeleteDirectoryTree("5f3c", wxString());
    EXPECT_EQ(2u, errors.errors.size());
}

}  // namespace
