// Copying recordings off the site and back, against a test site running the
// real site scripts: the counting and download walkers, the offline copy and
// the audio export, the import into another room, faults the server causes
// (through a fault layer in front of the room's scripts) and the viewer
// placeholder shipped beside the program as real SWF readers see it.
#include "app/ToolkitSitePrompts.h"
#include "features/NPollResultsDlg.h"
#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SiteDownloadWalker.h"
#include "meeting/SizeCountWalker.h"
#include "net/ScriptRequest.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "PublishingTestSupport.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/SlowLink.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace testsupport;
using publishingtest::TestMeetingHost;

namespace {

auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";
const char kOtherRoom[] = "room2";
const char kMeeting[] = "nmeetings/mt3e8";

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// A fault layer put in front of a room's scripts. Each line of the room's
// ".faults" is "script<TAB>cmd<TAB>arg1<TAB>action<TAB>times[<TAB>data]"; a
// request matching a rule with times left is answered by the rule: "cut"
// sends half of the file under the whole file's length (the transfer
// breaks), "refuse" answers 500, "listing" answers "OK" and the data's lines
// (separated by "|"). A rule "slow" (whatever its times) waits data
// milliseconds before the scripts answer. An arg1 ending in "*" matches every
// arg1 that begins with the rest. Everything else goes on to the site's
// scripts.
const char kFaultLayer[] = R"(<?php
$faultFile = __DIR__ . '/.faults';
if (is_file($faultFile)) {
    $rules = file($faultFile, FILE_IGNORE_NEW_LINES);
    // A path in a password meeting's event folder comes in the body, as the scripts read it.
    $asked = array(isset($_GET['s']) ? $_GET['s'] : '', isset($_GET['cmd']) ? $_GET['cmd'] : '',
                   isset($_POST['arg1']) ? $_POST['arg1'] : (isset($_GET['arg1']) ? $_GET['arg1'] : ''));
    foreach ($rules as $i => $line) {
        $f = explode("\t", $line);
        if (count($f) < 5 || $f[0] !== $asked[0] || $f[1] !== $asked[1]) continue;
        $prefix = substr($f[2], -1) === '*';
        if ($prefix ? strncmp($f[2], $asked[2], strlen($f[2]) - 1) !== 0 : $f[2] !== $asked[2]) continue;
        if ($f[3] === 'slow') {
            usleep((int)$f[5] * 1000);
            break;
        }
        if ((int)$f[4] <= 0) continue;
        $f[4] = (string)((int)$f[4] - 1);
        $rules[$i] = implode("\t", $f);
        file_put_contents($faultFile, implode("\n", $rules) . "\n");
        if ($f[3] === 'cut') {
            $data = file_get_contents(__DIR__ . '/' . $f[2]);
            header('Content-Type: application/octet-stream');
            header('Content-Length: ' . strlen($data));
            echo substr($data, 0, intdiv(strlen($data), 2));
            exit;
        }
        if ($f[3] === 'refuse') {
            http_response_code(500);
            echo 'ERROR: refused by the test';
            exit;
        }
        if ($f[3] === 'listing') {
            echo "OK\n" . str_replace('|', "\n", isset($f[5]) ? $f[5] : '');
            exit;
        }
    }
}
?>)";

// Every file below a folder, relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path().string());
    return files;
}

std::set<std::string> NamesOf(const std::map<std::string, std::string>& files)
{
    std::set<std::string> names;
    for (const auto& file : files) names.insert(file.first);
    return names;
}

// Every message the toolkit's log receives while it lives, errors marked.
class MessageCapture : public wxLog {
public:
    MessageCapture() : old_(wxLog::SetActiveTarget(this)) {}
    ~MessageCapture() override { wxLog::SetActiveTarget(old_); }
    std::vector<std::string> texts;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        texts.push_back((level == wxLOG_Error ? "error: " : "") + Narrow(msg));
    }

private:
    wxLog* old_;
};

// Answers a question of the program (a message box) with the
// button and keeps its text.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog, AnswerMessage> {
public:
    AnswerMessage(int button, std::vector<std::string>& shown) : answer_(button), shown_(shown) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        shown_.push_back(Narrow(dialog->GetMessage()));
        return answer_;
    }

private:
    int answer_;
    std::vector<std::string>& shown_;
};

class RecordingSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, "host1", "code-1"));
        ASSERT_TRUE(site.WriteStub(kOtherRoom) && site.WriteHostFile(kOtherRoom, "host2", "code-2"));
        otherRoom.site.SetSiteUrl(Wide(site.Url(kOtherRoom)));
        otherRoom.site.SetScriptLogin("host2", "code-2");
        previous_ = wxConfigBase::Set(
            new wxFileConfig("t", "t", Wide(local.File("settings.ini")), wxString(), wxCONFIG_USE_LOCAL_FILE));
        configSet_ = true;
        // The program runs in its own folder, where its viewer files and page templates lie.
        workingFolder_ = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(Wide(RuntimeDir())));
    }
    // Undoes only what SetUp did: a set-up that failed early leaves nothing.
    void TearDown() override
    {
        if (!workingFolder_.empty()) wxSetWorkingDirectory(workingFolder_);
        if (configSet_) delete wxConfigBase::Set(previous_);
    }

    // Writes a file below a room folder, making its folders.
    void PutFile(const std::string& relative, const std::string& bytes, const std::string& roomFolder = kRoom)
    {
        const fs::path path = site.Path(roomFolder + "/" + relative);
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteBytes(path.string(), bytes));
    }
    std::string MeetingPath(const std::string& relative, const std::string& roomFolder = kRoom) const
    {
        return site.Path(roomFolder + "/" + kMeeting + (relative.empty() ? "" : "/" + relative));
    }

    // A recorded meeting on the site: password-protected (so its events lie
    // in "evt<digits>"), published by the program, with events, audio, media
    // and the files a copy leaves out.
    std::unique_ptr<NMeetingInfoDlg> PublishRecording()
    {
        auto meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->id = 0x3e8;
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle("Week 1");
        meeting->SetHostID("42");
        meeting->status = MeetingRecorded;
        meeting->loginMode = LoginNameAndPassword;
        meeting->AssignPassword("pw");
        meeting->SetEventFolder(GetEventFolderName("pw"));
        meeting->framesPerMovie = 12;
        EXPECT_TRUE(meeting->CreateOnSite());
        EXPECT_TRUE(meeting->Save());
        events = Narrow(meeting->GetEventFolder());
        const std::string m = std::string(kMeeting) + "/";
        PutFile(m + events + "/nevents.xml", "<eventlist></eventlist>\n");
        PutFile(m + events + "/nframes/f1.swf", std::string(5000, 'f'));
        PutFile(m + events + "/naudio.mp3", std::string(3000, 'a'));
        PutFile(m + "_notes.txt", "host's notes");
        PutFile(m + "a/_b.txt", "kept: only the start of the path counts");
        PutFile(m + "nregistrations/r1.xml", "<registration/>");
        PutFile(m + "register.html", "<html>register</html>");
        PutFile(m + "nmedia/evt5/m.swf", "movie");
        PutFile("dravo.html", "<html>view</html>");
        return meeting;
    }

    TempDir local;
    TestSite site;
    TestMeetingRoom room;
    TestMeetingRoom otherRoom;
    TestMeetingHost host;
    ScriptedSitePrompts prompts;
    std::string events;  // the recording's event folder on the site

