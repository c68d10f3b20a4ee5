// Times slidovar converting generated 40-slide presentations (images at
// 800 x 600 and slide texts) against the anchor measured in the same run: the
// office suite's plain "--convert-to pdf" followed by pdftoppm on the same file.
// Two decks: one of text and drawn shapes with a few small pictures, and one
// of photographs (a large and a small one on every slide). Both sides start
// the office from a new profile each run, as slidovar always does (the
// anchor's profile is made in a folder of its own and removed after the run),
// so that neither pays a first start the other does not. The sides take
// turns, each going first in every other round, after a warm-up round that
// is not counted; each round's output folders are new, and each round of
// each side must give every slide as an 800 x 600 JPEG that decodes
// (slidovar also each slide's text). Prints both medians with their
// quartiles, the ratio and the goal (ratio at most 1.3) for each deck.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <cmath>
#include <cstdint>
#include <jpeglib.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

const int kSlides = 40;
// Counted rounds after the warm-up, a whole number of turns of the two sides:
// each round starts the office four times, a minute or more on a loaded
// machine, and the medians' spread between runs (about a tenth) lies well inside
// the goal's margin, so that two turns of each order keep the benchmark
// within a quarter of an hour.
const int kRounds = 4;
const char* const kPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mM4Y2yMFTEMLQkACspMgaigR3AAAAAASUVORK5CYII=";

bool Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Frame(const char* extra, double x, double y, double w, double h, const std::string& body)
{
    char geometry[160];
    std::snprintf(geometry, sizeof geometry, " svg:x=\"%.1fcm\" svg:y=\"%.1fcm\" svg:width=\"%.1fcm\" svg:height=\"%.1fcm\"",
                  x, y, w, h);
    return std::string("<draw:frame") + extra + geometry + ">" + body + "</draw:frame>\n";
}

const char* const kHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
        " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        "<office:automatic-styles><style:style style:name=\"pr1\" style:family=\"presentation\"/></office:automatic-styles>\n"
        "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>\n"
        "<office:body><office:presentation>\n";
const char* const kTail = "</office:presentation></office:body></office:document>\n";

std::string Base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[group >> 18];
        text += kDigits[group >> 12 & 63];
        text += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return text;
}

// A photograph-like JPEG: smooth light and colour that differ from seed to
// seed, with fine grain, so that it compresses as photographs do.
std::string Photo(int width, int height, int seed)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    uint32_t noise = 2166136261u ^ uint32_t(seed);
    const double a = 0.7 + 0.13 * (seed % 7), b = 1.1 + 0.09 * (seed % 5), phase = seed * 0.61;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double light = 0.55 + 0.3 * std::sin(6 * a * u + phase) * std::cos(5 * b * v - phase);
            noise = noise * 1664525u + 1013904223u;
            const double grain = ((noise >> 24) - 128) / 12.0;
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(255 * light * (0.8 + 0.2 * u) + grain, 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(255 * light * (0.6 + 0.4 * v) + grain, 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(255 * (1 - light) * 0.9 + grain, 0.0, 255.0));
        }
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &out, &size);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 88, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = &rgb[size_t(compressor.next_scanline) * width * 3];
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

std::string Picture(double x, double y, double w, double h, const std::string& base64)
{
    return Frame("", x, y, w, h,
                 "<draw:image><office:binary-data>" + base64 + "</office:binary-data></draw:image>");
}

