// The slidovar program end to end, with the real office suite and PDF
// rasteriser: a presentation made from the flat ODP fixture is turned into
// images of exactly the requested size and text files equal to the golden ones.
#include "ProcessCheck.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using testsupport::TempDir;
using namespace std::chrono;

namespace {

const int kSlides = 4;

std::string Slidovar() { return testsupport::RuntimeDir() + "/slidovar"; }
std::string DataFile(const std::string& name) { return testsupport::SourceDir() + "/tests/slideconv/data/" + name; }

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Width and height of a JPEG (its frame header) or PNG (its IHDR chunk).
std::pair<int, int> ImageSize(const std::string& path)
{
    std::string d = testsupport::ReadBytes(path);
    auto byte = [&](size_t i) { return i < d.size() ? static_cast<unsigned char>(d[i]) : 0; };
    if (d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return {byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19),
                byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23)};
    for (size_t i = 2; i + 9 < d.size(); i += 2 + (byte(i + 2) << 8 | byte(i + 3))) {
        int marker = byte(i + 1);
        if (byte(i) != 0xFF)
            break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {byte(i + 7) << 8 | byte(i + 8), byte(i + 5) << 8 | byte(i + 6)};
    }
    return {0, 0};
}

// Processes whose command line mentions text (the private office profile lives
// under the temp folder handed to slidovar).
std::vector<std::string> ProcessesMentioning(const std::string& text)
{
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::string cmdline = testsupport::ReadBytes(std::string("/proc/") + entry->d_name + "/cmdline");
        if (cmdline.find(text) != std::string::npos)
            found.push_back(entry->d_name);
    }
    if (proc)
        closedir(proc);
    return found;
}

class SlidovarTest : public ::testing::Test {
protected:
    // The fixture as .pptx, converted once by the office suite.
    static std::string FixturePptx()
    {
        static TempDir dir;  // lives for the whole run
        static std::string pptx;
        if (pptx.empty()) {
            std::string output;
            int rc = testsupport::RunCommand({"soffice", "-env:UserInstallation=file://" + dir.File("profile"),
                                              "--headless", "--norestore", "--convert-to", "pptx", "--outdir",
                                              dir.Path(), DataFile("fixture.fodp")},
                                             &output);
            if (rc == 0 && testsupport::FileExists(dir.File("fixture.pptx")))
                pptx = dir.File("fixture.pptx");
            else
                ADD_FAILURE() << "The office suite could not make the fixture: " << output;
        }
        return pptx;
    }

    TempDir work_;
    std::string out_ = work_.File("out");
    std::string tmp_ = work_.File("tmp");  // slidovar's temp folder
    std::string bin_ = work_.File("bin");  // put first on PATH when set up

    void SetUp() override
    {
        fs::create_directories(out_);
        fs::create_directories(tmp_);
        fs::create_directories(bin_);
    }

    // Runs slidovar with one argument text; returns its exit code, and what it
    // wrote to standard output and error in output when given.
    int Run(const std::string& arguments, const std::string& path = std::getenv("PATH"),
            std::string* output = nullptr)
    {
        testsupport::ChildProcess child;
        if (!child.Start({Slidovar(), arguments}, {}, {"TMPDIR=" + tmp_, "PATH=" + path}))
            return -1;
        const int rc = child.Wait(minutes(5));
        if (output)
            *output = child.Output();
        return rc;
    }

    // Fake office and rasteriser first on PATH: each notes in "started" that
    // it ran, starts a helper that writes its pid to "helper.pid" and hangs.
    std::string FakeToolsPath()
    {
        for (const char* name : {"soffice", "pdftoppm"}) {
            std::string script = "#!/bin/sh\necho " + std::string(name) + " >> '" + work_.File("started") +
                                 "'\nsleep 1000 &\necho $! > '" + work_.File("helper.pid") + "'\nwait\n";
            testsupport::WriteBytes(bin_ + "/" + name, script);
            fs::permissions(bin_ + "/" + name, fs::perms::owner_all);
        }
        return bin_ + ":" + std::getenv("PATH");
    }

