// Times the presentation import of a generated 100-slide deck (slides at
// 800 x 600) against the slide converter alone on the same deck, and the
// upload of its 201 files against libcurl in this process posting the same
// files to the file service of the same test site on one connection, each
// reply checked. Each side's slides must all decode at 800 x 600 (ours' previews
// too), and every uploaded file must arrive byte for byte. Both rows run
// in interleaved rounds (CurlAnchors.h) and print their medians, the ratio
// and the goal (import at most 1.15, upload at most 1.3). The import uses the
// build's slide converter wherever the benchmark is run from; a question the
// import would ask the user fails the run with its text.
// Run under a display: xvfb-run -a bench/presentations_bench
#include "CurlAnchors.h"
#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationItem.h"
#include "meeting/PresentationTransfer.h"
#include "meeting/SlideImport.h"
#include "net/SiteConnection.h"
#include "platform/ProgramLayout.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "util/Files.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/filefn.h>
#include <wx/init.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const int kSlides = 100;
// Counted rounds of each row (rounded up to whole turns: 4). The import row
// has no warm-up round: making the deck ran the office suite already, and
// both sides start the converter, and it the office suite, from a new
// profile every run, so a first round would warm nothing but cost minutes.
const int kRounds = 3;

[[noreturn]] void Asked(const wxString& question)
{
    std::fprintf(stderr, "the import asked the user, and nobody is there to answer: %s\n",
                 question.utf8_string().c_str());
    std::exit(1);
}

// Shows no window: the figures are about the work. Whatever would ask the
// user fails the run with the question.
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
    int AskYesNoCancel(const wxString& question, const wxString&, wxWindow*) override { Asked(question); }
    wxString FindProgram(const wxString& title, const wxString&, const wxString&) override { Asked(title); }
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

// True when the folder holds every slide as a JPEG of 800 x 600 that decodes,
// and with previews also each slide's preview (smaller, decoding too); the
// first fault goes to standard error.
bool SlidesWhole(const std::string& folder, bool previews)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    for (int i = 1; i <= kSlides; ++i) {
        const std::string slide = folder + "/Slide" + std::to_string(i);
        wxImage image;
        if (!wxImage::CanRead(wxString::FromUTF8(slide + ".JPG")) ||
            !image.LoadFile(wxString::FromUTF8(slide + ".JPG"), wxBITMAP_TYPE_JPEG) || image.GetWidth() != 800 ||
            image.GetHeight() != 600) {
            std::fprintf(stderr, "%s.JPG is missing or not an 800 x 600 picture\n", slide.c_str());
            return false;
        }
        if (!previews) continue;
        wxImage preview;
        if (!wxImage::CanRead(wxString::FromUTF8(slide + ".prv.JPG")) ||
            !preview.LoadFile(wxString::FromUTF8(slide + ".prv.JPG"), wxBITMAP_TYPE_JPEG) ||
            preview.GetWidth() >= 800 || preview.GetWidth() < 1) {
            std::fprintf(stderr, "%s.prv.JPG is missing or no preview\n", slide.c_str());
            return false;
        }
    }
    return true;
}