// A flat ODP with a title, a bulleted text box, a drawn shape and, on every
// fifth slide, a small picture.
std::string TextPresentation()
{
    std::string xml = kHead;
    for (int n = 1; n <= kSlides; ++n) {
        std::string number = std::to_string(n);
        xml += "<draw:page draw:name=\"Slide " + number + "\" draw:master-page-name=\"Default\">\n";
        xml += Frame(" presentation:style-name=\"pr1\" presentation:class=\"title\"", 2, 1, 24, 3,
                     "<draw:text-box><text:p>Topic " + number + ": results &amp; plans</text:p></draw:text-box>");
        std::string points;
        for (int p = 1; p <= 5; ++p)
            points += "<text:p>Point " + std::to_string(p) + " of slide " + number +
                      " with a sentence long enough to wrap once on the slide</text:p>";
        xml += Frame("", 2, 5, 16, 9, "<draw:text-box>" + points + "</draw:text-box>");
        xml += "<draw:ellipse svg:x=\"19cm\" svg:y=\"6cm\" svg:width=\"6cm\" svg:height=\"4cm\"><text:p>" + number +
               "</text:p></draw:ellipse>\n";
        if (n % 5 == 0)
            xml += Picture(19, 11, 4, 4, kPicture);
        xml += "</draw:page>\n";
    }
    return xml + kTail;
}

// A flat ODP whose every slide shows a title, a photograph of 1,600 x 1,200
// pixels over most of the slide and a second one of 640 x 480 beside it, each
// slide's photographs different.
std::string PicturePresentation()
{
    std::string xml = kHead;
    for (int n = 1; n <= kSlides; ++n) {
        std::string number = std::to_string(n);
        xml += "<draw:page draw:name=\"Slide " + number + "\" draw:master-page-name=\"Default\">\n";
        xml += Frame(" presentation:style-name=\"pr1\" presentation:class=\"title\"", 2, 0.5, 24, 2,
                     "<draw:text-box><text:p>Site visit, picture " + number + "</text:p></draw:text-box>");
        xml += Picture(1, 3, 17, 12.75, Base64(Photo(1600, 1200, n)));
        xml += Picture(18.5, 3, 8, 6, Base64(Photo(640, 480, 1000 + n)));
        xml += "</draw:page>\n";
    }
    return xml + kTail;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// True when the file is a JPEG of 800 x 600 that decodes to its last line.
bool WholeSlidePicture(const fs::path& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "%s is missing\n", path.c_str());
        return false;
    }
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    // A damaged file ends the benchmark with libjpeg's message.
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_stdio_src(&decompressor, file);
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    std::vector<JSAMPLE> row(size_t(decompressor.output_width) * size_t(decompressor.output_components));
    JSAMPROW rows[] = {row.data()};
    while (decompressor.output_scanline < decompressor.output_height) jpeg_read_scanlines(&decompressor, rows, 1);
    const bool size = decompressor.output_width == 800 && decompressor.output_height == 600;
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    if (!size) std::fprintf(stderr, "%s is not 800 x 600\n", path.c_str());
    return size;
}

// Every slide of slidovar's folder: its picture and its text.
bool OursWhole(const fs::path& out)
{
    for (int i = 1; i <= kSlides; ++i) {
        if (!WholeSlidePicture(out / ("Slide" + std::to_string(i) + ".JPG"))) return false;
        if (!fs::exists(out / ("slide" + std::to_string(i) + ".xml"))) {
            std::fprintf(stderr, "slidovar wrote no text of slide %d\n", i);
            return false;
        }
    }
    return true;
}

// Every page pdftoppm wrote: page-01.jpg ... page-40.jpg, and no more.
bool AnchorWhole(const fs::path& pdfDir)
{
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(pdfDir))
        if (entry.path().extension() == ".jpg") ++pages;
    if (pages != kSlides) {
        std::fprintf(stderr, "the anchor wrote %d pages, not %d\n", pages, kSlides);
        return false;
    }
    for (int i = 1; i <= kSlides; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%02d.jpg", i);
        if (!WholeSlidePicture(pdfDir / name)) return false;
    }
    return true;
}

struct Figures {
    std::vector<double> ours, anchor;
};

void PrintSide(const char* name, std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const size_t half = seconds.size() / 2;
    std::printf("  %-45s %6.2f s (quartiles %.2f - %.2f)\n", name, Median(seconds),
                Median({seconds.begin(), seconds.begin() + long(half)}),
                Median({seconds.end() - long(half), seconds.end()}));
}