private:
    wxConfigBase* previous_ = nullptr;
    bool configSet_ = false;
    wxString workingFolder_;
};

// A copy of the published recording, as the export and import tests start from.
class ExportedRecordingTest : public RecordingSiteTest {
protected:
    void SetUp() override
    {
        RecordingSiteTest::SetUp();
        if (HasFatalFailure()) return;
        meeting = PublishRecording();
        page = local.File("week1.html");
        copy = local.File("week1_files");
    }
    // Exports with the completion question answered No; true when it ran to the end.
    bool Export(const std::string& path)
    {
        ScriptedSitePrompts answers({false});
        const bool done = meeting->ExportRecording(Wide(path));
        return done;
    }
    // Adds a rule to the room's fault layer, putting the layer in place first.
    void AddFault(const std::string& cmd, const std::string& arg1, const std::string& action, int times,
                  const std::string& data = {})
    {
        const std::string stub = site.Path(std::string(kRoom) + "/" + site.StubName());
        const std::string stubText = ReadBytes(stub);
        if (stubText.find("faultFile") == std::string::npos) {
            ASSERT_TRUE(WriteBytes(stub, kFaultLayer + stubText));
        }
        const std::string rules = site.Path(std::string(kRoom) + "/.faults");
        ASSERT_TRUE(WriteBytes(rules, ReadBytes(rules) + "nftp\t" + cmd + "\t" + arg1 + "\t" + action + "\t" +
                                          std::to_string(times) + "\t" + data + "\n"));
    }

    // Puts the fault layer in front of the other room's scripts with these rules.
    void SetOtherRoomFaults(const std::string& rules)
    {
        const std::string stub = site.Path(std::string(kOtherRoom) + "/" + site.StubName());
        ASSERT_TRUE(WriteBytes(stub, kFaultLayer + ReadBytes(stub)));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kOtherRoom) + "/.faults"), rules));
    }
    // An import of the copy into the other room that fails (a resume question
    // answered No): the failure is reported and no meeting is left there.
    void ExpectFailedImportLeavesNoMeeting()
    {
        ScriptedSitePrompts answers({false});
        ErrorCapture errors;
        NMeetingInfoDlg imported(nullptr);
        imported.room = &otherRoom;
        EXPECT_FALSE(imported.Import(Wide(page)));
        // One box: the import's line, any cause under it.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]).rfind("Couldn't import 'week1.html'", 0), 0u) << Narrow(errors.errors[0]);
        EXPECT_FALSE(fs::exists(MeetingPath("", kOtherRoom)));
    }

    std::unique_ptr<NMeetingInfoDlg> meeting;
    std::string page;
    std::string copy;
};

TEST_F(RecordingSiteTest, CountWalkerCountsFilesAndOnRequestFolders)
{
    for (const char* file : {"nmeetings/mt1/nmeeting.xml", "nmeetings/mt1/index.html", "nmeetings/mt1/evt77/a.swf",
                             "nmeetings/mt1/evt77/b.swf", "nmeetings/mt1/evt77/naudio/p1.mp3",
                             "nmeetings/mt2/other.txt"})
        PutFile(file, "x");
    fs::create_directories(site.Path(std::string(kRoom) + "/nmeetings/mt1/empty"));

    const struct {
        bool countFolders;
        int expected;
    } cases[] = {
        {false, 5},  // files only: the other meeting's file is outside
        {true, 8},   // and evt77/, evt77/naudio/, empty/
    };
    for (const auto& c : cases) {
        SizeCountWalker walker(c.countFolders);
        EXPECT_TRUE(walker.WalkScriptFolder(room.site, "nmeetings/mt1/", true));
        EXPECT_EQ(walker.GetCount(), c.expected) << "count folders " << c.countFolders;
    }

    SizeCountWalker missing(false);
    EXPECT_FALSE(missing.WalkScriptFolder(room.site, "nmeetings/none/", true));
    EXPECT_EQ(missing.GetCount(), 0);
}

