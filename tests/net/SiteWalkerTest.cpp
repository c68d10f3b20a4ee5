// Folder trees uploaded to a real site by the file service and by FTP, walked,
// counted and deleted again; the server's disk checked after each step.
#include "SiteTestSupport.h"

#include "net/SiteDeleter.h"
#include "net/SiteWalker.h"
#include "net/UploadTraverser.h"
#include "site/SiteReplies.h"

#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <wx/base64.h>
#include <wx/dir.h>

namespace fs = std::filesystem;
using namespace sitetest;
using testsupport::FileExists;
using testsupport::KeyedFile;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Every file and folder below root, relative, folders with a trailing "/".
std::set<std::string> Tree(const std::string& root)
{
    // Gathering into a set makes comparisons independent of the order in which the disk hands out
    // names. The iterator throws if root does not exist, so a caller that is unsure has to test
    // for the folder first, as filesIn does further down.
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        // is_directory() follows links, so without the second test a link to a folder would look
        // like a real one. The iterator does not descend into linked folders, so such a link gives
        // one entry without a slash.
        out.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    return out;
}

// Records what a walk hands on as plain strings: "path size" for a file, the path alone for a
// folder. Both kinds of walk write to the same set, so one expectation can serve for script and
// FTP alike. A set hides repeats: a test that cares whether something was handed on twice needs a
// counter of its own.
class CountingWalker : public SiteWalker {
public:
    int OnScriptFile(SiteConnection&, const wxString& path, unsigned, unsigned size) override
    {
        seen.insert(path.ToStdString() + " " + std::to_string(size));
        return 1;
    }
    int OnScriptFolder(SiteConnection&, const wxString& path) override
    {
        seen.insert(path.ToStdString());
        // The folder is recorded before the decision, so the one that stops the walk is in seen
        // too. Returning 0 ends the walk there and 1 lets it go on; an empty stopAt matches no
        // listed folder.
        return path == stopAt ? 0 : 1;
    }
    int OnFtpFile(SiteConnection&, const wxString& path, uint32_t size) override
    {
        seen.insert(path.ToStdString() + " " + std::to_string(size));
        return 1;
    }
    int OnFtpFolder(SiteConnection&, const wxString& path) override
    {
        seen.insert(path.ToStdString());
        return 1;
    }
    std::set<std::string> seen;
    wxString stopAt;
};

// Each test gets a fresh local tree of nine files whose names probe the upload rules: a leading
// underscore on a file and on a folder, several script extensions, a blank in a name and two
// levels of subfolders. Tests that only walk or delete build their own trees on the server
// instead.
class SiteWalkerTest : public SiteFixture {
protected:
    void SetUp() override
    {
        StartSite(true);
        const std::string l = local.Path();
        fs::create_directories(l + "/sub/deep");
        fs::create_directories(l + "/_notes");
        WriteBytes(l + "/a.txt", "aaa");
        WriteBytes(l + "/_b.php", "<?php");
        WriteBytes(l + "/c.php", "<?php");
        WriteBytes(l + "/d.php4", "<?php");
        WriteBytes(l + "/my file.html", "<p>");
        WriteBytes(l + "/sub/e.html", "e");
        WriteBytes(l + "/sub/deep/f.txt", "ffff");
        WriteBytes(l + "/sub/ninclude.php", "<?php");
        WriteBytes(l + "/_notes/g.txt", "g");
    }

    // Runs the traversal; returns the traversal's file count.
    int Upload(UploadTraverser& traverser)
    {
        wxDir dir(local.Path());
        // Traverse returns how many files it offered without being stopped, whether or not the
        // traverser sent them. The cast turns its error value, (size_t)-1, into -1, so an
        // expectation on a real count fails then.
        return static_cast<int>(dir.Traverse(traverser, "*", wxDIR_FILES | wxDIR_DIRS));
    }

    TempDir local;
};

