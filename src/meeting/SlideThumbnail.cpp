#include "meeting/SlideThumbnail.h"

#include "meeting/PresentationItem.h"
#include "util/JpegFailure.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <wx/imagjpeg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/module.h>

namespace {

// Thumbnails of big pictures are first scaled to four times their size, which
// keeps the plain (nearest pixel) rescale from losing thin lines entirely.
constexpr int kPrescaleFactor = 4;

// The size that covers the thumbnail with the picture's own proportions.
wxSize CoverSize(int width, int height)
{
    int coverWidth, coverHeight;
    if (static_cast<float>(width) / static_cast<float>(height) >= 4.0f / 3.0f) {
        coverWidth = static_cast<int>(static_cast<long long>(width) * kThumbnailHeight / height);
        coverHeight = kThumbnailHeight;
    } else {
        coverWidth = kThumbnailWidth;
        coverHeight = static_cast<int>(static_cast<long long>(height) * kThumbnailWidth / width);
    }
    return wxSize(std::max(coverWidth, 1), std::max(coverHeight, 1));
}

// Chooses the decoder's largest reduction (1/8, 1/4 or 1/2) after which
// MakeThumbnail still takes the same steps to the same size: its first
// rescale to four times the thumbnail then starts from fewer pixels, or has
// nothing left to do. A picture it rescales only once is read whole.
void ReduceForThumbnail(jpeg_decompress_struct& info)
{
    const int width = static_cast<int>(info.image_width);
    const wxSize cover = CoverSize(width, static_cast<int>(info.image_height));
    info.scale_num = 1;
    if (width / cover.x > kPrescaleFactor) {
        for (unsigned int denominator = 8; denominator > 1; denominator /= 2) {
            info.scale_denom = denominator;
            jpeg_calc_output_dimensions(&info);
            const int w = static_cast<int>(info.output_width);
            const int h = static_cast<int>(info.output_height);
            const bool prescaled = w == cover.x * kPrescaleFactor && h == cover.y * kPrescaleFactor;
            if (CoverSize(w, h) == cover && (w / cover.x > kPrescaleFactor || prescaled))
                return;
        }
    }
    info.scale_denom = 1;
}

// XPM text of a transparent 100 x 75 picture, drawn by paint(x, y) giving the
// colour character of each pixel (' ' is transparent).
template <typename Paint>
wxBitmap BuildXpm(const std::vector<std::string>& colours, Paint paint)
{
    std::vector<std::string> lines;
    lines.push_back(std::to_string(kThumbnailWidth) + " " + std::to_string(kThumbnailHeight) + " " +
                    std::to_string(colours.size()) + " 1");
    lines.insert(lines.end(), colours.begin(), colours.end());
    for (int y = 0; y < kThumbnailHeight; ++y) {
        std::string row(kThumbnailWidth, ' ');
        for (int x = 0; x < kThumbnailWidth; ++x)
            row[x] = paint(x, y);
        lines.push_back(row);
    }
    std::vector<const char*> xpm;
    for (const std::string& line : lines)
        xpm.push_back(line.c_str());
    return wxBitmap(xpm.data());
}

bool OnBorder(int x, int y)
{
    return x == 0 || y == 0 || x == kThumbnailWidth - 1 || y == kThumbnailHeight - 1;
}

wxBitmap MakeCrossedBox()
{
    return BuildXpm({"  c None", "# c #000000"}, [](int x, int y) {
        const int diagonal = (x * (kThumbnailHeight - 1) + (kThumbnailWidth - 1) / 2) / (kThumbnailWidth - 1);
        const bool line = y == diagonal || y == kThumbnailHeight - 1 - diagonal;
        return OnBorder(x, y) || line ? '#' : ' ';
    });
}

// A page with its top right corner folded over, in light greys, the fold's
// underside curling in dark blue.
wxBitmap MakeSwfPage()
{
    static const std::vector<std::string> colours = {
        "  c None",    "# c #000000", "o c #606060", "a c #F4F4F4", "b c #ECECEC", "c c #E4E4E4",
        "d c #DCDCDC", "e c #D4D4D4", "f c #CCCCCC", "g c #C4C4C4", "h c #BCBCBC", "i c #B0B0B0",
        "j c #A4A4A4", "u c #101060", "v c #203080", "w c #4050A0",
    };
    constexpr int left = 36, right = 63, top = 19, bottom = 55, fold = 9;
    return BuildXpm(colours, [](int x, int y) {
        if (OnBorder(x, y))
            return '#';
        if (x < left || x > right || y < top || y > bottom)
            return ' ';
        const int intoCorner = (x - (right - fold)) + (top + fold - y);  // > fold: cut off
        if (intoCorner > fold)
            return ' ';
        if (x == left || x == right || y == top || y == bottom || intoCorner == fold)
            return 'o';
        if (x > right - fold && y < top + fold) {
            // The folded flap: its edge and the curl underneath.
            if (intoCorner >= fold - 2)
                return intoCorner == fold - 1 ? 'u' : 'v';
            return (x + y) % 2 ? 'w' : 'i';
        }
        // Light greys, darker towards the bottom right.
        static const char shades[] = "abcdefghj";
        const int shade = ((x - left) + (y - top)) * 8 / ((right - left) + (bottom - top));
        return shades[shade];
    });
}

// The placeholders live until the toolkit shuts down, when bitmaps still
// can be freed.
std::unique_ptr<wxBitmap> crossedBox;
std::unique_ptr<wxBitmap> swfPage;

class PlaceholderModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        crossedBox.reset();
        swfPage.reset();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(PlaceholderModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(PlaceholderModule, wxModule);

// The start-up registers the JPEG handler; code that runs without it (tests,
// tools) registers it on first use.
void EnsureJpegHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

}  // namespace

bool LoadJpeg(wxImage& image, const wxString& path)
{
    EnsureJpegHandler();
    wxLogNull quiet;
    return wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_JPEG) && image.IsOk();
}