    void ExpectGoldenTexts()
    {
        for (int n = 1; n <= kSlides; ++n) {
            std::string name = "slide" + std::to_string(n) + ".xml";
            EXPECT_EQ(testsupport::ReadBytes(out_ + "/" + name), testsupport::ReadBytes(DataFile("golden/" + name)))
                << name;
        }
    }

    void ExpectImages(const std::string& extension, int width, int height)
    {
        for (int n = 1; n <= kSlides; ++n) {
            std::string name = "Slide" + std::to_string(n) + "." + extension;
            EXPECT_EQ(ImageSize(out_ + "/" + name), std::make_pair(width, height)) << name;
        }
    }

    // Nothing of the run is left: no office process, no scratch folder.
    void ExpectCleanedUp()
    {
        EXPECT_EQ(ProcessesMentioning(tmp_), std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(tmp_));
    }
};

std::set<std::string> OutputNames(const std::string& extension, bool images)
{
    std::set<std::string> names;
    for (int n = 1; n <= kSlides; ++n) {
        names.insert("slide" + std::to_string(n) + ".xml");
        if (images)
            names.insert("Slide" + std::to_string(n) + "." + extension);
    }
    return names;
}

TEST_F(SlidovarTest, ConvertsAPackageToImagesOfTheRequestedSizeAndGoldenTexts)
{
    ASSERT_FALSE(FixturePptx().empty());
    // A missing output folder is made.
    fs::remove(out_);
    std::string output;
    EXPECT_EQ(Run(out_ + ", jpg, 800, 600, " + FixturePptx(), std::getenv("PATH"), &output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(FilesIn(out_), OutputNames("JPG", true));
    ExpectImages("JPG", 800, 600);
    ExpectGoldenTexts();
    ExpectCleanedUp();
}

TEST_F(SlidovarTest, ConvertsOtherFormatsThroughTheOfficeFirst)
{
    // Only the format is upper-cased; the odd size is kept exactly.
    EXPECT_EQ(Run(out_ + " , png , 333 , 250.5 , " + DataFile("fixture.fodp")), 0);
    EXPECT_EQ(FilesIn(out_), OutputNames("PNG", true));
    ExpectImages("PNG", 333, 250);
    ExpectGoldenTexts();
    ExpectCleanedUp();
}

TEST_F(SlidovarTest, FailedStepsAreSkippedButToldWithAFailingExit)
{
    ASSERT_FALSE(FixturePptx().empty());
    // A presentation path holding commas and blanks.
    std::string deck = work_.File("deck, v2.pptx");
    fs::copy_file(FixturePptx(), deck);
    std::string plainFile = work_.File("plain.txt");
    testsupport::WriteBytes(plainFile, "not a folder");
    struct Case {
        std::string arguments;
        std::set<std::string> files;  // what the output folder holds afterwards
        int exitCode;
        std::string told;  // what standard error says
        int lines;         // how many lines it says
    } cases[] = {
        // No image can be made in these formats or sizes; the texts are still
        // written, and the failure is told once.
        {out_ + ", gif, 800, 600, " + deck, OutputNames("GIF", false), 1,
         "slidovar: Couldn't make the slide images: the image format 'GIF' is not one of JPG, JPEG, PNG, TIF, TIFF.",
         1},
        {out_ + ", jpg, 0, 600, " + deck, OutputNames("JPG", false), 1,
         "Couldn't make the slide images: the size 0 x 600 is not between 1 and 16384 pixels a side.", 1},
        {out_ + ", jpg, 800, -3, " + deck, OutputNames("JPG", false), 1, "the size 800 x -3 is not between", 1},
        {out_ + ", jpg, abc, 600, " + deck, OutputNames("JPG", false), 1, "the size 0 x 600 is not between", 1},
        {out_ + ", jpg, 800, 100000, " + deck, OutputNames("JPG", false), 1, "the size 800 x 100000 is not", 1},
        // A presentation that cannot be opened: nothing is written.
        {out_ + ", jpg, 800, 600, " + work_.File("missing.pptx"), {}, 1,
         "slidovar: Couldn't open the presentation '" + work_.File("missing.pptx") + "': No such file or directory.",
         1},
        {out_ + ", jpg, 800, 600, " + work_.Path(), {}, 1,
         "Couldn't open the presentation '" + work_.Path() + "': it is not a file.", 1},
        // An output folder that cannot be had: nothing is tried.
        {plainFile + ", jpg, 800, 600, " + deck, {}, 1,
         "slidovar: Couldn't use the output folder '" + plainFile + "': it is not a folder.", 1},
        {"/proc/no/such/folder, jpg, 800, 600, " + deck, {}, 1,
         "slidovar: Couldn't create the output folder '/proc/no/such/folder': ", 1},
    };
    // None of these needs an office run: a fake one would hang.
    std::string fakePath = FakeToolsPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fs::remove_all(out_);
        fs::create_directories(out_);
        std::string output;
        EXPECT_EQ(Run(c.arguments, fakePath, &output), c.exitCode);
        EXPECT_NE(output.find(c.told), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), c.lines) << output;
        EXPECT_EQ(FilesIn(out_), c.files);
        if (!c.files.empty())
            ExpectGoldenTexts();
    }
    EXPECT_FALSE(testsupport::FileExists(work_.File("started")));
    ExpectCleanedUp();
}