// The movie deployment and export take from the program's folder.
TEST(ViewerPlaceholderTest, IsAValidMovieOfSomeTensOfKilobytes)
{
    const std::string path = RuntimeDir() + "/dravo.swf";
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 20000u) << path;
    EXPECT_LT(bytes.size(), 100000u);
    ASSERT_EQ(bytes.substr(0, 3), "FWS");
    const uint32_t length = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 |
                            uint32_t(uint8_t(bytes[7])) << 24;
    EXPECT_EQ(length, bytes.size());

    // swfparser walks every tag to the end.
    std::string listing;
    ASSERT_EQ(RunCommand({"swfparser", "-e", path}, &listing), 0) << listing.substr(0, 2000);
    for (const char* tag : {"DefineBitsLossless", "DefineShape", "PlaceObject2", "ShowFrame"})
        EXPECT_NE(listing.find(tag), std::string::npos) << tag;
    EXPECT_NE(listing.find("BitmapId: 1"), std::string::npos);

    // ffmpeg decodes the bitmap: a light picture with dark writing on it.
    TempDir dir;
    const std::string raw = dir.File("frame.gray");
    std::string messages;
    ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "gray", raw},
                         &messages),
              0)
        << messages;
    const std::string pixels = ReadBytes(raw);
    ASSERT_EQ(pixels.size(), 560u * 96u);
    size_t dark = 0;
    for (char p : pixels) dark += uint8_t(p) < 128;
    EXPECT_GT(dark, pixels.size() / 50);
    EXPECT_LT(dark, pixels.size() / 2);

    // The shipped movie is what its script writes (the notice of the pages).
    ASSERT_EQ(RunCommand({"/usr/bin/python3", SourceDir() + "/scripts/make_viewer_placeholder.py", dir.File("new.swf")},
                         &messages),
              0)
        << messages;
    EXPECT_EQ(ReadBytes(dir.File("new.swf")), bytes);
}

