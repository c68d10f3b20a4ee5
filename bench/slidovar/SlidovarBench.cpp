// Times slidovar converting a generated 40-slide presentation (images at
// 800 x 600 and slide texts) against the anchor measured in the same run: the
// office suite's plain "--convert-to pdf" followed by pdftoppm on the same file.
// Prints both, the ratio and the goal (ratio at most 1.3).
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

const int kSlides = 40;
const int kRounds = 3;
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

// A flat ODP with a title, a bulleted text box, a drawn shape and, on every
// fifth slide, a picture.
std::string Presentation()
{
    std::string xml =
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
            xml += Frame("", 19, 11, 4, 4,
                         std::string("<draw:image><office:binary-data>") + kPicture + "</office:binary-data></draw:image>");
        xml += "</draw:page>\n";
    }
    return xml + "</office:presentation></office:body></office:document>\n";
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    std::ofstream(root / "deck.fodp") << Presentation();
    std::string profile = "-env:UserInstallation=file://" + (root / "anchor-profile").string();
    // Setup, not timed: the presentation as .pptx, the form users import most.
    if (!Run({"soffice", profile, "--headless", "--norestore", "--convert-to", "pptx", "--outdir", root.string(),
              (root / "deck.fodp").string()})) {
        std::fprintf(stderr, "Couldn't convert the generated presentation with soffice.\n");
        return 1;
    }
    std::string deck = (root / "deck.pptx").string();
    std::vector<double> ours, anchor;
    for (int round = 0; round < kRounds; ++round) {
        fs::path out = root / ("out" + std::to_string(round));
        fs::path pdfDir = root / ("anchor" + std::to_string(round));
        fs::create_directories(out);
        auto start = Clock::now();
        bool ok = Run({SLIDOVAR_PATH, out.string() + ", jpg, 800, 600, " + deck});
        ours.push_back(Seconds(Clock::now() - start));
        if (!ok || !fs::exists(out / ("Slide" + std::to_string(kSlides) + ".JPG")) ||
            !fs::exists(out / ("slide" + std::to_string(kSlides) + ".xml"))) {
            std::fprintf(stderr, "slidovar did not write all %d slides.\n", kSlides);
            return 1;
        }
        // The anchor's profile is kept from the setup run, as a plain soffice
        // keeps the user's; slidovar starts from a new private profile each time.
        start = Clock::now();
        ok = Run({"soffice", profile, "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                  pdfDir.string(), deck}) &&
             Run({"pdftoppm", "-jpeg", "-scale-to-x", "800", "-scale-to-y", "600", (pdfDir / "deck.pdf").string(),
                  (pdfDir / "page").string()});
        anchor.push_back(Seconds(Clock::now() - start));
        if (!ok) {
            std::fprintf(stderr, "The anchor (soffice --convert-to pdf, pdftoppm) failed.\n");
            return 1;
        }
    }
    double ourTime = Median(ours), anchorTime = Median(anchor);
    double ratio = ourTime / anchorTime;
    std::printf("slidovar, %d slides at 800x600 JPG plus texts: %.2f s (median of %d)\n", kSlides, ourTime, kRounds);
    std::printf("anchor soffice --convert-to pdf + pdftoppm:     %.2f s (median of %d)\n", anchorTime, kRounds);
    std::printf("ratio %.2f (goal: at most 1.30) %s\n", ratio, ratio <= 1.3 ? "met" : "NOT MET");
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