// Converts the deck to .pptx once (setup, not timed), then runs slidovar and
// the anchor in turn, a warm-up round and kRounds counted rounds, each side
// first in every other round. False when a side fails or leaves out a slide.
bool Measure(const fs::path& root, const std::string& name, const std::string& flat, Figures& figures)
{
    const fs::path folder = root / name;
    fs::create_directories(folder);
    std::ofstream(folder / "deck.fodp") << flat;
    const auto profileOption = [](const fs::path& profile) { return "-env:UserInstallation=file://" + profile.string(); };
    // The presentation as .pptx, the form users import most.
    if (!Run({"soffice", profileOption(root / "setup-profile"), "--headless", "--norestore", "--convert-to", "pptx",
              "--outdir", folder.string(), (folder / "deck.fodp").string()})) {
        std::fprintf(stderr, "Couldn't convert the generated %s presentation with soffice.\n", name.c_str());
        return false;
    }
    std::string deck = (folder / "deck.pptx").string();
    const auto runOurs = [&](const fs::path& out, bool counted) {
        fs::remove_all(out);
        fs::create_directories(out);
        const auto start = Clock::now();
        const bool ok = Run({SLIDOVAR_PATH, out.string() + ", jpg, 800, 600, " + deck});
        if (counted) figures.ours.push_back(Seconds(Clock::now() - start));
        if (!ok || !OursWhole(out)) {
            std::fprintf(stderr, "slidovar did not write all %d slides of the %s deck.\n", kSlides, name.c_str());
            return false;
        }
        fs::remove_all(out);
        return true;
    };
    const auto runAnchor = [&](const fs::path& pdfDir, bool counted) {
        const fs::path profile = pdfDir.string() + "-profile";
        fs::remove_all(pdfDir);
        fs::remove_all(profile);
        const auto start = Clock::now();
        const bool ok = Run({"soffice", profileOption(profile), "--headless", "--norestore", "--convert-to", "pdf",
                             "--outdir", pdfDir.string(), deck}) &&
                        Run({"pdftoppm", "-jpeg", "-scale-to-x", "800", "-scale-to-y", "600",
                             (pdfDir / "deck.pdf").string(), (pdfDir / "page").string()});
        if (counted) figures.anchor.push_back(Seconds(Clock::now() - start));
        if (!ok || !AnchorWhole(pdfDir)) {
            std::fprintf(stderr, "The anchor (soffice --convert-to pdf, pdftoppm) failed on the %s deck.\n",
                         name.c_str());
            return false;
        }
        fs::remove_all(pdfDir);
        fs::remove_all(profile);
        return true;
    };
    for (int round = 0; round <= kRounds; ++round) {
        const fs::path out = folder / "out";
        const fs::path pdfDir = folder / "anchor";
        const bool oursFirst = round % 2 == 0;
        const bool counted = round > 0;
        if (!(oursFirst ? runOurs(out, counted) : runAnchor(pdfDir, counted))) return false;
        if (!(oursFirst ? runAnchor(pdfDir, counted) : runOurs(out, counted))) return false;
        std::fprintf(stderr, "  %s deck: round %d of %d done\n", name.c_str(), round, kRounds);
    }
    return true;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/slidovar-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path root = pattern;
    const struct {
        const char* name;
        std::string flat;
    } decks[] = {{"text", TextPresentation()}, {"picture", PicturePresentation()}};
    int result = 0;
    for (const auto& deck : decks) {
        Figures f;
        if (!Measure(root, deck.name, deck.flat, f)) {
            result = 1;
            break;
        }
        const double ratio = Median(f.ours) / Median(f.anchor);
        std::printf("%s deck, %d slides at 800x600 JPG plus texts (median of %d interleaved rounds, each side "
                    "from a new profile)\n",
                    deck.name, kSlides, kRounds);
        PrintSide("slidovar", f.ours);
        PrintSide("soffice --convert-to pdf + pdftoppm", f.anchor);
        std::printf("  ratio %.2f (goal: at most 1.30) %s\n", ratio, ratio <= 1.3 ? "met" : "NOT MET");
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