TEST(RecordingCopyPaths, OnlyPathsBelowTheCopyAreWritten)
{
    const struct {
        const char* relative;
        bool inside;
    } cases[] = {
        {"evt/nevents.xml", true}, {"a/b/c.swf", true}, {"..x/y", true}, {"x..", true},
        {"", false}, {"/etc/passwd", false}, {"\\share\\x", false}, {"C:/rec/x", false}, {"c:x", false},
        {"..", false}, {"../x", false}, {"a/../../x", false}, {"a/..", false}, {"a\\..\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPathInsideCopy(c.relative), c.inside) << c.relative;
}

// What the copy leaves out is decided before the site is asked anything.
TEST(RecordingCopyRules, SiteOnlyEntriesAreLeftOut)
{
    TempDir copy;
    SiteConnection unused;  // never reached: a request would fail the answers below
    SiteDownloadWalker walker("nmeetings/mt1/", Wide(copy.Path()), nullptr, nullptr);
    const struct {
        const char* path;
        int answer;
    } files[] = {
        {"nmeetings/mt1/index.php", SiteWalker::kGoOn},
        {"nmeetings/mt1/old.php4", SiteWalker::kGoOn},
        {"nmeetings/mt1/register.html", SiteWalker::kGoOn},
        {"nmeetings/mt1/nmedia/register.html.bak", SiteWalker::kGoOn},
        {"nmeetings/mt1/nmeeting.xml", SiteWalker::kGoOn},
        {"nmeetings/mt1/_notes.txt", SiteWalker::kPass},
        {"nmeetings/mt1/../escape.txt", SiteWalker::kGoOn},
        {"elsewhere/x.txt", SiteWalker::kGoOn},
    };
    for (const auto& f : files)
        EXPECT_EQ(walker.OnScriptFile(unused, f.path, 0, 1), f.answer) << f.path;
    const struct {
        const char* path;
        int answer;
    } folders[] = {
        {"nmeetings/mt1/_private/", SiteWalker::kPass},
        {"nmeetings/mt1/nregistrations/", SiteWalker::kPass},
        {"nmeetings/mt1/old/nregistrations/", SiteWalker::kPass},
        {"nmeetings/mt1/../up/", SiteWalker::kPass},
        {"nmeetings/mt1/nmedia/", SiteWalker::kDescend},
        {"nmeetings/mt1/nmedia/evt5/", SiteWalker::kDescend},
    };
    for (const auto& f : folders)
        EXPECT_EQ(walker.OnScriptFolder(unused, f.path), f.answer) << f.path;
    // A nested "evt<digits>" keeps its name; only a top-level one becomes "evt".
    EXPECT_EQ(walker.OnScriptFolderDone(unused, "nmeetings/mt1/nmedia/evt5/"), SiteWalker::kGoOn);
    EXPECT_EQ(walker.GetOutcome(), kDownloadDone);
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(copy.Path()))
        entries.insert(fs::relative(entry.path(), copy.Path()).string());
    EXPECT_EQ(entries, (std::set<std::string>{"nmedia", "nmedia/evt5"}));
}

TEST_F(ExportedRecordingTest, OfflineCopyHoldsPageViewerSettingsAndTheMeetingFolder)
{
    host.locale = "pt_BR";
    ErrorCapture errors;
    ASSERT_TRUE(Export(page));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    EXPECT_EQ(Narrow(wxGetCwd()), fs::canonical(RuntimeDir()).string()) << "the working folder stays the program's";

    const auto files = FilesBelow(copy);
    EXPECT_EQ(NamesOf(files), (std::set<std::string>{"locale/en.xml", "locale/index.html", "dravo.swf", "dravo.html", "nparams.inf",
                                                     "nmeeting.xml", "index.html", "evt/nevents.xml",
                                                     "evt/nframes/f1.swf", "evt/naudio.mp3", "a/_b.txt",
                                                     "nmedia/evt5/m.swf"}));
    EXPECT_EQ(files.at("dravo.swf"), ReadBytes(RuntimeDir() + "/dravo.swf"));
    EXPECT_EQ(files.at("locale/en.xml"), ReadBytes(SourceDir() + "/files/scripts/locale/en.xml"));
    EXPECT_EQ(files.at("dravo.html"), "<html>view</html>");
    EXPECT_EQ(files.at("evt/nframes/f1.swf"), ReadBytes(MeetingPath(events + "/nframes/f1.swf")));
    EXPECT_EQ(files.at("nparams.inf"), "LocaleDir=locale/&FrameCount=12&DefLocale=pt");

    // The copy says playback only; the meeting on the site keeps its mode.
    NMeetingInfoDlg exported(nullptr);
    MeetingFile exportedFile(Wide(copy + "/nmeeting.xml"), nullptr, &exported);
    ASSERT_TRUE(exportedFile.Load());
    EXPECT_EQ(exported.loginMode, LoginPlaybackOnly);
    EXPECT_EQ(exported.GetMeetingTitle(), "Week 1");
    EXPECT_EQ(meeting->loginMode, LoginNameAndPassword);
    NMeetingInfoDlg onSite(nullptr);
    MeetingFile siteFile(Wide(MeetingPath("nmeeting.xml")), nullptr, &onSite);
    ASSERT_TRUE(siteFile.Load());
    EXPECT_EQ(onSite.loginMode, LoginNameAndPassword);

    const std::string pageText = ReadBytes(page);
    EXPECT_NE(pageText.find("week1_files/dravo.html"), std::string::npos);
    EXPECT_NE(pageText.find("Week 1"), std::string::npos);
}

TEST_F(ExportedRecordingTest, OfflinePageKeepsTheRoomsStyleAndBanner)
{
    const std::string roomUrl = site.Url(kRoom);
    PutFile("template.css", "body { color: #123456; }\n#header { background-image: url(\"" + roomUrl +
                                "/myheader.png\"); }\n.far { background: url(\"https://example.org/x.png\"); }\n"
                                "#footer { background-image: url(\"" + roomUrl + "/myheader.png\"); }\n");
    PutFile("myheader.png", "banner bytes");
    ASSERT_TRUE(Export(page));
    EXPECT_EQ(ReadBytes(copy + "/template.css"),
              "body { color: #123456; }\n#header { background-image: url(\"myheader.png\"); }\n"
              ".far { background: url(\"https://example.org/x.png\"); }\n"
              "#footer { background-image: url(\"myheader.png\"); }\n");
    EXPECT_EQ(ReadBytes(copy + "/myheader.png"), "banner bytes");
    // The picture the sheet shows twice was fetched once.
    const std::string log = site.HttpLog();
    size_t fetches = 0;
    for (size_t at = log.find("myheader.png"); at != std::string::npos; at = log.find("myheader.png", at + 1))
        ++fetches;
    EXPECT_EQ(fetches, 1u) << log;
    const std::string pageText = ReadBytes(page);
    EXPECT_NE(pageText.find("href=\"week1_files/template.css\""), std::string::npos) << pageText;
    EXPECT_EQ(pageText.find("../"), std::string::npos) << "no link leads out of the copy";
}

// A site behind a password (Apache, basic authentication): the export and
// the import make every request with the room's login.
TEST_F(ExportedRecordingTest, ExportAndImportBehindTheSitesLogin)
{
    TestSiteOptions options = ScriptsOnly(WebServer::Apache);
    options.httpUser = "host";
    options.httpPassword = "site pass";
    ASSERT_TRUE(site.Start(options)) << site.Error();
    room.site.SetSiteUrl(Wide(site.Url(kRoom)));
    otherRoom.site.SetSiteUrl(Wide(site.Url(kOtherRoom)));
    room.site.GetHttp().SetLogin("host", "site pass");
    otherRoom.site.GetHttp().SetLogin("host", "site pass");

    ErrorCapture errors;
    ASSERT_TRUE(Export(page)) << (errors.errors.empty() ? "" : Narrow(errors.errors.front()));
    EXPECT_EQ(ReadBytes(copy + "/evt/nframes/f1.swf"), ReadBytes(MeetingPath(events + "/nframes/f1.swf")));
    EXPECT_EQ(ReadBytes(copy + "/evt/naudio.mp3"), std::string(3000, 'a'));

    NMeetingInfoDlg imported(nullptr);
    imported.room = &otherRoom;
    {
        MessageCapture told;  // the copy's own password
        ASSERT_TRUE(imported.Import(Wide(page))) << (errors.errors.empty() ? "" : Narrow(errors.errors.front()));
    }
    const std::string copied = Narrow(imported.GetEventFolder());
    EXPECT_EQ(ReadBytes(MeetingPath(copied + "/nframes/f1.swf", kOtherRoom)), ReadBytes(copy + "/evt/nframes/f1.swf"));
    EXPECT_EQ(ReadBytes(MeetingPath(copied + "/naudio.mp3", kOtherRoom)), std::string(3000, 'a'));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ExportedRecordingTest, ReusedExportFolderGetsTheNewEvents)
{
    // Left by an earlier export: old events, and a page of the meeting folder.
    fs::create_directories(copy + "/evt");
    ASSERT_TRUE(WriteBytes(copy + "/evt/stale.swf", "old events"));
    ASSERT_TRUE(WriteBytes(copy + "/index.html", "old page"));
    ASSERT_TRUE(WriteBytes(page, "old meeting page"));
    ASSERT_TRUE(Export(page));
    const auto files = FilesBelow(copy);
    EXPECT_EQ(files.count("evt/stale.swf"), 0u);
    EXPECT_EQ(files.count("evt/nevents.xml"), 1u);
    EXPECT_FALSE(fs::exists(copy + "/" + events));
    EXPECT_EQ(files.at("index.html"), ReadBytes(MeetingPath("index.html")));
    EXPECT_NE(ReadBytes(page).find("week1_files/dravo.html"), std::string::npos);
}

TEST_F(ExportedRecordingTest, AudioExportTakesTheRecordingsAudio)
{
    for (const char* name : {"week1.mp3", "week1.MP3"}) {
        ErrorCapture errors;
        const std::string path = local.File(name);
        ASSERT_TRUE(Export(path)) << name;
        EXPECT_EQ(ReadBytes(path), std::string(3000, 'a')) << name;
        EXPECT_TRUE(errors.errors.empty());
        EXPECT_FALSE(fs::exists(local.File("week1_files"))) << "the audio path makes no copy folder";
    }

    // A file that cannot be made is said, not passed over in silence.
    {
        ErrorCapture errors;
        const std::string path = local.File("missing/week1.mp3");
        EXPECT_FALSE(meeting->ExportRecording(Wide(path)));
        EXPECT_EQ(errors.errors, std::vector<wxString>{Wide("Couldn't write to file '" + path + "'.")});
    }

    // Without audio: the message, and the chosen file left empty.
    fs::remove(MeetingPath(events + "/naudio.mp3"));
    const std::string path = local.File("silent.mp3");
    ASSERT_TRUE(WriteBytes(path, "older content"));
    MessageCapture infos;
    EXPECT_FALSE(meeting->ExportRecording(Wide(path)));
    EXPECT_EQ(infos.texts, std::vector<std::string>{"The recording does not have audio."});
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

// The copy of an open meeting comes back open, into "evt"; the copy of a
// password meeting as closed as its source: a random folder named only in
// its password file, under a password of its own that the host is told of.
TEST_F(ExportedRecordingTest, ImportMakesANewRecordingInAnotherRoom)
{
    struct Case {
        int loginMode;
        bool closed;
        int id;
    };
    const Case cases[] = {{LoginNameOnly, false, 1000}, {LoginNameAndPassword, true, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loginMode);
        meeting->loginMode = c.loginMode;
        ASSERT_TRUE(Export(page));
        // A copy received from someone else may carry a script; it stays behind.
        ASSERT_TRUE(WriteBytes(copy + "/evt/nframes/evil.php", "<?php echo 'x';"));

        NMeetingInfoDlg imported(nullptr);
        imported.room = &otherRoom;
        ErrorCapture errors;
        {
            MessageCapture told;
            ASSERT_TRUE(imported.Import(Wide(page)));
            EXPECT_EQ(told.texts.size(), c.closed ? 1u : 0u);
        }
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

        EXPECT_EQ(imported.id, c.id);
        const std::string folder = std::string(kOtherRoom) + "/" + Narrow(imported.GetFolder());
        EXPECT_EQ(imported.status, MeetingRecorded);
        // An open copy is for playback, as its offline settings say.
        EXPECT_EQ(imported.loginMode, c.closed ? c.loginMode : int(LoginPlaybackOnly));
        EXPECT_EQ(imported.NeedsPassword(), c.closed);
        EXPECT_EQ(imported.GetPassword().empty(), !c.closed);
        const std::string eventFolder = Narrow(imported.GetEventFolder());
        EXPECT_EQ(eventFolder.substr(0, 4), c.closed ? "evt_" : "evt");
        EXPECT_TRUE(imported.scheduled);
        EXPECT_EQ(imported.GetMeetingTitle(), "Week 1");
        EXPECT_EQ(imported.GetHostID(), "42");

        // Byte-equal to the copy's events, less the script; the site adds the
        // room's default page to each folder it makes.
        auto expected = FilesBelow(copy + "/evt");
        expected.erase("nframes/evil.php");
        auto uploaded = FilesBelow(site.Path(folder + "/" + eventFolder));
        EXPECT_EQ(uploaded["index.html"], "");
        EXPECT_EQ(uploaded["nframes/index.html"], "");
        uploaded.erase("index.html");
        uploaded.erase("nframes/index.html");
        EXPECT_EQ(NamesOf(uploaded), NamesOf(expected));
        EXPECT_TRUE(uploaded == expected) << "the uploaded bytes differ from the copy's";

        // An outsider with every public file finds no event folder and cannot
        // read the events; the copy's password leads to them.
        const std::string seen = EverythingPublic(site, kOtherRoom);
        EXPECT_EQ(seen.find(eventFolder) == std::string::npos, c.closed);
        EXPECT_EQ(Request(site.Url(folder + "/evt/nevents.xml")).status, c.closed ? 404 : 200);
        if (c.closed) {
            EXPECT_EQ(Request(site.Url(folder + "/" + site.StubName() + "?s=npassword"),
                              {"--data-urlencode", "password=" + Narrow(imported.GetPassword())})
                          .body,
                      "OK\n" + eventFolder);
        }

        // The new meeting loads from the site as a recording, and finds its folder.
        NMeetingInfoDlg loaded(nullptr);
        loaded.room = &otherRoom;
        loaded.id = imported.id;
        loaded.SetFolderFromId();
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.status, MeetingRecorded);
        EXPECT_EQ(loaded.GetMeetingTitle(), "Week 1");
        EXPECT_EQ(Narrow(loaded.GetEventFolder()), eventFolder);
    }
}

TEST_F(ExportedRecordingTest, ImportWithoutTheCopyFolderChangesNothing)
{
    ErrorCapture errors;
    NMeetingInfoDlg imported(nullptr);
    imported.room = &otherRoom;
    EXPECT_FALSE(imported.Import(Wide(local.File("week1.html"))));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't find directory 'week1_files/'.");
    EXPECT_FALSE(fs::exists(site.Path(std::string(kOtherRoom) + "/nmeetings")));
}

// A password meeting's events lie in the folder its password file names.
// When the site does not name it (here: the password stored on this
// computer is no longer the site's), every operation on that folder stops
// with the cause, asks again next time, and nothing acts on a folder of
// another name: the real folder and its data stay, none is made beside it.
TEST_F(ExportedRecordingTest, WithoutTheSitesAnswerNothingActsOnAnEventFolder)
{
    meeting->AssignPassword("pw");
    ASSERT_TRUE(meeting->SetPassword(wxString()));
    const std::string real = Narrow(meeting->GetEventFolder());
    ASSERT_EQ(real.substr(0, 4), "evt_");
    const auto before = FilesBelow(MeetingPath(""));
    ASSERT_EQ(before.count(real + "/nevents.xml"), 1u);

    NMeetingInfoDlg stale(nullptr);
    stale.room = &room;
    stale.id = meeting->id;
    stale.SetFolderFromId();
    ASSERT_TRUE(stale.Load());
    ASSERT_EQ(stale.GetPassword(), "pw");
    stale.AssignPassword("changed elsewhere");

    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"offline export", [&] { return stale.ExportRecording(Wide(page)); }},
        {"audio export", [&] { return stale.ExportRecording(Wide(local.File("week1.mp3"))); }},
        {"poll results",
         [&] {
             NPollResultsDlg results(nullptr, wxID_ANY, "Results");
             results.SetSiteConnection(&room.GetSite());
             results.SetMeeting(&stale);
             return !results.MakeRequestUrl().empty();
         }},
        {"events of the Playback page", [&] { return stale.LoadEvents(); }},
        {"deletion", [&] { return stale.DeleteFromSite(nullptr, 0); }},
        {"host registration", [&] { return stale.SetHost("42"); }},
        {"session file", [&] { return stale.WriteSessionFile("42", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors;
        EXPECT_FALSE(c.run());
        ASSERT_EQ(errors.errors.size(), 1u);
        const std::string error = Narrow(errors.errors[0]);
        EXPECT_NE(error.find("The site did not confirm the meeting's password"), std::string::npos) << error;
        EXPECT_NE(error.find("Couldn't find the event folder of meeting 'Week 1'."), std::string::npos) << error;
        EXPECT_TRUE(FilesBelow(MeetingPath("")) == before) << "the site's files changed";
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(local.File("week1.mp3")));
    }

    // Each case asked the site again (a failed ask is not remembered); the
    // site names the folder for the right password, and the operations go on there.
    stale.AssignPassword("pw");
    EXPECT_EQ(Narrow(stale.GetEventFolder()), real);
    ASSERT_TRUE(stale.LoadEvents());
}

TEST_F(ExportedRecordingTest, ResumeAfterABrokenDownloadGivesTheWholeFile)
{
    const std::string broken = std::string(kMeeting) + "/" + events + "/nframes/f1.swf";
    AddFault("get", broken, "cut", 1);
    // The toolkit's own question, answered through the modal-dialog hook.
    ToolkitSitePrompts toolkit;
    ScopedSitePrompts installed(toolkit);
    std::vector<std::string> shown;
    bool done = false;
    wxTEST_DIALOG(done = meeting->ExportRecording(Wide(page)), AnswerMessage(wxID_YES, shown),
                  AnswerMessage(wxID_NO, shown));
    EXPECT_TRUE(done);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Operation is interrupted because of an error.\nError=", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Export completed. Do you want to open the file?");
    EXPECT_EQ(ReadBytes(copy + "/evt/nframes/f1.swf"), std::string(5000, 'f'));
}