TEST_F(SiteWalkerTest, UploadByScriptAndByFtpIntoTheSameRoot)
{
    UploadTraverser counter;
    EXPECT_EQ(8, Upload(counter));

    // Through the file service the scripts are skipped; they could not be stored anyway.
    UploadTraverser byScript(&connection, local.Path(), "up", "php5", "index.html", false, "", nullptr, 0,
                             true);
    Upload(byScript);
    EXPECT_FALSE(byScript.IsFailed());
    EXPECT_FALSE(byScript.IsCancelled());
    // Every folder the file service made carries its default page.
    EXPECT_EQ((std::set<std::string>{"a.txt", "index.html", "my file.html", "sub/", "sub/index.html",
                                     "sub/e.html", "sub/deep/", "sub/deep/index.html", "sub/deep/f.txt"}),
              Tree(site.Path("room/up")));

    ASSERT_TRUE(LoginFtp());
    // FTP paths start one level above the room, so the target is "room/ftp", while the script
    // upload named its target "up" relative to the room and ended in room/up.
    UploadTraverser byFtp(&connection, local.Path(), "room/ftp", "php5", "", true, "", nullptr, 0, false);
    Upload(byFtp);
    EXPECT_FALSE(byFtp.IsFailed());
    // c.php arrives with the extension handed to the traverser, as c.php5, while d.php4 and
    // sub/ninclude.php keep their names. No index.html appears, because plain FTP folders get no
    // default page.
    EXPECT_EQ((std::set<std::string>{"a.txt", "c.php5", "d.php4", "my file.html", "sub/", "sub/e.html",
                                     "sub/ninclude.php", "sub/deep/", "sub/deep/f.txt"}),
              Tree(site.Path("room/ftp")));
}

TEST_F(SiteWalkerTest, ScriptWalkCountsAndDeletesWithForcedBatches)
{
    fs::create_directories(site.Path("room/tree/a/b"));
    WriteBytes(site.Path("room/tree/x.txt"), "12345");
    WriteBytes(site.Path("room/tree/a/with blank.txt"), "12");
    // A large folder of empty files: f699, the last one made, must turn up in the walk as "f699
    // 0", so neither the length of the listing nor a size of zero may lose an entry.
    for (int i = 0; i < 700; ++i) WriteBytes(site.Path("room/tree/a/b/f" + std::to_string(i)), "");

    CountingWalker walker;
    ASSERT_TRUE(walker.WalkScriptFolder(connection, "./", true));
    EXPECT_EQ(1u, walker.seen.count("./tree/x.txt 5"));
    EXPECT_EQ(1u, walker.seen.count("./tree/a/with blank.txt 2"));
    EXPECT_EQ(1u, walker.seen.count("./tree/a/b/"));
    EXPECT_EQ(1u, walker.seen.count("./tree/a/b/f699 0"));

    // A stop at a folder leaves it as the resume name; a new walk resumes there.
    CountingWalker stopping;
    // The stop is sticky. The first walk ends at ./tree/a/ and keeps that name, and a second walk
    // fails as well until ClearStop() is called. stopAt has to be emptied too, or the callback
    // would stop the walk at the same folder again. Emptying seen makes the last check prove that
    // the resumed walk hands on the folder where it had stopped.
    stopping.stopAt = "./tree/a/";
    EXPECT_FALSE(stopping.WalkScriptFolder(connection, "./tree", true));
    EXPECT_EQ("./tree/a/", stopping.GetResumeName());
    EXPECT_FALSE(stopping.WalkScriptFolder(connection, "./tree", true));
    stopping.ClearStop();
    stopping.stopAt.clear();
    stopping.seen.clear();
    EXPECT_TRUE(stopping.WalkScriptFolder(connection, "./tree", true));
    EXPECT_EQ(1u, stopping.seen.count("./tree/a/"));

    SiteDeleter deleter(nullptr, nullptr);
    ASSERT_TRUE(deleter.WalkScriptFolder(connection, "./", true));
    EXPECT_FALSE(fs::exists(site.Path("room/tree/a")));
    // The walk's own start folder stays, with the files directly in it.
    EXPECT_TRUE(fs::exists(site.Path("room")));
    EXPECT_TRUE(FileExists(KeyedFile(site.Path("room"), "nh4711.php")));
}

