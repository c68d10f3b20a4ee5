// Times the presentation import of a generated 100-slide deck (slides at
// 800 x 600) against the slide converter alone on the same deck, and the
// upload of its 201 files against one curl process posting the same files to
// the file service of the same test site. Prints both figures of each pair,
// their ratio and the goal (import at most 1.15, upload at most 1.3).
// Run under a display: xvfb-run -a bench/presentations_bench
#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationItem.h"
#include "meeting/PresentationTransfer.h"
#include "meeting/SlideImport.h"
#include "net/SiteConnection.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "util/Files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const int kSlides = 100;
const int kRounds = 3;

// Shows no window: the figures are about the work.
class SilentDialogs : public PresentationDialogs {
    class Silent : public SiteProgress {
    public:
        int GetRange() const override { return 0; }
        bool Update(int, const wxString&) override { return true; }
    };

public:
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString&, int) override
    {
        return std::make_unique<Silent>();
    }
};

// A flat ODP of kSlides slides, each with a title and three lines of text.
std::string Deck()
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document"
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
        " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        "<office:master-styles><style:master-page style:name=\"M\"/></office:master-styles>\n"
        "<office:body><office:presentation>\n";
    for (int n = 1; n <= kSlides; ++n) {
        const std::string number = std::to_string(n);
        xml += "<draw:page draw:name=\"p" + number + "\" draw:master-page-name=\"M\">"
               "<draw:frame presentation:class=\"title\" svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"24cm\" "
               "svg:height=\"3cm\"><draw:text-box><text:p>Part " + number + " &amp; outlook</text:p>"
               "</draw:text-box></draw:frame><draw:frame svg:x=\"2cm\" svg:y=\"5cm\" svg:width=\"20cm\" "
               "svg:height=\"10cm\"><draw:text-box>";
        for (int line = 1; line <= 3; ++line)
            xml += "<text:p>Line " + std::to_string(line) + " of part " + number + " &lt;draft&gt;</text:p>";
        xml += "</draw:text-box></draw:frame></draw:page>\n";
    }
    return xml + "</office:presentation></office:body></office:document>\n";
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One round's two figures, taken close together on a shared machine.
struct Round {
    double ours;
    double anchor;
};

// The round of median ratio, so that both figures come from the same moment.
void Report(const char* what, std::vector<Round> rounds, const char* anchorName, double goal)
{
    std::sort(rounds.begin(), rounds.end(),
              [](const Round& a, const Round& b) { return a.ours * b.anchor < b.ours * a.anchor; });
    const Round& r = rounds[rounds.size() / 2];
    const double ratio = r.ours / r.anchor;
    std::printf("%s: ours %.2f s, anchor (%s) %.2f s, ratio %.2f (median of %zu rounds; goal: at most %.2f) %s\n",
                what, r.ours, anchorName, r.anchor, ratio, rounds.size(), goal, ratio <= goal ? "met" : "NOT MET");
}