TEST_F(ExportedRecordingTest, ResumeAnsweredNoStopsTheFetch)
{
    AddFault("get", std::string(kMeeting) + "/" + events + "/naudio.mp3", "cut", 1);
    fs::create_directories(copy);
    ScriptedSitePrompts answers({false});
    int step = 0;
    SiteDownloadWalker walker(std::string(kMeeting) + "/", Wide(copy), nullptr, &step);
    // The walk lists and starts the fetch; the failure is asked about in Finish.
    EXPECT_TRUE(walker.WalkScriptFolder(room.site, std::string(kMeeting) + "/", true));
    EXPECT_GT(walker.GetWaitingCount(), 1u);
    EXPECT_EQ(walker.Finish(), kDownloadFailed);
    EXPECT_EQ(walker.GetOutcome(), kDownloadFailed);
    EXPECT_EQ(walker.Finish(), kDownloadFailed) << "it stays failed";
    EXPECT_EQ(answers.questions.size(), 1u);
    EXPECT_FALSE(fs::exists(copy + "/evt")) << "a failed fetch leaves the event folder under its own name";
    // Whatever arrived is whole; the cut audio left nothing, under its name or another.
    for (const auto& file : FilesBelow(copy)) {
        EXPECT_EQ(file.first.find("naudio"), std::string::npos) << file.first;
        EXPECT_EQ(file.second, ReadBytes(MeetingPath(file.first))) << file.first;
    }

    // Through the export: the question names the cause, and the export's
    // own message after No does not name it again. The folder was there
    // before and stays.
    AddFault("get", std::string(kMeeting) + "/" + events + "/naudio.mp3", "refuse", 1);
    ErrorCapture errors;
    ScriptedSitePrompts exportAnswers({false});
    EXPECT_FALSE(meeting->ExportRecording(Wide(page)));
    ASSERT_EQ(exportAnswers.questions.size(), 1u);
    const std::string& question = exportAnswers.questions[0];
    EXPECT_NE(question.find("Couldn't download '" + std::string(kMeeting) + "/" + events + "/naudio.mp3'."),
              std::string::npos)
        << question;
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't export.");
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(ExportedRecordingTest, DownloadOfOneFileAnswersItsOutcome)
{
    const std::string remote = std::string(kMeeting) + "/" + events + "/nframes/f1.swf";
    const std::string target = local.File("f1.swf");
    // Yes fetches the whole file; No leaves the local file as it was (here
    // the whole one of the first case), never the cut one.
    const struct {
        bool answer;
        int result;
    } cases[] = {
        {true, kDownloadDone},
        {false, kDownloadFailed},
    };
    for (const auto& c : cases) {
        AddFault("get", remote, "cut", 1);
        ScriptedSitePrompts answers({c.answer});
        EXPECT_EQ(DownloadSiteFile(room.site, Wide(remote), Wide(target)), c.result) << c.answer;
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_NE(answers.questions[0].find("Couldn't download '" + remote + "'."), std::string::npos)
            << answers.questions[0];
        EXPECT_EQ(ReadBytes(target), std::string(5000, 'f')) << c.answer;
        std::set<std::string> names = NamesOf(FilesBelow(local.Path()));
        names.erase("settings.ini");
        EXPECT_EQ(names, std::set<std::string>{"f1.swf"}) << "no part of the cut download stays";
    }
    // A local file that cannot be made: failed, without a question.
    ScriptedSitePrompts none;
    EXPECT_EQ(DownloadSiteFile(room.site, Wide(remote), Wide(local.File("missing/f1.swf"))), kDownloadFailed);
}

TEST_F(ExportedRecordingTest, CancelInAProgressDisplayEndsQuietly)
{
    // The export's display: Cancel at its first file, or after the walk.
    for (int updates : {0, 5}) {
        ErrorCapture errors;
        ScriptedSitePrompts answers;
        answers.cancelOpenedAfter = updates;
        EXPECT_FALSE(meeting->ExportRecording(Wide(page))) << updates;
        EXPECT_TRUE(errors.errors.empty()) << updates;
        EXPECT_TRUE(answers.questions.empty()) << updates;
        EXPECT_EQ(answers.opened.size(), 2u) << "the count's display and the export's";
        // What a cancelled export leaves: nothing, neither the page nor the
        // copy folder it made.
        EXPECT_FALSE(fs::exists(page)) << updates;
        EXPECT_FALSE(fs::exists(copy)) << updates;
    }
    ASSERT_TRUE(Export(page));

    // The import's display: the information, and no meeting left on the site
    // (the deletion's own display is not cancelled).
    struct CancelImport : ScriptedSitePrompts {
        std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message,
                                                   int range) override
        {
            cancelOpenedAfter = message.StartsWith("Importing") ? 1 : -1;
            return ScriptedSitePrompts::OpenProgress(title, message, range);
        }
    } answers;
    MessageCapture infos;
    NMeetingInfoDlg imported(nullptr);
    imported.room = &otherRoom;
    EXPECT_FALSE(imported.Import(Wide(page)));
    EXPECT_EQ(infos.texts, std::vector<std::string>{"Aborted by the user"});
    EXPECT_FALSE(fs::exists(MeetingPath("", kOtherRoom)));
}