TEST_F(SiteWalkerTest, FtpWalkCountsAndDeletesWithoutLeavingThroughLinks)
{
    ASSERT_TRUE(LoginFtp());
    fs::create_directories(site.Path("room/tree/a"));
    fs::create_directories(site.Path("sibling"));
    WriteBytes(site.Path("room/tree/my file.txt"), "20 bytes of content!");
    WriteBytes(site.Path("room/tree/a/b.txt"), "b");
    WriteBytes(site.Path("sibling/keep.txt"), "keep");
    // The target is relative to the link's own folder: from room/tree, "../.." leads to the site's
    // root, so cur points at the sibling folder outside the room. A deleter that treated the
    // link's contents as its own would remove keep.txt.
    fs::create_symlink("../../sibling", site.Path("room/tree/cur"));

    CountingWalker walker;
    ASSERT_TRUE(walker.WalkFtpFolder(connection, "room/tree", true));
    EXPECT_EQ(1u, walker.seen.count("room/tree/my file.txt 20")) << ::testing::PrintToString(walker.seen);
    EXPECT_EQ(1u, walker.seen.count("room/tree/a/b.txt 1"));
    EXPECT_EQ(1u, walker.seen.count("room/tree/cur/")) << "links are walked as folders";

    SiteDeleter deleter(nullptr, nullptr);
    ASSERT_TRUE(deleter.WalkFtpFolder(connection, "room/tree", true));
    // Unlike the script walk above, the FTP deletion also removes the folder it was started on.
    // That needs the link cur to be gone as well, while the file behind it must survive.
    EXPECT_FALSE(fs::exists(site.Path("room/tree")));
    EXPECT_TRUE(FileExists(site.Path("sibling/keep.txt")));
}

// A progress display that runs an action at each update, standing in for what
// happens on the server between two steps of a walk (another client at work).
class HookedProgress : public testsupport::RecordingProgress {
public:
    // The hook takes its place in the walk through the progress display: a walk reports a step
    // before carrying it out, so a change made in the hook lands between the listing and the
    // command that relies on it. The default of -1 leaves out the cancelling that 0 brings about
    // in the last deletion case below.
    explicit HookedProgress(std::function<void(int)> onUpdate, int cancelAfter = -1)
        : RecordingProgress(100, cancelAfter), onUpdate_(std::move(onUpdate))
    {
    }
    bool Update(int value, const wxString& message) override
    {
        // The hook runs before the base class handles the update, so the server has already
        // changed when the walk gets its answer and goes on.
        if (onUpdate_) onUpdate_(int(values.size()));
        return RecordingProgress::Update(value, message);
    }

private:
    std::function<void(int)> onUpdate_;
};

