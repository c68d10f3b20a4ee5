// Presentations between the host's computer and the test site (PHP built-in
// server on loopback): a deck made by the office suite, imported through the
// real slide converter, uploaded, downloaded again; picture and movie series;
// cancel and failure of the upload; names from the site that must not lead
// out of the presentation folder.
#include "PresentationTestSupport.h"

#include "meeting/PresentationFolder.h"
#include "meeting/PresentationTransfer.h"
#include "meeting/SlideImport.h"
#include "meeting/SlideThumbnail.h"
#include "net/SiteConnection.h"
#include "support/PhpServer.h"
#include "support/TestSite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace fs = std::filesystem;
using namespace presentationtest;
using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

class TransferEnvironment : public ::testing::Environment {
public:
    void SetUp() override { UrlTransfer::GlobalInit("quorvex-test"); }
    void TearDown() override { UrlTransfer::GlobalCleanup(); }
};
::testing::Environment* const transferEnvironment = ::testing::AddGlobalTestEnvironment(new TransferEnvironment);

constexpr const char* kHostId = "4711";
constexpr const char* kHostCode = "c0de&=#";

// The test site with a room folder "room" that the connection points at; a
// presentation's files land there.
class PresentationSiteTest : public PresentationFixture {
protected:
    void SetUp() override
    {
        PresentationFixture::SetUp();
        ASSERT_TRUE(site.Start(false)) << site.Error();
        ASSERT_TRUE(site.WriteHostFile("room", kHostId, kHostCode));
        ASSERT_TRUE(site.WriteStub("room"));
        SiteScriptVersion = "2.0.31.0";
        SitePhpExtension = "php";
        CombinedScriptMode = true;
        connection.SetSiteUrl(site.Url("room"));
        connection.SetScriptLogin(kHostId, kHostCode);
    }

    std::string OnSite(const std::string& name) const { return site.Path("room/" + name); }

    // Files of the room folder that belong to the presentation.
    std::set<std::string> SiteFiles(const wxString& id) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(site.Path("room"))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(Utf8(id), 0) == 0)
                names.insert(name);
        }
        return names;
    }

    // Points the program's temp folder at a new, empty place.
    void FreshTempFolder()
    {
        temps.push_back(std::make_unique<TempDir>());
        env.Set("XDG_RUNTIME_DIR", temps.back()->Path());
    }

    int Upload(const PresentationItem& record, const wxString& folder, bool& cancelled)
    {
        return UploadPresentation(connection, nullptr, wxString(), record.id, record.slideType, folder,
                                  record.slideName, record.GetSlideCount(), cancelled);
    }

    bool Download(PresentationItem& record, const wxString& id)
    {
        record.id = id;
        return DownloadPresentation(connection, record, wxString(), id, id + ".xml");
    }

    // Imports a series of count JPEG pictures (see WriteJpegSeries).
    void ImportJpegSeries(const std::string& prefix, int count, int width, int height, int shadeStep,
                          PresentationItem& record, wxString& folder)
    {
        const std::string pictures = WriteJpegSeries("pictures", prefix, count, width, height, shadeStep);
        ImportSeries(pictures + "/" + prefix + "1.jpg", record, folder);
    }

    // Imports a picture or movie series (Yes) and runs the second pass.
    void ImportSeries(const std::string& chosen, PresentationItem& record, wxString& folder)
    {
        dialogs.answers = {wxYES};
        ASSERT_EQ(kImportDone, ImportPresentation(wxString::FromUTF8(chosen.c_str()), folder, record, nullptr));
        ASSERT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
    }

    static std::string Pixels(const wxBitmap& bitmap)
    {
        const wxImage image = bitmap.ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
    }

    testsupport::TestSite site;
    SiteConnection connection;
    std::vector<std::unique_ptr<TempDir>> temps;
};

// The fixture deck as an .odp, made once by the office suite.
std::string FixtureDeck()
{
    static TempDir dir;
    static std::string deck;
    if (deck.empty()) {
        std::string output;
        const int rc = testsupport::RunCommand(
            {"soffice", "-env:UserInstallation=file://" + dir.File("profile"), "--headless", "--norestore",
             "--convert-to", "odp", "--outdir", dir.Path(),
             testsupport::SourceDir() + "/tests/slideconv/data/fixture.fodp"},
            &output);
        if (rc == 0 && FileExists(dir.File("fixture.odp")))
            deck = dir.File("fixture.odp");
        else
            ADD_FAILURE() << "the office suite could not make the deck: " << output;
    }
    return deck;
}