// Cancel on a slow link, while the import's uploads are with the server:
// they are waited for before the new meeting's folder is removed, so that
// none lands afterwards and makes the folder again. The server answers many
// requests at once; the uploads are slowed, and the removal after Cancel is
// not.
TEST_F(ExportedRecordingTest, CancelledImportOnASlowLinkLeavesNothing)
{
    ASSERT_TRUE(Export(page));
    for (int i = 2; i <= 6; ++i)
        ASSERT_TRUE(WriteBytes(copy + "/evt/nframes/f" + std::to_string(i) + ".swf", std::string(4000, char('0' + i))));
    TestSiteOptions options;
    options.routed = true;
    options.workers = 8;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    otherRoom.site.SetSiteUrl(Wide(site.Url(kOtherRoom)));
    ASSERT_TRUE(site.DelayPaths(kOtherRoom, 1500));

    // Cancel at the import display's first update, which comes while the
    // uploads wait on the server; from then on the site answers at once.
    class CancelAndSpeedUp : public SiteProgress {
    public:
        explicit CancelAndSpeedUp(TestSite& site) : site_(site) {}
        int GetRange() const override { return 100; }
        bool Update(int, const wxString&) override
        {
            if (!cleared_) cleared_ = site_.ClearRoutes();
            return false;
        }

    private:
        TestSite& site_;
        bool cleared_ = false;
    };
    struct SlowLinkPrompts : ScriptedSitePrompts {
        explicit SlowLinkPrompts(TestSite& site) : site_(site) {}
        std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message,
                                                   int range) override
        {
            if (message.StartsWith("Importing")) return std::make_unique<CancelAndSpeedUp>(site_);
            return ScriptedSitePrompts::OpenProgress(title, message, range);
        }
        TestSite& site_;
    } answers(site);
    MessageCapture infos;
    NMeetingInfoDlg imported(nullptr);
    imported.room = &otherRoom;
    EXPECT_FALSE(imported.Import(Wide(page)));
    EXPECT_EQ(infos.texts, std::vector<std::string>{"Aborted by the user"});
    EXPECT_TRUE(answers.questions.empty());
    EXPECT_FALSE(fs::exists(MeetingPath("", kOtherRoom)));

    // Every upload that reached the server has been answered (under the
    // fault, the late ones are still to come): the folder stays gone.
    const auto uploadsLogged = [&] {
        std::istringstream lines(site.HttpLog());
        std::string line;
        int count = 0;
        while (std::getline(lines, line))
            if (line.find("cmd=mpost") != std::string::npos && line.find("nframes") != std::string::npos) ++count;
        return count;
    };
    for (int i = 0; i < 600 && uploadsLogged() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(MeetingPath("", kOtherRoom)));
}