// Every way an upload ends early reports failure or cancellation (never
// success), with the message the user must see, and the site holds what the
// message says.
TEST_F(SiteWalkerTest, UploadFailuresEndWithTheirMessageAndLeaveTheSiteAsSaid)
{
    TempDir flat;
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) WriteBytes(flat.File(name), name);
    // Returns the count as size_t, unlike the fixture's Upload, and takes the root as an argument
    // because most cases here send a small tree of their own.
    const auto upload = [&](UploadTraverser& traverser, const std::string& root) {
        wxDir dir(root);
        return dir.Traverse(traverser, "*", wxDIR_FILES | wxDIR_DIRS);
    };
    // What was sent into the folder, beside the default page the file service gives it.
    const auto filesIn = [&](const std::string& folder) {
        // Tree would throw on a folder that was never created, which is a valid outcome for an
        // upload that ended early. The explicit size_t keeps both returns of the lambda at one
        // type, as its deduced return type requires.
        if (!fs::exists(site.Path(folder))) return size_t(0);
        std::set<std::string> names = Tree(site.Path(folder));
        names.erase("index.html");
        return names.size();
    };

    {
        SCOPED_TRACE("Cancel in the progress display");
        testsupport::ScriptedSitePrompts prompts;
        // The user presses Cancel once the first file has arrived.
        class CancelAfterFirst : public testsupport::RecordingProgress {
        public:
            explicit CancelAfterFirst(std::function<bool()> arrived) : arrived_(std::move(arrived)) {}
            bool Update(int value, const wxString& message) override
            {
                RecordingProgress::Update(value, message);
                // The answer depends on the server's disk, not on a number of calls: it stays true
                // until a file has been stored in room/cancelled and is false from then on. The
                // traverser must therefore stop before the second file, which leaves exactly one.
                return !arrived_();
            }

        private:
            std::function<bool()> arrived_;
        } display([&] { return filesIn("room/cancelled") > 0; });
        UploadTraverser traverser(&connection, flat.Path(), "cancelled", "", "", false, "", &display, 0, false);
        upload(traverser, flat.Path());
        EXPECT_TRUE(traverser.IsCancelled());
        EXPECT_FALSE(traverser.IsFailed());
        EXPECT_EQ(1u, filesIn("room/cancelled"));  // the one sent before Cancel
    }
    {
        SCOPED_TRACE("Cancel inside the transfer");
        testsupport::ScriptedSitePrompts prompts;
        // Steps of the traverser answer; the transfer's own progress (a fixed
        // step of the same display) reports Cancel from its first call on.
        class CancelInTransfer : public testsupport::RecordingProgress {
        public:
            bool Update(int value, const wxString& message) override
            {
                RecordingProgress::Update(value, message);
                // The first call makes calls_ 1 and returns true, so the traverser starts the
                // file. The second makes it 2 and returns false, which reaches the transfer while
                // it is running. Nothing may be stored, and no resume question may come, since a
                // Cancel is not an error.
                return ++calls_ == 1;
            }
            int calls_ = 0;
        } display;
        UploadTraverser traverser(&connection, flat.Path(), "aborted", "", "", false, "", &display, 0, false);
        upload(traverser, flat.Path());
        EXPECT_TRUE(traverser.IsCancelled()) << "a stop without a flag would pass for success";
        EXPECT_FALSE(traverser.IsFailed());
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_EQ(0u, filesIn("room/aborted"));
    }
    {
        SCOPED_TRACE("an unreadable file");
        TempDir tree;
        WriteBytes(tree.File("ok.txt"), "ok");
        // A link to a target that does not exist is still listed by the folder traversal, but
        // opening it fails. This gives an unreadable file without relying on permissions, which
        // would not hold back a test run as root.
        fs::create_symlink(tree.File("nowhere"), tree.File("dangling.txt"));
        UploadTraverser traverser(&connection, tree.Path(), "unreadable", "", "", false, "", nullptr, 0, false);
        upload(traverser, tree.Path());
        EXPECT_TRUE(traverser.IsFailed());
        EXPECT_NE(std::string::npos, LogText().find("Couldn't read file '" + tree.File("dangling.txt") + "'."))
            << LogText();
        EXPECT_FALSE(FileExists(site.Path("room/unreadable/dangling.txt")));
    }
    {
        SCOPED_TRACE("a folder that cannot be created");
        TempDir tree;
        fs::create_directories(tree.Path() + "/sub");
        WriteBytes(tree.File("sub/x.txt"), "x");
        // A plain file occupies the name of the target folder, so blocked/sub cannot be made below
        // it. Besides the failure, the test checks that the upload did not replace or change that
        // file.
        WriteBytes(site.Path("room/blocked"), "a file where the folder must go");
        UploadTraverser traverser(&connection, tree.Path(), "blocked", "", "", false, "", nullptr, 0, false);
        upload(traverser, tree.Path());
        EXPECT_TRUE(traverser.IsFailed());
        EXPECT_NE(std::string::npos, LogText().find("Couldn't create directory 'blocked/sub'.")) << LogText();
        EXPECT_EQ("a file where the folder must go", ReadBytes(site.Path("room/blocked")));
    }
    {
        SCOPED_TRACE("No to the resume question");
        // The site answers nothing: every upload fails in the transfer.
        SiteConnection dead;
        dead.SetSiteUrl(wxString::Format("http://127.0.0.1:%d/room", testsupport::FreeLoopbackPort()));
        dead.SetScriptLogin(kHostId, kHostCode);
        // The answers are used in order: Yes to the first question, which makes the transfer try
        // again and fail again, then No to the second. The port was free when it was chosen, so no
        // server is expected to answer on it.
        testsupport::ScriptedSitePrompts prompts({true, false});
        UploadTraverser traverser(&dead, flat.Path(), "refused", "", "", false, "", nullptr, 0, false);
        // The traversal is stopped at its first file, before that file is counted, hence 0
        // although three files lie in the folder.
        EXPECT_EQ(0u, upload(traverser, flat.Path()));
        EXPECT_TRUE(traverser.IsFailed());
        ASSERT_EQ(2u, prompts.questions.size());  // Yes tried again, No gave up
        EXPECT_EQ("Message", prompts.captions[0]);
        // rfind with a start of 0 can match only at the beginning, so this is a test for a prefix;
        // what follows "Error=" depends on the transfer and is left open.
        EXPECT_EQ(0u, prompts.questions[0].rfind("Operation is interrupted because of an error.\nError=", 0));
        EXPECT_NE(std::string::npos, LogText().find("Couldn't upload '1.txt'")) << LogText();
        EXPECT_EQ(0u, filesIn("room/refused"));
    }
}