// The converter has ended when the import returns, but the toolkit collects
// it, and with it the processor time that it and the office suite took, only
// when its loop runs: the loop runs until no ended program of ours waits, so
// that ours' figure holds that time as the anchor's does. One the toolkit
// leaves is collected here.
void CollectEndedPrograms()
{
    for (int turn = 0;; ++turn) {
        siginfo_t ended{};
        if (waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == 0) return;
        if (turn < 100) {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        } else {
            waitpid(ended.si_pid, nullptr, 0);
        }
    }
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
    // The import finds the converter among the program's own, as the
    // installed program does: here the build's.
    ProgramLayout layout = ProgramLayout::Own();
    layout.programs = fs::path(SLIDOVAR_PATH).parent_path().string();
    ProgramLayout::SetOwn(layout);

    std::ofstream(work.File("deck.fodp")) << Deck();
    std::string output;
    if (testsupport::RunCommand({"soffice", "-env:UserInstallation=file://" + work.File("profile"), "--headless",
                                 "--norestore", "--convert-to", "odp", "--outdir", work.Path(), work.File("deck.fodp")},
                                &output) != 0) {
        std::fprintf(stderr, "Couldn't make the deck: %s\n", output.c_str());
        return 1;
    }
    const std::string deck = work.File("deck.odp");

    int aloneRound = 0;
    std::string aloneFolder;
    std::vector<std::unique_ptr<PresentationItem>> records;
    wxString lastFolder;
    const std::vector<bench::Side> importSides = {
        {"import (converter and thumbnails)",
         [&] {
             records.push_back(std::make_unique<PresentationItem>());
             PresentationItem& record = *records.back();
             const bool imported =
                 ImportPresentation(wxString::FromUTF8(deck.c_str()), lastFolder, record, nullptr) == kImportDone &&
                 ProcessPresentationSlides(lastFolder, record, nullptr) == kImportDone;
             CollectEndedPrograms();
             return imported;
         },
         nullptr,
         [&] {
             return records.back()->GetSlideCount() == kSlides &&
                    SlidesWhole(std::string(lastFolder.utf8_str()), true);
         }},
        {"slidovar alone",
         [&] { return bench::RunCommand({SLIDOVAR_PATH, aloneFolder + ", jpg, 800, 600, " + deck}); },
         [&] {
             aloneFolder = work.File("alone" + std::to_string(aloneRound++));
             fs::create_directories(aloneFolder);
         },
         [&] { return SlidesWhole(aloneFolder, false); }},
    };
    // Both sides run the converter, and it the office suite.
    bench::CountedChildren() = true;
    bench::PrintRow("import of 100 slides", importSides, bench::RunRounds(importSides, kRounds, bench::WarmUp::kNone),
                    {1.15});

    // Upload: the last import's 201 files, to the test site's room folder.
    testsupport::TestSite site;
    if (!site.Start(false) || !site.WriteHostFile("room", "4711", "bench") || !site.WriteStub("room")) {
        std::fprintf(stderr, "The test site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    bench::CountedChildren() = false;
    bench::CountedServer() = site.PhpPid();
    SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
    SitePhpExtension = "php";
    CombinedScriptMode = true;
    SiteConnection connection;
    connection.SetSiteUrl(wxString::FromUTF8(site.Url("room").c_str()));
    connection.SetScriptLogin("4711", "bench");
    const PresentationItem& record = *records.back();
    const std::string folder(lastFolder.utf8_str());
    // The same files as the program sends, under the same site names, on one
    // connection, as the program does.
    // The site's names follow a stem: the presentation's id for ours, "x" for
    // the anchor's.
    std::vector<std::pair<std::string, std::string>> files = {{folder + "/Slide.xml", ".xml"}};
    for (int i = 1; i <= kSlides; ++i) {
        files.emplace_back(folder + "/Slide" + std::to_string(i) + ".JPG", "_" + std::to_string(i) + ".JPG");
        files.emplace_back(folder + "/Slide" + std::to_string(i) + ".prv.JPG", "_" + std::to_string(i) + ".prv.JPG");
    }
    bench::CurlRequests curl;
    for (const auto& [local, remote] : files)
        curl.Add({"-F", "userfile=@" + local, "-F", "code=bench"},
                 site.Url("room/" + site.StubName()) + "?s=nftp&cmd=mpost&arg1=curl%2Fx" + remote +
                     "&arg2=777&id=4711");
    // Every file arrived whole.
    const auto arrived = [&](const std::string& remoteFolder, const std::string& stem) {
        for (const auto& [local, remote] : files)
            if (testsupport::ReadBytes(site.Path("room/" + remoteFolder + "/" + stem + remote)) !=
                testsupport::ReadBytes(local)) {
                std::fprintf(stderr, "%s/%s%s is missing or wrong\n", remoteFolder.c_str(), stem.c_str(),
                             remote.c_str());
                return false;
            }
        return true;
    };
    const auto clear = [&] {
        fs::remove_all(site.Path("room/curl"));
        fs::remove_all(site.Path("room/ours"));
    };
    const std::vector<bench::Side> uploadSides = {
        {"UploadPresentation",
         [&] {
             bool cancelled = false;
             return UploadPresentation(connection, nullptr, "ours", record.id, record.slideType, lastFolder,
                                       record.slideName, record.GetSlideCount(), cancelled) == kSlides + 1;
         },
         clear,
         // The program names the files after the presentation's id.
         [&] { return arrived("ours", std::string(record.id.utf8_str())); }},
        {"libcurl posting them, one connection", [&] { return curl.Run(); }, clear,
         [&] { return curl.Check(true) && arrived("curl", "x"); }},
    };
    bench::PrintRow("upload of 201 files", uploadSides, bench::RunRounds(uploadSides, kRounds), {1.3});

    records.clear();
    SetPresentationDialogs(nullptr);
    UrlTransfer::GlobalCleanup();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