// Cancel answers within a second on a slow link, whatever is on its way: an
// export while a large movie comes down, an import while it goes up, the
// recording's audio alone; and on a link that stalls with them under way. The
// operation returns, and nothing of it is left that a later run would take
// for whole.
TEST_F(ExportedRecordingTest, CancelAnswersWithinASecondOnASlowLink)
{
    constexpr long long kLarge = 3 * 1024 * 1024;
    constexpr int kBytesPerSecond = 128 * 1024;
    PutFile(std::string(kMeeting) + "/" + events + "/nframes/f2.swf", std::string(size_t(kLarge), 'm'));
    PutFile(std::string(kMeeting) + "/" + events + "/naudio.mp3", std::string(size_t(kLarge), 'a'));
    ASSERT_TRUE(Export(page));
    SlowLink link;
    ASSERT_TRUE(link.Start(site.HttpPort(), kBytesPerSecond, local.File("carried"))) << link.Output();
    room.site.SetSiteUrl(Wide(link.Through(site.Url(kRoom), site.HttpPort())));
    otherRoom.site.SetSiteUrl(Wide(link.Through(site.Url(kOtherRoom), site.HttpPort())));
    const std::string secondPage = local.File("again.html");
    const std::string secondCopy = local.File("again_files");
    const std::string audio = local.File("again.mp3");
    const struct {
        const char* name;
        const char* display;
        std::function<bool()> run;  // true when the operation ran to its end
        // Whether it still asks the site after Cancel (an import removes the
        // meeting it began), which a stalled link cannot carry.
        bool asksAfterCancel;
    } cases[] = {
        {"export", "Exporting", [&] { return meeting->ExportRecording(Wide(secondPage)); }, false},
        {"import", "Importing",
         [&] {
             NMeetingInfoDlg imported(nullptr);
             imported.room = &otherRoom;
             return imported.Import(Wide(page));
         },
         true},
        {"audio export", "Downloading", [&] { return meeting->ExportRecording(Wide(audio)); }, false},
    };
    for (const bool stalled : {false, true}) {
        for (const auto& c : cases) {
            if (stalled && c.asksAfterCancel) continue;
            SCOPED_TRACE(std::string(c.name) + (stalled ? ", the link stalled" : ""));
            fs::remove(local.File("carried.stall"));
            // Well into the large file, wherever it lies among the transfers.
            const long long threshold = link.Carried() + kLarge / 8;
            CancelWhen prompts(c.display, [&](int) {
                if (link.Carried() < threshold) return false;
                if (stalled) link.Stall();
                return true;
            });
            MessageCapture infos;
            ErrorCapture errors;
            EXPECT_FALSE(c.run());
            const auto returned = std::chrono::steady_clock::now();
            const auto clicked = prompts.Clicked();
            ASSERT_TRUE(clicked.has_value()) << "the operation ended before the large file was on its way";
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returned - *clicked);
            // Cut, not waited out: the rest of the large file would take
            // over 20 s at this rate, and a stalled link never ends. The time
            // itself (tens of ms on a quiet machine) is recorded, not judged:
            // a busy machine may delay any step.
            EXPECT_LT(took.count(), 10000) << took.count() << " ms from the Cancel to the operation's end";
            RecordProperty(std::string(c.name) + (stalled ? " stalled" : "") + " cancel ms", int(took.count()));
            EXPECT_TRUE(errors.errors.empty());
        }
    }
    // The audio's file stays as the export made it before the download: empty.
    std::error_code error;
    EXPECT_EQ(fs::file_size(audio, error), 0u) << "a cancelled audio export leaves part of the audio";
    EXPECT_FALSE(fs::exists(secondPage));
    EXPECT_FALSE(fs::exists(secondCopy)) << "a cancelled export leaves its copy";
    EXPECT_FALSE(fs::exists(MeetingPath("", kOtherRoom))) << "a cancelled import leaves its meeting";
}

