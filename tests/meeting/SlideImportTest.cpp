// Importing presentations: picture and movie series copied into a new
// presentation folder, the second pass over the slides, and the slide
// converter's start, cancel and absence (with a stand-in converter; the real
// one runs in PresentationSiteTest).
#include "PresentationTestSupport.h"

#include "meeting/PresentationFolder.h"
#include "meeting/SlideImport.h"
#include "meeting/SlideThumbnail.h"
#include "support/ProgramLogFile.h"

#include <filesystem>
#include <set>
#include <unistd.h>
#include <wx/filefn.h>

namespace fs = std::filesystem;
using namespace presentationtest;
using testsupport::EnvGuard;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The tests drive the two import stages on real files in temporary folders. ImportPresentation
// makes a new folder and fills in the folder name and the record; ProcessPresentationSlides then
// takes both and adds thumbnails, titles and texts. Import() feeds scripted dialog answers into
// the first stage, and the tests compare the files on disk, the record, and what the dialogs and
// errors objects gathered. Those two objects keep collecting over several calls in one test, so a
// test with more than one run clears them or checks the sum. The converter tests build on this
// fixture with a shell script in the converter's place.
class SlideImportTest : public PresentationFixture {
protected:
    // Files of the new presentation folder.
    static std::set<std::string> FilesOf(const wxString& folder)
    {
        // A set, because the order of directory iteration is unspecified. It takes in whatever
        // lies in the folder, so a stray file fails a comparison just as a missing slide does. The
        // iterator throws if the folder does not exist.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Utf8(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Runs the import with scripted answers; returns its result.
    int Import(const std::string& path, std::deque<int> answers, PresentationItem& record, wxString& folder)
    {
        // Replaces whatever answers an earlier call left unused, so each import starts with its
        // own script.
        dialogs.answers = std::move(answers);
        return ImportPresentation(wxString::FromUTF8(path.c_str()), folder, record, nullptr);
    }

    // Each source file holds its own name, so a copy shows where it came from.
    void MakeSources(const std::string& folder, std::initializer_list<const char*> names)
    {
        // The contents are plain text and not pictures, which is enough here: the first stage
        // copies files without decoding them.
        fs::create_directories(folder);
        for (const char* name : names)
            WriteBytes(folder + "/" + name, name);
    }
};

TEST_F(SlideImportTest, PictureSeries)
{
    // The sources that must stay behind matter as much as the copied ones: p14.jpg lies past the
    // gap at 13, outro.JPG lacks the prefix "intro", and intro_c.png has the prefix but another
    // extension. The expected order of the unnumbered names follows the first character after the
    // prefix: '.', then '_', then 'd'.
    struct Case {
        const char* name;
        std::vector<const char*> sources;
        const char* chosen;
        int answer;
        int result;
        // The name of the source folder when the series is taken, the chosen file's own name when
        // just that file is.
        const char* presentationName;
        std::vector<const char*> copied;  // sources of Slide1, Slide2, ...
        // Doubles as the extension of the copies: jpg sources of either case become "JPG", movies
        // "swf".
        const char* slideType;
    } cases[] = {
        {"numbered 1..n", {"pic1.jpg", "pic2.jpg", "pic3.jpg", "other.jpg"}, "pic3.jpg", wxYES, kImportDone,
         "deck", {"pic1.jpg", "pic2.jpg", "pic3.jpg"}, "JPG"},
        {"01..09 then 10..",
         {"p01.jpg", "p02.jpg", "p03.jpg", "p04.jpg", "p05.jpg", "p06.jpg", "p07.jpg", "p08.jpg", "p09.jpg",
          "p10.jpg", "p11.jpg", "p12.jpg", "p14.jpg"},
         "p05.jpg", wxYES, kImportDone, "deck",
         {"p01.jpg", "p02.jpg", "p03.jpg", "p04.jpg", "p05.jpg", "p06.jpg", "p07.jpg", "p08.jpg", "p09.jpg",
          "p10.jpg", "p11.jpg", "p12.jpg"},
         "JPG"},
        {"unnumbered by prefix", {"introduction.JPG", "intro_x.jpg", "intro.JPG", "outro.JPG", "intro_c.png"},
         "intro.JPG", wxYES, kImportDone, "deck", {"intro.JPG", "intro_x.jpg", "introduction.JPG"}, "JPG"},
        {"all-digit name takes every file", {"7.swf", "b.swf", "a.SWF", "c.jpg"}, "7.swf", wxYES, kImportDone,
         "deck", {"7.swf", "a.SWF", "b.swf"}, "swf"},
        {"No: the chosen file only", {"pic1.jpg", "pic2.jpg", "pic3.jpg"}, "pic3.jpg", wxNO, kImportDone,
         "pic3.jpg", {"pic3.jpg"}, "JPG"},
        {"Cancel", {"pic1.jpg", "pic2.jpg"}, "pic1.jpg", wxCANCEL, kImportCancelled, "", {}, ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A fresh parent per case keeps the sources apart, while the last part stays "deck", the
        // name expected for a whole series.
        const std::string source = runtime.File("src" + std::to_string(++run) + "/deck");
        fs::create_directories(source);
        for (const char* name : c.sources)
            WriteBytes(source + "/" + name, name);
        PresentationItem record;
        wxString folder;
        // Stops the test on a wrong result, since the checks below read the folder this call
        // names.
        ASSERT_EQ(c.result, Import(source + "/" + c.chosen, {c.answer}, record, folder)) << c.name;
        EXPECT_EQ(c.presentationName, Utf8(record.presentationName)) << c.name;
        EXPECT_EQ(c.slideType, Utf8(record.slideType)) << c.name;
        EXPECT_TRUE(IsPresentationId(record.id)) << c.name;
        // The folder is the temporary folder with the id put straight after it. This holds for the
        // cancelled import too.
        EXPECT_EQ(TempFolder() + Utf8(record.id), Utf8(folder)) << c.name;
        std::set<std::string> expected;
        for (size_t i = 0; i < c.copied.size(); ++i) {
            const std::string slide = "Slide" + std::to_string(i + 1) + "." + c.slideType;
            expected.insert(slide);
            // The bytes are the source's name, so this shows which file became which slide: in the
            // "intro" case Slide2.JPG must hold "intro_x.jpg".
            EXPECT_EQ(c.copied[i], ReadBytes(Utf8(folder) + "/" + slide)) << c.name << " " << slide;
        }
        // For Cancel the expected set is empty, yet FilesOf still needs the folder: a cancelled
        // picture import leaves it there with nothing in it.
        EXPECT_EQ(expected, FilesOf(folder)) << c.name;
        ASSERT_EQ(1u, dialogs.questions.size()) << c.name;
        // Checks both ways: the question mentions SWF for movies and does not for pictures. The
        // cancelled case has an empty type and a jpg source, so it counts as a picture.
        EXPECT_EQ(std::string(c.slideType) == "swf", dialogs.questions[0].Contains("SWF")) << c.name;
        dialogs.questions.clear();
        EXPECT_TRUE(errors.errors.empty()) << c.name;
        // Each import of a run takes its own second.
        DeleteDirectoryTree(record.id, wxString());
    }
}

// Nothing forces the two calls into one second; they just follow each other at once. Should the
// clock tick between them, the test passes without having met the clash.
TEST_F(SlideImportTest, TwoImportsInOneSecondGetTwoFolders)
{
    MakeSources(runtime.File("deck"), {"a1.jpg"});
    PresentationItem first, second;
    wxString firstFolder, secondFolder;
    ASSERT_EQ(kImportDone, Import(runtime.File("deck/a1.jpg"), {wxNO}, first, firstFolder));
    ASSERT_EQ(kImportDone, Import(runtime.File("deck/a1.jpg"), {wxNO}, second, secondFolder));
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(firstFolder, secondFolder);
    // Looked at after both imports, so the second must have left the first one's slide in place.
    EXPECT_TRUE(fs::exists(Utf8(firstFolder) + "/Slide1.JPG"));
    EXPECT_TRUE(fs::exists(Utf8(secondFolder) + "/Slide1.JPG"));
}

TEST_F(SlideImportTest, ProcessingMakesThumbnailsTextsAndTheXml)
{
    // Slide i gets the shade 60 * i, that is 60, 120 and 180, which the thumbnail checks below use
    // to tell the slides apart.
    const std::string deck = WriteJpegSeries("deck", "s", 3, 800, 600, 60);
    PresentationItem record;
    wxString folder;
    ASSERT_EQ(kImportDone, Import(deck + "/s1.jpg", {wxYES}, record, folder));
    const std::string f = Utf8(folder);
    // Texts as the converter writes them (other case than the slides), one unreadable.
    WriteBytes(f + "/slide1.xml", "<Slide SlideID=\"1\" ><Title>\"One &amp; only\"</Title>"
                                  "<Text>SlideText=\"body\"</Text></Slide>");
    // Ends in the middle of the title, with no element closed. Slide 3 has no text file at all,
    // and the pass must finish with both.
    WriteBytes(f + "/slide2.xml", "<Slide SlideID=\"2\" ><Title>\"Two, cut");
    testsupport::ProgramLogFile log;
    ASSERT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
    // The unreadable text file goes to the program's log and must not reach the user as an error.
    EXPECT_TRUE(errors.errors.empty());
    ASSERT_EQ(3, record.GetSlideCount());
    // The quotes around the title are taken off and the entity is decoded; the description
    // likewise loses its SlideText="..." wrapping.
    EXPECT_EQ("One & only", record.titles[0]);
    EXPECT_EQ("body", record.descriptions[0]);
    EXPECT_EQ("", record.titles[1]);  // the unreadable file costs its slide's texts only
    EXPECT_NE(std::string::npos, log.Text().find("Couldn't read file '" + f + "/slide2.xml'."));
    EXPECT_EQ(3, record.thumbnails.GetImageCount());
    for (int i = 1; i <= 3; ++i) {
        const wxImage thumbnail = ThumbnailFile(f + "/Slide" + std::to_string(i) + ".prv.JPG");
        ASSERT_TRUE(thumbnail.IsOk());
        // The saved file keeps its border; the listed picture has it black.
        EXPECT_GT(thumbnail.GetRed(0, 0), 30);
        const wxImage listed = record.thumbnails.GetBitmap(i - 1).ConvertToImage();
        EXPECT_EQ(0, listed.GetRed(0, 0));
        // Read away from the blackened border. The tolerance of 8 allows for JPEG loss and is far
        // below the 60 between two slides.
        EXPECT_NEAR(60 * i, listed.GetRed(50, 37), 8);
    }
    std::string output;
    // xmllint returns 0 for a well-formed document, so the test needs that program on the machine.
    EXPECT_EQ(0, testsupport::RunCommand({"xmllint", "--noout", f + "/Slide.xml"}, &output)) << output;
    // One update per slide, counted from 0. Comparing the whole list also catches a skipped,
    // repeated or misordered step.
    EXPECT_EQ(std::vector<int>({0, 1, 2}), dialogs.updates);

    // The second pass cancelled at its second slide.
    PresentationItem again;
    again.slideType = "JPG";
    again.slideName = "Slide";
    // The title picks the progress dialog to cancel. The presentation name is left empty in this
    // record, so the title is "Processing ''...".
    dialogs.cancelTitle = wxString::Format("Processing '%s'...", again.presentationName);
    // Progress counts from 0, so value 1 is the second slide.
    dialogs.cancelAt = 1;
    EXPECT_EQ(kImportCancelled, ProcessPresentationSlides(folder, again, nullptr));
}

TEST_F(SlideImportTest, ManySlidesKeepTheirOrderWhenStoppedOrBroken)
{
    // A converted deck of 45 slides of shade 5 * i, each with its texts, but
    // for slide 41, whose gap ends it at 40: more slides than the pictures
    // decoded ahead.
    struct Case {
        const char* name;
        int cancelAt;     // the progress value the user cancels at, or -1
        int broken;       // the slide that is no JPEG, or 0
        int result;
        int thumbnails;   // listed when it ends
    } cases[] = {
        {"whole", -1, 0, kImportDone, 40},
        {"cancelled", 20, 0, kImportCancelled, 20},
        {"broken slide", -1, 7, kImportFailed, 6},
    };
    for (const Case& c : cases) {
        const std::string folder = runtime.File(c.name);
        fs::create_directories(folder);
        // Slides 42 to 45 do exist behind the gap, so the expected 40 shows that the count stops
        // at the first missing number and not at the last file.
        for (int i = 1; i <= 45; ++i) {
            if (i == 41)
                continue;
            const std::string slide = folder + "/Slide" + std::to_string(i) + ".JPG";
            if (i == c.broken)
                WriteBytes(slide, "no picture");
            else
                WriteJpeg(slide, 800, 600, static_cast<unsigned char>(5 * i));
            WriteBytes(folder + "/slide" + std::to_string(i) + ".xml",
                       "<Slide SlideID=\"" + std::to_string(i) + "\" ><Title>\"Title " + std::to_string(i) +
                           "\"</Title></Slide>");
        }
        PresentationItem record;
        record.slideType = "JPG";
        record.presentationName = c.name;
        // The recorders are shared by the three cases; without clearing them the counts of updates
        // and errors below would include the earlier cases.
        dialogs.updates.clear();
        dialogs.cancelTitle = wxString::Format("Processing '%s'...", c.name);
        // Progress values start at 0, so -1 matches none of them and the pass runs through.
        dialogs.cancelAt = c.cancelAt;
        errors.errors.clear();
        ASSERT_EQ(c.result, ProcessPresentationSlides(wxString::FromUTF8(folder.c_str()), record, nullptr)) << c.name;
        // Cancelling at value 20 hits slide 21, which leaves slides 1 to 20 listed; a broken slide
        // 7 leaves 1 to 6. Pictures already decoded beyond that point must not show up.
        ASSERT_EQ(c.thumbnails, record.thumbnails.GetImageCount()) << c.name;
        for (int i = 1; i <= c.thumbnails; ++i) {
            EXPECT_EQ("Title " + std::to_string(i), Utf8(record.titles[i - 1])) << c.name;
            const wxImage listed = record.thumbnails.GetBitmap(i - 1).ConvertToImage();
            // Neighbouring slides differ by 5, so a tolerance of 4 still tells a slide from the
            // one beside it.
            EXPECT_NEAR(5 * i, listed.GetRed(50, 37), 4) << c.name << " slide " << i;
            const wxImage saved = ThumbnailFile(folder + "/Slide" + std::to_string(i) + ".prv.JPG");
            EXPECT_NEAR(5 * i, saved.GetRed(50, 37), 4) << c.name << " slide " << i;
        }
        if (c.result == kImportDone) {
            EXPECT_EQ(40, record.GetSlideCount());
            EXPECT_EQ(40u, dialogs.updates.size());
            EXPECT_TRUE(errors.errors.empty());
        }
        if (c.broken) {
            const std::string error = "Couldn't read file '" + folder + "/Slide" + std::to_string(c.broken) + ".JPG'.";
            // Exactly one error, and it names the broken slide, although slides after it are
            // intact.
            EXPECT_EQ(std::vector<wxString>({wxString::FromUTF8(error.c_str())}), errors.errors);
        }
    }
}

TEST_F(SlideImportTest, SwfSlidesAndFailures)
{
    // The movie files hold just their names as text, so each still gets an entry in the thumbnail
    // list without being decoded.
    MakeSources(runtime.File("movies"), {"m1.swf", "m2.swf"});
    PresentationItem record;
    wxString folder;
    ASSERT_EQ(kImportDone, Import(runtime.File("movies/m1.swf"), {wxYES}, record, folder));
    ASSERT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
    ASSERT_EQ(2, record.GetSlideCount());
    EXPECT_EQ(2, record.thumbnails.GetImageCount());
    EXPECT_TRUE(fs::exists(Utf8(folder) + "/Slide.xml"));

    // No slide file at all.
    const std::string empty = runtime.File("empty");
    fs::create_directories(empty);
    PresentationItem none;
    none.slideType = "JPG";
    EXPECT_EQ(kImportFailed, ProcessPresentationSlides(wxString::FromUTF8(empty.c_str()), none, nullptr));
    // A slide that is no JPEG.
    WriteBytes(empty + "/Slide1.JPG", "not a picture");
    PresentationItem broken;
    broken.slideType = "JPG";
    // The same folder as before, now with one slide that exists but cannot be decoded: the error
    // changes from "nothing converted" to "couldn't read".
    EXPECT_EQ(kImportFailed, ProcessPresentationSlides(wxString::FromUTF8(empty.c_str()), broken, nullptr));
    // A file whose name gives no slide name.
    const std::string digits = runtime.File("digits");
    fs::create_directories(digits);
    WriteBytes(digits + "/12.swf", "x");
    PresentationItem nameless;
    nameless.slideType = "swf";
    EXPECT_EQ(kImportFailed, ProcessPresentationSlides(wxString::FromUTF8(digits.c_str()), nameless, nullptr));
    // One error for each of the three failing calls, in the order they were made; the successful
    // movie pass at the top added none.
    ASSERT_EQ(3u, errors.errors.size());
    EXPECT_EQ("Couldn't convert slides in the presentation.\nMake sure the presentation is not empty and\n"
              "PowerPoint is installed",
              Utf8(errors.errors[0]));
    EXPECT_EQ("Couldn't read file '" + empty + "/Slide1.JPG'.", Utf8(errors.errors[1]));
    EXPECT_EQ("Couldn't extract slide name from '12.swf'", Utf8(errors.errors[2]));
}

TEST(ConverterFormatTest, PresentationsGoThroughTheConverter)
{
    // Extensions come without the dot and in either case. The refused list holds near misses,
    // "fodp" ending in "odp" and "pptm" starting with "ppt", so the whole extension has to match.
    for (const char* extension : {"ppt", "PPT", "pptx", "pps", "ppsx", "odp", "ODP"})
        EXPECT_TRUE(IsConverterFormat(extension)) << extension;
    for (const char* extension : {"jpg", "swf", "png", "fodp", "", "pptm"})
        EXPECT_FALSE(IsConverterFormat(extension)) << extension;
}

// A stand-in converter in a folder of its own, the only one on the path: it
// notes its argument, writes one slide and then waits, ending only when it is
// asked to.
class ConverterStandInTest : public SlideImportTest {
protected:
    void SetUp() override
    {
        SlideImportTest::SetUp();
        fs::create_directories(work_);
        // With this folder alone on the path, a converter installed on the machine cannot be found
        // in place of the script.
        path_.Set("PATH", work_);
        // The capital extension is deliberate: the copy handed to the converter is expected to
        // keep it as ".PPT".
        WriteBytes(runtime.File("Talk.PPT"), "presentation");
    }
    void WriteConverter(const std::string& body)
    {
        const std::string path = work_ + "/" + kSlideConverterName;
        // The script inherits a path that holds just the work folder, so it sets its own before it
        // can call touch or sleep. It stores its first argument for the test, then cuts it at the
        // first comma to get the output folder: "/x/id, jpg, 640" gives "/x/id". A comma in the
        // folder's path would break this.
        WriteBytes(path, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s' \"$1\" > '" + runtime.File("argument") + "'\n" +
                             "folder=\"${1%%,*}\"\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }

    // May use runtime here because the base class, with its members, is built before the members
    // of this class.
    std::string work_ = runtime.File("work");
    EnvGuard path_;
};

TEST_F(ConverterStandInTest, ConvertsWithOneArgument)
{
    WriteConverter("touch \"$folder/Slide1.JPG\"\n");
    PresentationItem record;
    record.slideWidth = 640;
    record.slideHeight = 480;
    wxString folder;
    // No scripted answers: the question about a series belongs to pictures and movies.
    ASSERT_EQ(kImportDone, Import(runtime.File("Talk.PPT"), {}, record, folder));
    EXPECT_EQ("Talk.PPT", record.presentationName);
    EXPECT_EQ("JPG", record.slideType);
    // Everything travels in one argument, separated by a comma and a space: output folder, format,
    // width, height, and the copy of the presentation.
    EXPECT_EQ(Utf8(folder) + ", jpg, 640, 480, " + TempFolder() + Utf8(record.id) + ".PPT",
              ReadBytes(runtime.File("argument")));
    EXPECT_TRUE(fs::exists(Utf8(folder) + "/Slide1.JPG"));
    // The copy handed to the converter is gone.
    EXPECT_FALSE(fs::exists(TempFolder() + Utf8(record.id) + ".PPT"));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ConverterStandInTest, CancelStopsTheConverterAndRemovesTheFolder)
{
    // The script notes its process id, writes a slide and loops without end, so it stops only from
    // outside. The short sleep matters because a shell runs its trap after the current command
    // ends, here within about 0.1 s.
    WriteConverter("echo $$ > '" + runtime.File("pid") + "'\ntouch \"$folder/Slide1.JPG\"\n"
                   "trap 'exit 0' TERM\nwhile :; do sleep 0.1; done\n");
    dialogs.cancelTitle = "Importing 'Talk.PPT'...";
    dialogs.cancelAt = 2;
    PresentationItem record;
    wxString folder;
    ASSERT_EQ(kImportCancelled, Import(runtime.File("Talk.PPT"), {}, record, folder));
    // Updates arrive while the converter is still running, and none comes after the cancelled one.
    EXPECT_EQ(std::vector<int>({0, 1, 2}), dialogs.updates);
    const std::string pid = ReadBytes(runtime.File("pid"));
    // Shows that the converter really started; without an id the look into /proc below would prove
    // nothing.
    ASSERT_FALSE(pid.empty());
    // Ended: gone, or a child not yet collected (the toolkit collects it
    // when its loop runs again).
    const std::string stat = ReadBytes("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    // The state letter follows the command name, which stands in parentheses and may contain some
    // itself, hence the search from the end. In "123 (sh) Z 1" the letter is two characters past
    // the match.
    const size_t state = stat.rfind(") ");
    EXPECT_TRUE(stat.empty() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0))
        << "converter still runs: " << stat;
    // Unlike a cancelled picture import, a cancelled conversion takes its folder away, including
    // the slide already written.
    EXPECT_FALSE(fs::exists(Utf8(folder)));
    EXPECT_FALSE(fs::exists(TempFolder() + Utf8(record.id) + ".PPT"));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ConverterStandInTest, MissingConverterIsLookedForThenReported)
{
    PresentationItem record;
    wxString folder;
    // The work folder is on the path but no script was written into it, and the user has not been
    // given a program to choose yet.
    ASSERT_EQ(kImportFailed, Import(runtime.File("Talk.PPT"), {}, record, folder));
    ASSERT_EQ(1u, dialogs.programSearches.size());
    EXPECT_EQ("Find slidovar", dialogs.programSearches[0]);
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Couldn't find 'slidovar'", Utf8(errors.errors[0]));
    // A converter the user points at elsewhere is used.
    const std::string elsewhere = runtime.File("tools");
    fs::create_directories(elsewhere);
    // Calls touch by its full path, since this script does not set a path of its own and inherits
    // one without /usr/bin.
    WriteBytes(elsewhere + "/slidovar", "#!/bin/sh\nfolder=\"${1%%,*}\"\n/usr/bin/touch \"$folder/Slide1.JPG\"\n");
    fs::permissions(elsewhere + "/slidovar", fs::perms::owner_all);
    // The tools folder is not on the path, so the second import can succeed only through this
    // choice.
    dialogs.programChoice = wxString::FromUTF8((elsewhere + "/slidovar").c_str());
    PresentationItem second;
    ASSERT_EQ(kImportDone, Import(runtime.File("Talk.PPT"), {}, second, folder));
    EXPECT_TRUE(fs::exists(Utf8(folder) + "/Slide1.JPG"));
}

}  // namespace