wxImage SlidePixels::TakeImage()
{
    return wxImage(width, height, rgb.release());
}

bool DecodeSlideForThumbnail(const std::string& path, SlidePixels& pixels)
{
    FILE* const file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    JpegFailure failure;
    failure.Install(info);
    // Kept where a failure's jump finds it.
    unsigned char* volatile rgb = nullptr;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(rgb);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    const bool rgbKind = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.jpeg_color_space != JCS_CMYK &&
                         info.jpeg_color_space != JCS_YCCK;
    if (rgbKind) {
        info.out_color_space = JCS_RGB;
        ReduceForThumbnail(info);
        jpeg_start_decompress(&info);
        const size_t stride = static_cast<size_t>(info.output_width) * 3;
        rgb = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    }
    if (!rgb) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    // The decoder fills in what a file cut short lacks, as the toolkit reads it.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb + static_cast<size_t>(info.output_width) * 3 * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;  // the end's check below fails it
    }
    jpeg_finish_decompress(&info);
    pixels.width = static_cast<int>(info.output_width);
    pixels.height = static_cast<int>(info.output_height);
    pixels.rgb.reset(rgb);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool LoadSlideForThumbnail(wxImage& image, const wxString& path)
{
    SlidePixels pixels;
    if (!DecodeSlideForThumbnail(std::string(path.fn_str()), pixels))
        return LoadJpeg(image, path);
    image = pixels.TakeImage();
    return true;
}

bool SaveThumbnail(const wxImage& image, const wxString& path)
{
    EnsureJpegHandler();
    wxLogNull quiet;
    return image.SaveFile(path, wxBITMAP_TYPE_JPEG);
}

bool MakeThumbnail(wxImage& image)
{
    const int w = image.IsOk() ? image.GetWidth() : 0;
    const int h = image.IsOk() ? image.GetHeight() : 0;
    if (w < 1 || h < 1) {
        ReportError(_("Invalid image size %d %d."), w, h);
        return false;
    }
    const wxSize cover = CoverSize(w, h);
    const int scaledWidth = cover.x;
    const int scaledHeight = cover.y;
    if (w / scaledWidth > kPrescaleFactor)
        image.Rescale(scaledWidth * kPrescaleFactor, scaledHeight * kPrescaleFactor);
    image.Rescale(scaledWidth, scaledHeight);
    const int x = scaledWidth > kThumbnailWidth ? (scaledWidth - kThumbnailWidth) / 2 : 0;
    const int y = scaledHeight > kThumbnailHeight ? (scaledHeight - kThumbnailHeight) / 2 : 0;
    if (x != 0 || y != 0)
        image = image.GetSubImage(wxRect(x, y, kThumbnailWidth, kThumbnailHeight));
    return true;
}

void ClearImageBorder(wxImage& image)
{
    if (!image.IsOk() || !image.GetData()) {
        AppendLog("Invalid image data");
        return;
    }
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    for (int x = 0; x < w; ++x) {
        image.SetRGB(x, 0, 0, 0, 0);
        image.SetRGB(x, h - 1, 0, 0, 0);
    }
    for (int y = 0; y < h; ++y) {
        image.SetRGB(0, y, 0, 0, 0);
        image.SetRGB(w - 1, y, 0, 0, 0);
    }
}

const wxBitmap& NoThumbnailBitmap()
{
    if (!crossedBox)
        crossedBox = std::make_unique<wxBitmap>(MakeCrossedBox());
    return *crossedBox;
}

const wxBitmap& SwfSlideBitmap()
{
    if (!swfPage)
        swfPage = std::make_unique<wxBitmap>(MakeSwfPage());
    return *swfPage;
}

void AppendSlideThumbnail(PresentationItem& record, const wxString& folder, int slide)
{
    const wxString path = wxString::Format("%s/%s%d.%s", folder, record.slideName, slide, "prv.JPG");
    if (!wxFileName::FileExists(path)) {
        record.thumbnails.Add(record.slideType.Lower() == "swf" ? SwfSlideBitmap() : NoThumbnailBitmap());
        return;
    }
    wxImage image;
    if (!LoadJpeg(image, path))
        return;  // an unreadable thumbnail is skipped
    AppendThumbnailImage(record, image);
}

void AppendThumbnailImage(PresentationItem& record, wxImage image)
{
    ClearImageBorder(image);
    // A thumbnail may be a pixel wider or higher than the list's pictures.
    if (image.GetWidth() != kThumbnailWidth || image.GetHeight() != kThumbnailHeight)
        image.Resize(wxSize(kThumbnailWidth, kThumbnailHeight), wxPoint(0, 0), 0, 0, 0);
    record.thumbnails.Add(wxBitmap(image));
}