TEST_F(PresentationSiteTest, DeckThroughTheConverterUpAndDownAgain)
{
    const std::string deck = FixtureDeck();
    ASSERT_FALSE(deck.empty());
    // The test program does not lie beside the converter: the path finds it.
    testsupport::EnvGuard env;
    env.Set("PATH", testsupport::RuntimeDir() + ":" + std::getenv("PATH"));
    PresentationItem record;
    wxString folder;
    const int imported = ImportPresentation(wxString::FromUTF8(deck.c_str()), folder, record, nullptr);
    ASSERT_EQ(kImportDone, imported) << (errors.errors.empty() ? "" : Utf8(errors.errors[0]));
    EXPECT_EQ("fixture.odp", record.presentationName);
    ASSERT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
    EXPECT_TRUE(errors.errors.empty());

    ASSERT_EQ(4, record.GetSlideCount());
    EXPECT_EQ("Slide", record.slideName);
    EXPECT_EQ("JPG", record.slideType);
    EXPECT_EQ("QuarterlyReview", record.titles[0]);
    // The office suite's breaks inside and between paragraphs become line feeds.
    EXPECT_EQ(wxString::FromUTF8(
                  "Quarterly\nReview\nQ&A\n<tags> stay text\nCaf\xC3\xA9 costs 3 \xE2\x82\xAC \xF0\x9D\x84\x9E"),
              record.descriptions[0]);
    EXPECT_EQ("No Title", record.titles[1]);
    EXPECT_EQ("Grouped shapes", record.titles[3]);
    EXPECT_EQ(4, record.thumbnails.GetImageCount());
    const std::string f = Utf8(folder);
    for (int i = 1; i <= 4; ++i)
        ThumbnailFile(f + "/Slide" + std::to_string(i) + ".prv.JPG");
    std::string output;
    EXPECT_EQ(0, testsupport::RunCommand({"xmllint", "--noout", f + "/Slide.xml"}, &output)) << output;

    bool cancelled = true;
    dialogs.updates.clear();
    EXPECT_EQ(5, Upload(record, folder, cancelled));
    EXPECT_FALSE(cancelled);
    const std::string id = Utf8(record.id);
    std::set<std::string> expected = {id + ".xml"};
    for (int i = 1; i <= 4; ++i) {
        expected.insert(id + "_" + std::to_string(i) + ".JPG");
        expected.insert(id + "_" + std::to_string(i) + ".prv.JPG");
    }
    EXPECT_EQ(expected, SiteFiles(record.id));
    EXPECT_EQ(ReadBytes(f + "/Slide.xml"), ReadBytes(OnSite(id + ".xml")));
    EXPECT_EQ(ReadBytes(f + "/Slide2.prv.JPG"), ReadBytes(OnSite(id + "_2.prv.JPG")));
    // One value per step; the transfers of a step hold the display at it.
    std::vector<int> steps = dialogs.updates;
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4}), steps);
    EXPECT_GT(dialogs.updates.size(), steps.size());

    // Into an empty temp folder: the same record, the site's thumbnails.
    FreshTempFolder();
    PresentationItem copy;
    ASSERT_TRUE(Download(copy, record.id));
    EXPECT_EQ(record.presentationName, copy.presentationName);
    EXPECT_EQ(record.slideName, copy.slideName);
    EXPECT_EQ(record.slideType, copy.slideType);
    EXPECT_EQ(record.titles, copy.titles);
    EXPECT_EQ(record.descriptions, copy.descriptions);
    // The thumbnails are the files the import made, as the list shows them.
    PresentationItem shown;
    shown.slideName = record.slideName;
    shown.slideType = record.slideType;
    ASSERT_EQ(4, copy.thumbnails.GetImageCount());
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "/Slide" + std::to_string(i) + ".prv.JPG";
        EXPECT_EQ(ReadBytes(f + name), ReadBytes(TempFolder() + id + name)) << name;
        AppendSlideThumbnail(shown, folder, i);
        EXPECT_EQ(Pixels(shown.thumbnails.GetBitmap(i - 1)), Pixels(copy.thumbnails.GetBitmap(i - 1))) << name;
    }
    EXPECT_FALSE(FileExists(TempFolder() + id + "/Slide.xml"));  // the download writes no XML

    // A second download finds every thumbnail and fetches nothing: with the
    // site's pictures gone it still succeeds.
    for (const std::string& name : expected)
        if (name != id + ".xml")
            fs::remove(OnSite(name));
    PresentationItem again;
    ASSERT_TRUE(Download(again, record.id));
    EXPECT_EQ(4, again.thumbnails.GetImageCount());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PresentationSiteTest, SiteCopiesWithoutThumbnails)
{
    PresentationItem jpeg;
    wxString jpegFolder;
    ImportJpegSeries("Slide", 3, 640, 480, 70, jpeg, jpegFolder);
    bool cancelled = false;
    ASSERT_EQ(4, Upload(jpeg, jpegFolder, cancelled));

    const std::string movies = runtime.File("movies");
    fs::create_directories(movies);
    for (int i = 1; i <= 2; ++i)
        WriteBytes(movies + "/clip" + std::to_string(i) + ".swf", "FWS movie " + std::to_string(i));
    PresentationItem swf;
    wxString swfFolder;
    ImportSeries(movies + "/clip1.swf", swf, swfFolder);
    ASSERT_EQ(3, Upload(swf, swfFolder, cancelled));
    EXPECT_EQ((std::set<std::string>{Utf8(swf.id) + ".xml", Utf8(swf.id) + "_1.swf", Utf8(swf.id) + "_2.swf"}),
              SiteFiles(swf.id));
    // Uploaded files are not world-writable: on a shared host nobody else rewrites a slide.
    for (const std::string& name : SiteFiles(swf.id))
        EXPECT_EQ(fs::perms::none, fs::status(OnSite(name)).permissions() & (fs::perms::group_write | fs::perms::others_write))
            << name;

    for (int i = 1; i <= 3; ++i)
        fs::remove(OnSite(Utf8(jpeg.id) + "_" + std::to_string(i) + ".prv.JPG"));
    FreshTempFolder();
    PresentationItem jpegCopy;
    ASSERT_TRUE(Download(jpegCopy, jpeg.id));
    ASSERT_EQ(3, jpegCopy.thumbnails.GetImageCount());
    for (int i = 1; i <= 3; ++i) {
        const std::string local = TempFolder() + Utf8(jpeg.id) + "/Slide" + std::to_string(i);
        EXPECT_EQ(ReadBytes(Utf8(jpegFolder) + "/Slide" + std::to_string(i) + ".JPG"), ReadBytes(local + ".JPG"));
        const wxImage made = ThumbnailFile(local + ".prv.JPG");
        ASSERT_TRUE(made.IsOk());
        EXPECT_NEAR(70 * i, made.GetRed(50, 37), 8);
    }

    PresentationItem swfCopy;
    ASSERT_TRUE(Download(swfCopy, swf.id));
    ASSERT_EQ(2, swfCopy.thumbnails.GetImageCount());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Pixels(SwfSlideBitmap()), Pixels(swfCopy.thumbnails.GetBitmap(i)));
    EXPECT_TRUE(errors.errors.empty());
}