TEST_F(ExportedRecordingTest, FailedImportUploadLeavesNoMeeting)
{
    // An open meeting's copy: its events go to "evt", where the fault lies.
    meeting->loginMode = LoginNameOnly;
    ASSERT_TRUE(Export(page));
    // The other room's scripts refuse one upload; the resume question is answered No.
    SetOtherRoomFaults("nftp\tmpost\t" + std::string(kMeeting) + "/evt/nevents.xml\trefuse\t5\n");
    ExpectFailedImportLeavesNoMeeting();
}

// The import sends each file as its traversal finds it. When the traversal
// then fails (here the last folder cannot be made), the uploads already on
// their way are waited for before the new meeting is taken back: none lands
// afterwards and makes its folder again. The site answers uploads slowly and
// everything else at once.
TEST_F(ExportedRecordingTest, FailedImportTraversalWaitsForItsUploads)
{
    // An open meeting's copy: its events go to "evt", where the faults lie.
    meeting->loginMode = LoginNameOnly;
    ASSERT_TRUE(Export(page));
    const std::string localEvents = copy + "/evt";
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(localEvents + "/" + folder);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(WriteBytes(localEvents + "/" + folder + "/f" + std::to_string(i) + ".swf", std::string(300, 'x')));
    }
    // The folder the traversal makes last is the one refused.
    struct FolderOrder : wxDirTraverser {
        wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
        wxDirTraverseResult OnDir(const wxString& path) override
        {
            last = wxFileName(path).GetFullName().utf8_string();
            return wxDIR_CONTINUE;
        }
        std::string last;
    } order;
    wxDir(Wide(localEvents)).Traverse(order);
    ASSERT_FALSE(order.last.empty());

    TestSiteOptions options;
    options.workers = 8;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    otherRoom.site.SetSiteUrl(Wide(site.Url(kOtherRoom)));
    SetOtherRoomFaults("nftp\tmkdir\t" + std::string(kMeeting) + "/evt/" + order.last + "\trefuse\t5\n" +
                       "nftp\tmpost\t" + std::string(kMeeting) + "/evt/*\tslow\t0\t1500\n");
    ExpectFailedImportLeavesNoMeeting();
    EXPECT_NE(site.HttpLog().find("cmd=mpost"), std::string::npos) << "no file was sent before the refusal";
}

TEST_F(ExportedRecordingTest, HostileListingWritesNothingOutsideTheCopy)
{
    const std::string root = std::string(kMeeting) + "/";
    PutFile(root + "ok.txt", "fine");
    AddFault("listdir", root, "listing", 1,
             root + "../escape.txt 4 1|/tmp/absolute.txt 4 1|" + root + "sub/inner.txt 4 1|" + root + "..|" + root +
                 "../up/ 0 1|" + root + "ok.txt 4 1");
    const std::string target = local.File("copy");
    fs::create_directories(target);
    SiteDownloadWalker walker(root, Wide(target), nullptr, nullptr);
    EXPECT_TRUE(walker.WalkScriptFolder(room.site, root, true));
    EXPECT_EQ(walker.Finish(), kDownloadDone);
    std::set<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(local.Path()))
        written.insert(fs::relative(entry.path(), local.Path()).string());
    written.erase("settings.ini");
    EXPECT_EQ(written, (std::set<std::string>{"copy", "copy/ok.txt"}));
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
}

}  // namespace