// A deletion that fails part-way stops the walk with its log line and
// reports failure; what it had not reached stays on the site.
TEST_F(SiteWalkerTest, DeletionFailuresStopTheWalkWithTheirLogLine)
{
    ASSERT_TRUE(LoginFtp());
    // Safe to call on a tree that is still there: existing folders are accepted and the files are
    // written anew. Cases that need an exact set of files call remove_all first, because earlier
    // cases leave remains behind on purpose.
    const auto makeTree = [&] {
        fs::create_directories(site.Path("room/del/a"));
        WriteBytes(site.Path("room/del/a/f.txt"), "f");
        WriteBytes(site.Path("room/del/g.txt"), "g");
    };
    {
        SCOPED_TRACE("rmdir refused by the script");
        makeTree();
        SiteConnection wrongCode;
        wrongCode.SetSiteUrl(site.Url("room"));
        wrongCode.SetScriptLogin(kHostId, "not the code");
        SiteDeleter deleter(nullptr, nullptr);
        EXPECT_FALSE(deleter.WalkScriptFolder(wrongCode, "./del", true));
        EXPECT_NE(std::string::npos, LogText().find("RmDir './del/a/' error=")) << LogText();
        EXPECT_TRUE(FileExists(site.Path("room/del/a/f.txt")));
    }
    {
        SCOPED_TRACE("FTP DELE of a file another client removed");
        makeTree();
        // The file vanishes after the walk has listed it and before it is deleted, so DELE meets a
        // name that no longer exists. fs::remove on a missing file just returns false, so running
        // the hook at later updates does no harm.
        HookedProgress display([&](int) { fs::remove(site.Path("room/del/a/f.txt")); });
        int counter = 0;
        SiteDeleter deleter(&display, &counter);
        EXPECT_FALSE(deleter.WalkFtpFolder(connection, "room/del", true));
        EXPECT_NE(std::string::npos, LogText().find("FTP RmFile 'room/del/a/f.txt' error=")) << LogText();
        EXPECT_TRUE(fs::exists(site.Path("room/del/a")));
        EXPECT_GT(counter, 0);
    }
    {
        // The files of a folder go in one exchange: the refusal names the
        // file refused, those before it are gone and those after it stay.
        SCOPED_TRACE("FTP DELE refused in the middle of an exchange");
        fs::remove_all(site.Path("room/del"));
        fs::create_directories(site.Path("room/del"));
        for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
            WriteBytes(site.Path(std::string("room/del/") + name), name);
        std::vector<FtpListLine> lines;
        // The server decides the order of a listing, so the test asks for it first and picks the
        // victim by position, not by name. The third of five is refused: listed[0] and listed[1]
        // are deleted before it, listed[3] and listed[4] must remain. The size check guards these
        // indexes.
        ASSERT_TRUE(connection.FtpListLines("room/del", lines));
        std::vector<std::string> listed;
        for (const FtpListLine& line : lines) listed.push_back(line.name);
        ASSERT_EQ(listed.size(), 5u);
        const std::string refused = listed[2];
        HookedProgress display([&](int) { fs::remove(site.Path("room/del/" + refused)); });
        SiteDeleter deleter(&display, nullptr);
        EXPECT_FALSE(deleter.WalkFtpFolder(connection, "room/del", true));
        EXPECT_NE(std::string::npos, LogText().find("FTP RmFile 'room/del/" + refused + "' error=")) << LogText();
        const std::set<std::string> left = {listed[3], listed[4]};
        EXPECT_EQ(Tree(site.Path("room/del")), left);
    }
    {
        SCOPED_TRACE("FTP files of more than one exchange");
        fs::remove_all(site.Path("room/del"));
        fs::create_directories(site.Path("room/del/sub"));
        // Two full exchanges and a remainder of three in each of two folders. With a batch of 10,
        // for example, that would be 23 files, sent as 10, 10 and 3. A slip at a batch boundary
        // would leave a file behind and make the folder's removal fail.
        for (size_t i = 0; i < 2 * SiteDeleter::kFtpBatch + 3; ++i) {
            WriteBytes(site.Path("room/del/" + std::to_string(i) + ".txt"), "x");
            WriteBytes(site.Path("room/del/sub/" + std::to_string(i) + ".txt"), "y");
        }
        SiteDeleter deleter(nullptr, nullptr);
        EXPECT_TRUE(deleter.WalkFtpFolder(connection, "room/del", true));
        EXPECT_FALSE(fs::exists(site.Path("room/del")));
    }
    {
        SCOPED_TRACE("FTP RMD of a folder that filled up again");
        fs::remove_all(site.Path("room/del"));
        makeTree();
        int step = 0;
        // The first update belongs to f.txt in del/a, the second to the removal of del/a itself.
        // Writing late.txt at step 2 makes that folder non-empty again, so RMD is refused. The
        // walk works through the subfolder before the files beside it, so g.txt has not been
        // reached when it stops.
        HookedProgress display([&](int) {
            // Just before the folder's own removal, a new file arrives in it.
            if (++step == 2) WriteBytes(site.Path("room/del/a/late.txt"), "late");
        });
        SiteDeleter deleter(&display, nullptr);
        EXPECT_FALSE(deleter.WalkFtpFolder(connection, "room/del", true));
        EXPECT_NE(std::string::npos, LogText().find("FTP RmDir 'room/del/a/' error=")) << LogText();
        EXPECT_TRUE(FileExists(site.Path("room/del/a/late.txt")));
        EXPECT_TRUE(FileExists(site.Path("room/del/g.txt")));
    }
    {
        SCOPED_TRACE("Cancel");
        fs::remove_all(site.Path("room/del"));
        makeTree();
        // With 0 as the second argument the display reports Cancel from its first update, so the
        // walk has to end before anything is deleted.
        testsupport::RecordingProgress display(100, 0);
        SiteDeleter deleter(&display, nullptr);
        EXPECT_FALSE(deleter.WalkFtpFolder(connection, "room/del", true));
        EXPECT_TRUE(FileExists(site.Path("room/del/a/f.txt")));
    }
}