// Thumbnails from a site behind a password (Apache, basic authentication):
// they come with the connection's login; one that failed leaves nothing, so
// the next download fetches it again instead of showing an empty picture.
TEST_F(PresentationSiteTest, ThumbnailsComeWithTheLoginAndWhole)
{
    PresentationItem record;
    wxString folder;
    ImportJpegSeries("t", 3, 320, 240, 60, record, folder);
    bool cancelled = false;
    ASSERT_EQ(4, Upload(record, folder, cancelled));
    const std::string id = Utf8(record.id);
    const auto thumbnail = [&](int slide) { return id + "_" + std::to_string(slide) + ".prv.JPG"; };
    std::set<std::string> whole;
    for (int i = 1; i <= 3; ++i) whole.insert(ReadBytes(OnSite(thumbnail(i))));

    testsupport::TestSiteOptions options = testsupport::ScriptsOnly(testsupport::WebServer::Apache);
    options.httpUser = "host";
    options.httpPassword = "pass word";
    ASSERT_TRUE(site.Start(options)) << site.Error();
    connection.SetSiteUrl(site.Url("room"));
    connection.GetHttp().SetLogin("host", "pass word");

    // Slide 2's thumbnail is refused (403); the resume question is answered No.
    ASSERT_TRUE(WriteBytes(OnSite(".htaccess"), "<Files \"" + thumbnail(2) + "\">\n  Require all denied\n</Files>\n"));
    FreshTempFolder();
    PresentationItem failed;
    EXPECT_FALSE(Download(failed, record.id));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_NE(Utf8(errors.errors[0]).find("Couldn't download '" + site.Url("room/" + thumbnail(2)) + "'"),
              std::string::npos)
        << Utf8(errors.errors[0]);
    errors.errors.clear();
    const std::string local = TempFolder() + id + "/";
    for (const auto& entry : fs::directory_iterator(local)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".prv.JPG") == std::string::npos || whole.count(ReadBytes(entry.path().string())))
            << "only whole thumbnails stay: " << name;
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }

    fs::remove(OnSite(".htaccess"));
    PresentationItem copy;
    ASSERT_TRUE(Download(copy, record.id));
    EXPECT_TRUE(errors.errors.empty()) << Utf8(errors.errors.front());
    ASSERT_EQ(3, copy.thumbnails.GetImageCount());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadBytes(OnSite(thumbnail(i))),
                  ReadBytes(local + Utf8(copy.slideName) + std::to_string(i) + ".prv.JPG"))
            << i;
}