TEST_F(SlidovarTest, AFileTheOfficeCannotReadIsTold)
{
    std::string junk = work_.File("junk.pptx");
    testsupport::WriteBytes(junk, std::string(4096, '\x7f'));
    std::string output;
    EXPECT_EQ(Run(out_ + ", jpg, 800, 600, " + junk, std::getenv("PATH"), &output), 1);
    EXPECT_EQ(output, "slidovar: Couldn't open the presentation '" + junk +
                          "': the office suite could not read it as a presentation.\n");
    EXPECT_TRUE(fs::is_empty(out_));
    ExpectCleanedUp();
}

TEST_F(SlidovarTest, HelpPrintsTheUsage)
{
    for (const char* help : {"-h", "--help"}) {
        std::string output;
        EXPECT_EQ(Run(help, FakeToolsPath(), &output), 0) << help;
        EXPECT_EQ(output.rfind("Usage: slidovar <output folder>, <image format>, <width>, <height>, <presentation>\n", 0),
                  0u)
            << output;
    }
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SlidovarTest, BadCommandLineWritesNothingAndStartsNoOffice)
{
    std::string fakePath = FakeToolsPath();
    const std::string cases[] = {
        out_ + ", jpg, 800, 600",
        "",
        out_ + ", jpg, 800, 2147483648, " + DataFile("fixture.fodp"),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        std::string output;
        EXPECT_EQ(Run(arguments, fakePath, &output), 2);
        EXPECT_EQ(output.rfind("slidovar: Couldn't read the command line '" + arguments + "'.\nUsage:", 0), 0u)
            << output;
    }
    EXPECT_TRUE(fs::is_empty(out_));
    EXPECT_FALSE(testsupport::FileExists(work_.File("started")));
    ExpectCleanedUp();
}

TEST_F(SlidovarTest, EndingTheConverterEndsTheOfficeItStarted)
{
    // The flat ODP needs an office conversion, and the fake office hangs.
    testsupport::ChildProcess child;
    ASSERT_TRUE(child.Start({Slidovar(), out_ + ", jpg, 800, 600, " + DataFile("fixture.fodp")}, {},
                            {"TMPDIR=" + tmp_, "PATH=" + FakeToolsPath()}));
    // The pid is whole once its line has ended.
    testsupport::WaitForRecord(work_.File("helper.pid"),
                               [](const std::string& text) { return !text.empty() && text.back() == '\n'; });
    pid_t helper = ReadPidFile(work_.File("helper.pid"));
    ASSERT_GT(helper, 0);
    kill(child.Pid(), SIGTERM);
    EXPECT_EQ(child.Wait(testsupport::kReportWait), 1);
    EXPECT_TRUE(ProcessGone(helper)) << "the office's helper is still running";
    EXPECT_TRUE(fs::is_empty(out_));
    ExpectCleanedUp();
}

}  // namespace