// Names reach the callbacks exactly as the server listed them: an arrow or a
// run of blanks inside a file's name is part of it.
TEST_F(SiteWalkerTest, WalksHandOnListedNamesByteForByte)
{
    ASSERT_TRUE(LoginFtp());
    fs::create_directories(site.Path("room/names/d"));
    for (const char* name : {"a", "ab->c", "x  y", "c  d.txt", " lead.txt", "d/e"})
        WriteBytes(site.Path(std::string("room/names/") + name), "12");

    // The sets are compared whole, so an extra entry fails the test as much as a missing one. This
    // also shows that neither walk hands its own start folder to a callback. Each size is 2, the
    // length of "12".
    const std::set<std::string> listed = {"ab->c 2", "a 2", "x  y 2", "c  d.txt 2", " lead.txt 2", "d/", "d/e 2"};
    const struct {
        const char* title;
        std::function<bool(SiteWalker&)> walk;
        std::string prefix;
    } cases[] = {
        {"FTP", [&](SiteWalker& w) { return w.WalkFtpFolder(connection, "room/names", true); }, "room/names/"},
        {"script", [&](SiteWalker& w) { return w.WalkScriptFolder(connection, "./names", true); }, "./names/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CountingWalker walker;
        ASSERT_TRUE(c.walk(walker));
        std::set<std::string> expected;
        for (const std::string& entry : listed) expected.insert(c.prefix + entry);
        EXPECT_EQ(walker.seen, expected);
    }

    // The deleter removes what was listed and nothing else: "ab->c" is not "a".
    fs::create_directories(site.Path("room/arrow"));
    WriteBytes(site.Path("room/arrow/ab->c"), "x");
    WriteBytes(site.Path("room/a"), "keep");
    SiteDeleter deleter(nullptr, nullptr);
    ASSERT_TRUE(deleter.WalkFtpFolder(connection, "room/arrow", true));
    EXPECT_FALSE(fs::exists(site.Path("room/arrow")));
    EXPECT_TRUE(FileExists(site.Path("room/a")));
}

// Replies that a real server would not give, through the transfer layer's
// reply seam: each request for a URL ending in a key gets that key's reply.
class CannedReplies : public ReplySource {
public:
    // The pairs are copied into a vector, because the list behind an initializer_list does not
    // outlive the constructor call.
    CannedReplies(std::initializer_list<std::pair<std::string, std::string>> bodies) : bodies_(bodies) {}
    SourcedReply Reply(const std::string& url, const std::vector<std::string>& commands) override
    {
        SourcedReply reply;
        // An FTP login asks for the current directory first, so this is answered before any key is
        // tried.
        if (!commands.empty() && commands[0] == "PWD") {
            reply.header = "257 \"/\" is the current directory\r\n";
            return reply;
        }
        for (const auto& [key, body] : bodies_) {
            // A test for a suffix. The size comparison must come first, or the subtraction would
            // wrap round for a URL shorter than the key. The first matching pair wins; a URL that
            // matches none gets a "file not found" result below, not an empty success.
            if (url.size() >= key.size() && url.compare(url.size() - key.size(), key.size(), key) == 0) {
                reply.body = body;
                return reply;
            }
        }
        reply.code = CURLE_REMOTE_FILE_NOT_FOUND;
        return reply;
    }

private:
    std::vector<std::pair<std::string, std::string>> bodies_;
};

TEST(SiteWalkerReplies, NamesThatCannotBeReadExactlyArePassedOverWithALogLine)
{
    testsupport::ProgramLogFile log;
    // Kept are d, once though listed twice, cur, whose link target is cut off, and "ab->c", where
    // the arrow has no blanks around it and so belongs to the name. Passed over are "odd", which
    // has two arrows and could be split in two ways, a name that is not UTF-8, names with a slash,
    // and one with a control character.
    CannedReplies ftp({{"/top/d/", ""},
                       {"/top/cur/", ""},
                       {"/top/", "drwxr-xr-x 1 o g 0 Jan 01 10:00 d\r\n"
                                 "drwxr-xr-x 1 o g 0 Jan 01 10:00 d\r\n"
                                 "lrwxrwxrwx 1 o g 4 Jan 01 10:00 cur -> ../x\r\n"
                                 "lrwxrwxrwx 1 o g 4 Jan 01 10:00 odd -> a -> b\r\n"
                                 "-rw-r--r-- 1 o g 2 Jan 01 10:00 bad\xff\r\n"
                                 "-rw-r--r-- 1 o g 2 Jan 01 10:00 ../up\r\n"
                                 "-rw-r--r-- 1 o g 2 Jan 01 10:00 ctl\x01name\r\n"
                                 "drwxr-xr-x 1 o g 0 Jan 01 10:00 trail/\r\n"
                                 "-rw-r--r-- 1 o g 7 Jan 01 10:00 ab->c\r\n"},
                      {"ftp://h/", ""}});
    // Listings carry the room's id and code (none here).
    CannedReplies http({{"arg1=.%2Ft&arg2=&arg3=2&id=&code=", "OK\n./t/x  y.txt 5 9\n  ./t/lead 1 2\n./t/../up 1 2\n./u/other 1 2\n"
                                        "./t/sub/ 0 0\n./t/sub/ 0 0\n./t/no numbers\n"},
                       });
    // Declared after the reply sources it is given pointers to, so it is destroyed before them.
    SiteConnection connection;
    connection.GetFtp().SetReplySource(&ftp);
    connection.GetHttp().SetReplySource(&http);
    connection.SetSiteUrl("http://h/room");
    ASSERT_TRUE(connection.FtpLogin("ftp://h/", "u", "p", true));

    class Walker : public CountingWalker {
    public:
        int OnScriptFolder(SiteConnection&, const wxString& path) override
        {
            seen.insert(path.ToStdString());
            // No reply is canned for a request of its own for ./t/sub/: such a request would come
            // back as CURLE_REMOTE_FILE_NOT_FOUND.
            return kPass;
        }
        int OnFtpFolder(SiteConnection& site, const wxString& path) override
        {
            // Counted separately because seen would swallow a second call for d. One call each for
            // d and cur makes 2.
            ++ftpFolderCalls;
            return CountingWalker::OnFtpFolder(site, path);
        }
        int ftpFolderCalls = 0;
    };
    Walker ftpWalker;
    EXPECT_TRUE(ftpWalker.WalkFtpFolder(connection, "top", true));
    EXPECT_EQ(ftpWalker.seen, (std::set<std::string>{"top/d/", "top/cur/", "top/ab->c 7"}));
    EXPECT_EQ(ftpWalker.ftpFolderCalls, 2) << "the folder listed twice is walked once";
    Walker scriptWalker;
    EXPECT_TRUE(scriptWalker.WalkScriptFolder(connection, "./t", true));
    // The numbers are taken from the end of a line, so "./t/x  y.txt 5 9" keeps both blanks in its
    // name and has size 5. A line without numbers is a name as a whole, with size 0. Lines that do
    // not start with "./t/", or that climb out through "..", are logged and not handed on.
    EXPECT_EQ(scriptWalker.seen, (std::set<std::string>{"./t/x  y.txt 5", "./t/sub/", "./t/no numbers 0"}));

    const std::string text = log.Text();
    for (const char* passedOver : {"'odd -> a -> b'", "'../up'", "'ctl\x01name'", "'trail/'", "'  ./t/lead 1 2'", "'./t/../up 1 2'",
                                   "'./u/other 1 2'"})
        EXPECT_NE(text.find(passedOver), std::string::npos) << passedOver << "\n" << text;
}

// Inputs the site fuzz target found, replayed through its reply source. The
// first lists "./a.txt" followed by F4 A6 BA AC, which is no UTF-8: the
// toolkit's decoder made it a value past U+10FFFF, which the walk handed on
// and which reads back as an empty name, the folder itself to a deleter.
TEST(SiteWalkerReplies, FoundInputsHandOnOnlyListedNames)
{
    const char* const inputs[] = {
        "AAEBAQAAAAFPSwoxMgoAAQBPSwoxMsoKLS0KAC10ZXh0QAotLQoAAABPMhBPL2EwCgotLQoACi0tCgAAAE9LCkNPqqoKLS0KAAAAT8oKLS0K"
        "AC10ZQowIDBQLw0KAGZ5bGUgQGV4dAotLQoAAABPSwouLy50ZDAgLzMgMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzM09LCjQKAGZpbGUgdHQK"
        "AABPSwouL2EudHh09Ka6rC0KZXh9Ci04AC10CgAACi1PSwouL2EudHh09Ka6rC0KAAAAT0tLCjExCi0N",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        testsupport::ProgramLogFile log;
        const wxMemoryBuffer bytes = wxBase64Decode(input);
        // A failed decode yields an empty buffer, and the replay would then pass without having
        // tested anything.
        ASSERT_GT(bytes.GetDataLen(), 0u);
        EXPECT_EQ(sitereplies::RunSiteReplies(static_cast<const uint8_t*>(bytes.GetData()), bytes.GetDataLen()), "");
    }
    // The line is passed over with a log line of its own.
    testsupport::ProgramLogFile log;
    // The second bad line holds ED A0 80, the three-byte form of the surrogate U+D800, which UTF-8
    // does not allow. The good line after both must still be handed on, so a bad line costs that
    // line alone and not the rest of the listing.
    CannedReplies http({{"arg1=.%2Ft&arg2=&arg3=2&id=&code=", "OK\n./t/a.txt\xF4\xA6\xBA\xAC-\n./t/sur\xED\xA0\x80 1 2\n./t/b 3 4\n"}});
    SiteConnection connection;
    connection.GetHttp().SetReplySource(&http);
    connection.SetSiteUrl("http://h/room");
    CountingWalker walker;
    EXPECT_TRUE(walker.WalkScriptFolder(connection, "./t", true));
    EXPECT_EQ(walker.seen, (std::set<std::string>{"./t/b 3"}));
    const std::string text = log.Text();
    // The log shows each byte of an undecodable line as the Latin-1 character of that value,
    // written in UTF-8: F4 becomes C3 B4, A6 becomes C2 A6 and ED becomes C3 AD. The original
    // bytes can thus be read back from the log, which stays valid UTF-8 itself.
    for (const char* passedOver : {"'./t/a.txt\xC3\xB4\xC2\xA6\xC2\xBA\xC2\xAC-'", "'./t/sur\xC3\xAD\xC2\xA0\xC2\x80 1 2'"})
        EXPECT_NE(text.find(passedOver), std::string::npos) << passedOver << "\n" << text;
}

}  // namespace