TEST_F(PresentationSiteTest, UploadCancelFailureAndNoSlides)
{
    PresentationItem record;
    wxString folder;
    ImportJpegSeries("p", 3, 160, 120, 40, record, folder);
    const std::string id = Utf8(record.id);

    // Cancelled between steps at step 2: the XML and slide 1 are up.
    dialogs.cancelTitle = "Uploading 'Slide'...";
    dialogs.cancelAt = 2;
    bool cancelled = false;
    EXPECT_EQ(2, Upload(record, folder, cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ((std::set<std::string>{id + ".xml", id + "_1.JPG", id + "_1.prv.JPG"}), SiteFiles(record.id));

    // Cancel pressed while step 2 sends its slide: that transfer stops, and
    // the step fails with the upload message.
    // Each failure below stops at step 2, reported with the transfer's code.
    const auto failsAtStepTwo = [&](int code) {
        EXPECT_EQ(-2, Upload(record, folder, cancelled)) << code;
        EXPECT_FALSE(cancelled) << code;
        ASSERT_EQ(1u, errors.errors.size()) << code;
        const std::string message = Utf8(errors.errors[0]);
        EXPECT_EQ(0u, message.rfind("Couldn't upload '" + Utf8(folder) + "'.\nError code=" + std::to_string(code) +
                                        "\n",
                                    0))
            << message;
        errors.errors.clear();
    };
    dialogs.cancelAtShowing = 2;
    failsAtStepTwo(42);
    EXPECT_FALSE(FileExists(OnSite(id + "_2.JPG")));
    dialogs.cancelAt = -1;

    // A site whose upload script fails for slide 2: step 2 fails.
    testsupport::PhpServer failing(site.Root());
    ASSERT_TRUE(failing.AddFile("failing_router.php",
                                "<?php\nif (isset($_GET['arg1']) && strpos($_GET['arg1'], '_2.') !== false) {\n"
                                "    http_response_code(500);\n    echo \"ERROR refused\";\n    return true;\n}\n"
                                "return false;\n"));
    failing.SetRouter("failing_router.php");
    ASSERT_TRUE(failing.Start());
    connection.SetSiteUrl(wxString::FromUTF8(failing.Url("room").c_str()));
    fs::remove(OnSite(id + "_1.JPG"));
    failsAtStepTwo(22);
    EXPECT_TRUE(FileExists(OnSite(id + "_1.JPG")));
    connection.SetSiteUrl(wxString::FromUTF8(site.Url("room").c_str()));

    // No slides: the XML alone, one step.
    const std::string bare = runtime.File("bare");
    fs::create_directories(bare);
    WriteBytes(bare + "/Slide.xml", "<presentation id=\"abc\"/>\n");
    EXPECT_EQ(1, UploadPresentation(connection, nullptr, wxString(), "abc", "JPG",
                                    wxString::FromUTF8(bare.c_str()), "Slide", 0, cancelled));
    EXPECT_EQ(std::set<std::string>{"abc.xml"}, SiteFiles("abc"));

    // An empty slide name is taken from the folder's slides.
    EXPECT_TRUE(UploadSlideFiles(connection, "named", record.id, "JPG", folder, wxString(), 3, nullptr, 3));
    EXPECT_TRUE(FileExists(OnSite("named/" + id + "_3.JPG")));
    EXPECT_TRUE(FileExists(OnSite("named/" + id + "_3.prv.JPG")));
}

// The toolkit's own question box, answered through the modal dialog hook;
// without site prompts installed the work runs without progress displays.
TEST_F(PresentationSiteTest, ToolkitDialogs)
{
    SetPresentationDialogs(nullptr);
    const std::string pictures = WriteJpegSeries("pictures", "p", 2, 320, 240, 90);
    PresentationItem record;
    wxString folder;
    int result = -1;
    wxTEST_DIALOG(result = ImportPresentation(wxString::FromUTF8((pictures + "/p2.jpg").c_str()), folder, record,
                                              nullptr),
                  wxExpectModal<wxMessageDialog>(wxID_NO));
    ASSERT_EQ(kImportDone, result);
    EXPECT_EQ("p2.jpg", record.presentationName);
    ASSERT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
    ASSERT_EQ(1, record.GetSlideCount());
    bool cancelled = true;
    EXPECT_EQ(2, Upload(record, folder, cancelled));
    EXPECT_FALSE(cancelled);
    FreshTempFolder();
    PresentationItem copy;
    ASSERT_TRUE(Download(copy, record.id));
    EXPECT_EQ(1, copy.thumbnails.GetImageCount());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PresentationSiteTest, NamesFromTheSiteStayInsideTheFolder)
{
    struct Case {
        const char* name;
        const char* file;  // listed file name, its stem the id
        const char* xml;
        const char* error;
    } cases[] = {
        {"slide name with a path", "a1.xml",
         "<presentation id=\"a1\" presentationName=\"x\" slideName=\"../../evil\" slideType=\"JPG\">"
         "<slide title=\"t\"/></presentation>",
         "Couldn't load presentation from a1.xml."},
        {"slide type with a path", "a2.xml",
         "<presentation id=\"a2\" presentationName=\"x\" slideName=\"Slide\" slideType=\"JPG/../../x\">"
         "<slide title=\"t\"/></presentation>",
         "Couldn't load presentation from a2.xml."},
        {"id in the file leads out", "a3.xml",
         "<presentation id=\"../../evil\" presentationName=\"x\" slideName=\"Slide\" slideType=\"JPG\">"
         "<slide title=\"t\"/></presentation>",
         "Couldn't load presentation from a3.xml."},
        {"no slides", "a4.xml", "<presentation id=\"a4\" presentationName=\"Bare\" slideName=\"Slide\" "
                                "slideType=\"JPG\"/>",
         "Empty presentation 'Bare'."},
        {"not XML", "a5.xml", "<presentation id=\"a5\"", "Empty presentation ''."},
        {"missing", "a6.xml", nullptr, "Empty presentation ''."},
    };
    for (const Case& c : cases) {
        if (c.xml)
            WriteBytes(OnSite(c.file), c.xml);
        errors.errors.clear();
        wxString id;
        ASSERT_TRUE(PresentationIdFromFileName(c.file, id)) << c.name;
        PresentationItem record;
        EXPECT_FALSE(Download(record, id)) << c.name;
        ASSERT_EQ(1u, errors.errors.size()) << c.name;
        EXPECT_EQ(c.error, Utf8(errors.errors[0])) << c.name;
    }
    EXPECT_FALSE(fs::exists(runtime.File("evil")));
    EXPECT_FALSE(fs::exists(fs::path(runtime.Path()).parent_path() / "evil"));

    // An id argument that is no id of ours is refused before anything is made.
    WriteBytes(OnSite("b1.xml"), "<presentation slideName=\"Slide\" slideType=\"JPG\"><slide/></presentation>");
    errors.errors.clear();
    PresentationItem record;
    record.id = "../b1";
    EXPECT_FALSE(DownloadPresentation(connection, record, wxString(), "../b1", "b1.xml"));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Couldn't load presentation from b1.xml.", Utf8(errors.errors[0]));

    struct Name {
        const char* file;
        bool accepted;
    } names[] = {{"5f3a9c01.xml", true}, {"5F3A.xml", false}, {"..xml", false}, {"5f3a.XML", false},
                 {"5f3a.xml.bak", false}, {".xml", false}, {"ab/cd.xml", false}};
    for (const Name& n : names) {
        wxString id = "unchanged";
        EXPECT_EQ(n.accepted, PresentationIdFromFileName(n.file, id)) << n.file;
        if (!n.accepted) {
            EXPECT_EQ("unchanged", id) << n.file;
        }
    }
}

}  // namespace