// curl posting every file of the presentation to the file service in one
// process (one connection), as the program does.
std::vector<std::string> CurlUpload(const std::string& config)
{
    return {"curl", "-s", "-S", "-f", "-K", config};
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "No display: run under xvfb-run.\n");
        return 1;
    }
    testsupport::TempDir work;
    setenv("XDG_RUNTIME_DIR", work.Path().c_str(), 1);
    SilentDialogs silent;
    SetPresentationDialogs(&silent);
    UrlTransfer::GlobalInit("quorvex-bench");

    std::ofstream(work.File("deck.fodp")) << Deck();
    std::string output;
    if (testsupport::RunCommand({"soffice", "-env:UserInstallation=file://" + work.File("profile"), "--headless",
                                 "--norestore", "--convert-to", "odp", "--outdir", work.Path(), work.File("deck.fodp")},
                                &output) != 0) {
        std::fprintf(stderr, "Couldn't make the deck: %s\n", output.c_str());
        return 1;
    }
    const std::string deck = work.File("deck.odp");
    // The import finds the converter in the working folder.
    wxSetWorkingDirectory(wxString::FromUTF8(fs::path(SLIDOVAR_PATH).parent_path().c_str()));

    std::vector<Round> imports;
    wxString lastFolder;
    std::vector<std::unique_ptr<PresentationItem>> records;
    for (int round = 0; round < kRounds; ++round) {
        const std::string out = work.File("alone" + std::to_string(round));
        fs::create_directories(out);
        Round sample{};
        auto start = Clock::now();
        const int rc = testsupport::RunCommand({SLIDOVAR_PATH, out + ", jpg, 800, 600, " + deck});
        sample.anchor = Seconds(start);
        if (rc != 0 || !fs::exists(out + "/Slide" + std::to_string(kSlides) + ".JPG")) {
            std::fprintf(stderr, "slidovar alone did not write all slides.\n");
            return 1;
        }
        records.push_back(std::make_unique<PresentationItem>());
        PresentationItem& record = *records.back();
        wxString folder;
        start = Clock::now();
        const bool ok = ImportPresentation(wxString::FromUTF8(deck.c_str()), folder, record, nullptr) == kImportDone &&
                        ProcessPresentationSlides(folder, record, nullptr) == kImportDone;
        sample.ours = Seconds(start);
        imports.push_back(sample);
        if (!ok || record.GetSlideCount() != kSlides) {
            std::fprintf(stderr, "The import did not give %d slides.\n", kSlides);
            return 1;
        }
        lastFolder = folder;
    }
    Report("import of 100 slides", imports, "slidovar alone", 1.15);

    // Upload: the last import's 201 files, to the test site's room folder.
    testsupport::TestSite site;
    if (!site.Start(false) || !site.WriteHostFile("room", "4711", "bench") || !site.WriteStub("room")) {
        std::fprintf(stderr, "The test site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    SiteScriptVersion = "2.0.31.0";
    SitePhpExtension = "php";
    CombinedScriptMode = true;
    SiteConnection connection;
    connection.SetSiteUrl(wxString::FromUTF8(site.Url("room").c_str()));
    connection.SetScriptLogin("4711", "bench");
    const PresentationItem& record = *records.back();
    const std::string folder(lastFolder.utf8_str());
    std::vector<Round> uploads;
    for (int round = 0; round < kRounds; ++round) {
        // The same files as the program sends, under the same site names.
        const std::string prefix = "curl" + std::to_string(round);
        const std::string config = work.File(prefix + ".cfg");
        {
            std::ofstream out(config);
            bool first = true;
            auto add = [&](const std::string& local, const std::string& remote) {
                if (!first)
                    out << "next\n";
                first = false;
                out << "url = \"" << site.Url("room/" + site.StubName()) << "?s=nftp&cmd=mpost&arg1=" << prefix
                    << "%2F" << remote << "&arg2=777&id=4711&code=bench\"\nform = \"userfile=@" << local
                    << "\"\noutput = \"/dev/null\"\n";
            };
            add(folder + "/Slide.xml", "x.xml");
            for (int i = 1; i <= kSlides; ++i) {
                add(folder + "/Slide" + std::to_string(i) + ".JPG", "x_" + std::to_string(i) + ".JPG");
                add(folder + "/Slide" + std::to_string(i) + ".prv.JPG", "x_" + std::to_string(i) + ".prv.JPG");
            }
        }
        auto start = Clock::now();
        std::string curlOutput;
        const int rc = testsupport::RunCommand(CurlUpload(config), &curlOutput);
        Round sample{};
        sample.anchor = Seconds(start);
        if (rc != 0 || !fs::exists(site.Path("room/" + prefix + "/x_100.prv.JPG"))) {
            std::fprintf(stderr, "curl did not post every file: %s\n", curlOutput.c_str());
            return 1;
        }
        bool cancelled = false;
        const wxString remote = wxString::Format("ours%d", round);
        start = Clock::now();
        const int steps = UploadPresentation(connection, nullptr, remote, record.id, record.slideType, lastFolder,
                                             record.slideName, record.GetSlideCount(), cancelled);
        sample.ours = Seconds(start);
        uploads.push_back(sample);
        if (steps != kSlides + 1) {
            std::fprintf(stderr, "The upload stopped at step %d.\n", steps);
            return 1;
        }
    }
    Report("upload of 201 files", uploads, "one curl process posting them", 1.3);

    records.clear();
    SetPresentationDialogs(nullptr);
    UrlTransfer::GlobalCleanup();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
