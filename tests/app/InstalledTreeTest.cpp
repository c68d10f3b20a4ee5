// The program as users get it: the tree that "cmake --install" makes and the
// Debian package. The installed program, started from "/", finds its scripts,
// viewer placeholder, templates, catalogs and deployment configuration in the
// tree and publishes its room on a test site (real scripts under php -S, a
// real FTP server); the package declares what it needs and holds the tree.
#include "net/XmlFile.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <wx/config.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

static auto* gui = AddWxGuiEnvironment();

const char kVersion[] = "2.0.31.0";
const char kRoom[] = "room1";
const char kHostId[] = "4711";
const char kHostCode[] = "90210";
const int kRoomId = 0x51;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of the tree below prefix that the program reads, besides its data folders.
const char* const kTreeFiles[] = {
    "bin/quorvex", "bin/slidovar", "libexec/quorvex/Tessrel", "libexec/quorvex/trovamel",
    "libexec/quorvex/plandrix", "libexec/quorvex/Fennigrab", "share/quorvex/init.xml", "share/quorvex/dravo.swf",
    "share/quorvex/files/scripts/nscript.php", "share/quorvex/files/room/dravo.html",
    "share/quorvex/res/room_template.html", "share/quorvex/img/APP_ICON.png",
    "share/locale/de/LC_MESSAGES/dravo.mo", "share/quorvex/locale/de/dravo.po", "share/doc/quorvex/index.html",
    "share/doc/quorvex/site.html", "share/doc/quorvex/feedback.html", "share/doc/quorvex/troubleshooting.html",
    "share/doc/quorvex/copyright", "share/doc/quorvex/changelog.gz", "share/applications/quorvex.desktop",
    "share/icons/hicolor/48x48/apps/quorvex.png", "bin/quorvex-local-site", "bin/quorvex-prepare-site",
    "share/quorvex/lib.sh", "share/man/man1/quorvex.1.gz", "share/man/man1/slidovar.1.gz",
    "share/man/man1/quorvex-local-site.1.gz", "share/man/man1/quorvex-prepare-site.1.gz",
};
const char* const kManPages[] = {"quorvex.1.gz", "slidovar.1.gz", "quorvex-local-site.1.gz",
                                 "quorvex-prepare-site.1.gz"};

class InstalledTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tree_ = new TempDir;
        std::string output;
        if (RunCommand({"cmake", "--install", BinaryDir(), "--prefix", Prefix()}, &output) != 0)
            setUpError_ = "cmake --install failed: " + output;
    }
    static void TearDownTestSuite()
    {
        delete tree_;
        tree_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(setUpError_, ""); }

    static std::string Prefix() { return tree_->File("usr"); }
    std::string Dir(const std::string& sub) const { return home_.File(sub); }
    std::string Log() const { return ReadBytes(Dir("run") + "/dravo_tmp/dravo.log"); }

    std::vector<std::string> Environment(const std::string& display) const
    {
        return {"HOME=" + Dir("home"), "XDG_RUNTIME_DIR=" + Dir("run"), "XDG_CONFIG_HOME=" + Dir("config"),
                "XDG_DATA_HOME=" + Dir("data"), "XDG_CACHE_HOME=" + Dir("cache"), "DISPLAY=" + display,
                "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LANGUAGE="};
    }

    static std::string setUpError_;
    static TempDir* tree_;
    TempDir home_;
};

std::string InstalledTreeTest::setUpError_;
TempDir* InstalledTreeTest::tree_ = nullptr;

TEST_F(InstalledTreeTest, TreeHoldsEveryPartAndItsCommandsAnswerFromAnyFolder)
{
    for (const char* file : kTreeFiles)
        EXPECT_TRUE(FileExists(Prefix() + "/" + file)) << file;
    // Nothing of the build is needed beside the programs; the system's
    // locale folder holds compiled catalogs only, the man pages are
    // compressed.
    EXPECT_FALSE(fs::exists(Prefix() + "/bin/res"));
    EXPECT_FALSE(fs::exists(Prefix() + "/bin/locale"));
    for (const auto& entry : fs::recursive_directory_iterator(Prefix() + "/share/locale"))
        EXPECT_TRUE(entry.is_directory() || entry.path().extension() == ".mo") << entry.path();
    for (const auto& entry : fs::directory_iterator(Prefix() + "/share/man/man1"))
        EXPECT_EQ(entry.path().extension(), ".gz") << entry.path();
    // The viewer placeholder is shipped once, where the program reads it.
    std::vector<std::string> viewers;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix()))
        if (entry.path().filename() == "dravo.swf")
            viewers.push_back(entry.path().string());
    EXPECT_EQ(viewers, std::vector<std::string>{Prefix() + "/share/quorvex/dravo.swf"});

    std::string output;
    EXPECT_EQ(RunCommand({Prefix() + "/bin/quorvex", "--version"}, &output, "/"), 0);
    EXPECT_EQ(output, std::string("quorvex ") + kVersion + "\n");
    EXPECT_EQ(RunCommand({Prefix() + "/bin/slidovar", "--version"}, &output, "/"), 0);
    EXPECT_EQ(output, std::string("slidovar ") + kVersion + "\n");

    const std::string entry = Prefix() + "/share/applications/quorvex.desktop";
    EXPECT_EQ(RunCommand({"desktop-file-validate", entry}, &output), 0) << output;
    EXPECT_TRUE(Contains(ReadBytes(entry), "Exec=env GDK_BACKEND=x11 quorvex %u\n"));
    EXPECT_TRUE(Contains(ReadBytes(entry), "MimeType=x-scheme-handler/dravo;"));
    for (const char* page : kManPages) {
        EXPECT_EQ(RunCommand({"sh", "-c", "gzip -dc \"$0\" | groff -man -Tutf8 -ww -z",
                              Prefix() + "/share/man/man1/" + page},
                             &output),
                  0);
        EXPECT_EQ(output, "") << page;
    }
    EXPECT_EQ(RunCommand({"gzip", "-t", Prefix() + "/share/doc/quorvex/changelog.gz"}, &output), 0) << output;
}

// The commands of the local try-it site work from the tree alone: the site
// preparation writes a script-mode site of this version, and the local site
// is served while the installed program runs and ends with it.
TEST_F(InstalledTreeTest, LocalSiteCommandsWorkFromTheTree)
{
    const std::string version = kVersion;
    const std::string stub = "nscript" + std::string("20310") + ".php";
    std::string output;
    const std::string prepared = Dir("prepared");
    ASSERT_EQ(RunCommand({"sh", "-c", "printf 'pass word\\n' | \"$0\" \"$1\" host", Prefix() + "/bin/quorvex-prepare-site",
                          prepared},
                         &output, "/"),
              0)
        << output;
    for (const std::string& file : {version + "/nscript.php", version + "/.htaccess", version + "/dravo.swf", stub})
        EXPECT_TRUE(FileExists(prepared + "/" + file)) << file;
    EXPECT_EQ(ReadBytes(KeyedFile(prepared, "nhhost.php")).rfind("<?php $code='pass word'; ?><?php ", 0), 0u);
    EXPECT_EQ(ReadBytes(prepared + "/" + version + "/dravo.swf"), ReadBytes(Prefix() + "/share/quorvex/dravo.swf"));

    for (const char* sub : {"home", "run", "config", "data", "cache"})
        fs::create_directories(Dir(sub));
    fs::permissions(Dir("run"), fs::perms(0700));
    // Help needs no site: none is prepared or served to print it.
    {
        ChildProcess help;
        ASSERT_TRUE(help.Start({Prefix() + "/bin/quorvex-local-site", "--help"}, "/", Environment("")));
        ASSERT_EQ(help.Wait(kReportWait), 0) << help.Output();
        const std::string said = help.Output();
        EXPECT_TRUE(Contains(said, "Usage: quorvex-local-site ")) << said;
        EXPECT_TRUE(Contains(said, "Usage: quorvex ")) << said;
        EXPECT_FALSE(Contains(said, "Local meeting site:")) << said;
        EXPECT_FALSE(fs::exists(Dir("data") + "/Olvessa/dravo/local-site"));
    }
    // The program's arguments pass through: with --version it ends at once,
    // after the site answered.
    ChildProcess local;
    ASSERT_TRUE(local.Start({Prefix() + "/bin/quorvex-local-site", "--version"}, "/", Environment("")));
    ASSERT_EQ(local.Wait(kReportWait), 0) << local.Output();
    const std::string said = local.Output();
    EXPECT_TRUE(Contains(said, std::string("quorvex ") + kVersion + "\n")) << said;
    const std::string intro = "Local meeting site: http://127.0.0.1:";
    const size_t at = said.find(intro);
    ASSERT_NE(at, std::string::npos) << said;
    const int port = std::stoi(said.substr(at + intro.size()));

    const std::string data = Dir("data") + "/Olvessa/dravo";
    for (const std::string& file : {version + "/nscript.php", stub})
        EXPECT_TRUE(FileExists(data + "/local-site/" + file)) << file;
    EXPECT_TRUE(FileExists(KeyedFile(data + "/local-site", "nhhost.php")));
    const std::string settings = data + "/local-site.conf";
    EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(Contains(ReadBytes(settings), "port=" + std::to_string(port) + "\n"));
    const std::string init = ReadBytes(Dir("config") + "/Olvessa/init.xml");
    EXPECT_TRUE(Contains(init, "profileName=\"Local meeting site\"")) << init;
    EXPECT_TRUE(Contains(init, "ftpDirURL=\"http://127.0.0.1:" + std::to_string(port) + "/\"")) << init;
    EXPECT_TRUE(Contains(init, "</dravoInit>")) << init;

    // The server ended with the program.
    EXPECT_TRUE(WaitForReport([&] { return !WaitForPort(port, std::chrono::milliseconds(100)); }));

    // The next run keeps this run's log beside its own.
    const std::string firstLog = ReadBytes(data + "/local-site.log");
    EXPECT_FALSE(firstLog.empty());
    ChildProcess again;
    ASSERT_TRUE(again.Start({Prefix() + "/bin/quorvex-local-site", "--version"}, "/", Environment("")));
    ASSERT_EQ(again.Wait(kReportWait), 0) << again.Output();
    EXPECT_EQ(ReadBytes(data + "/local-site.log.1"), firstLog);
    EXPECT_TRUE(FileExists(data + "/local-site.log"));
}

// Started from "/" with a room on a site whose version folder is missing,
// the installed program deploys the site's scripts and the viewer placeholder
// from its tree, and enters the room, without leaving the folder "/".
TEST_F(InstalledTreeTest, StartedFromRootItPublishesItsRoom)
{
    TestSiteOptions options;
    options.deploy = false;
    TestSite site;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
    ASSERT_TRUE(WriteBytes(site.Path(std::string(kRoom) + "/ngetversion.php"),
                           std::string("<?php header('Content-Type: text/plain'); echo '") + kVersion + "';"));
    for (const char* work : {"nlogs", "nslides", "nmeetings"})
        fs::create_directories(site.Path(std::string(kRoom) + "/" + work));
    for (const char* sub : {"home", "run", "config", "data", "cache"})
        fs::create_directories(Dir(sub));
    fs::permissions(Dir("run"), fs::perms(0700));

    {
        // The room as the program stores it: its document on the site, its
        // settings group and the last room entered.
        EnvGuard env;
        env.Set("XDG_CONFIG_HOME", Dir("config"));
        std::unique_ptr<SettingsStore> store = SettingsStore::Open("dravo", "Olvessa");
        wxConfigBase::Set(store.get());
        NRoomDlg room(nullptr);
        room.RoomID = kRoomId;
        room.roomname = "Installed room";
        room.RoomURL = wxString::FromUTF8(site.Url(kRoom));
        room.ftpEnabled = true;
        room.FTPServer = wxString::Format("127.0.0.1:%d", site.FtpPort());
        room.FTPLogin = wxString::FromUTF8(site.Settings().ftpUser);
        room.FTPPassword = wxString::FromUTF8(site.Settings().ftpPassword);
        room.FTPFolder = wxString("/") + kRoom;
        room.HostID = kHostId;
        room.HostCode = kHostCode;
        room.PhpExt = "php";
        MeetingRoomFile document(wxString(), nullptr, false, &room);
        ASSERT_TRUE(document.Save());
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kRoom) + "/nmeetingroom.xml"),
                               document.GetLastText().utf8_string()));
        ASSERT_TRUE(room.SaveSettings());
        store->Write("/Version", kVersion);
        store->Write("/MeetingRooms/LastRoom", long(kRoomId));
        store->Flush();
        wxConfigBase::Set(nullptr);
    }

    VirtualDisplay screen;
    ASSERT_TRUE(screen.Start("1024x768x24", false)) << screen.Error();
    ChildProcess program;
    ASSERT_TRUE(program.Start({Prefix() + "/bin/quorvex"}, "/", Environment(screen.Name())));
    const std::string version = kVersion;
    const bool deployed = WaitForReport([&] {
        return FileExists(site.Path(site.StubName())) || !program.Running();
    });
    EXPECT_TRUE(deployed && program.Running()) << Log() << program.Output();
    // Its files are found from where it lies: it never moves into its tree.
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program.Pid()) + "/cwd", error), fs::path("/"));
    EXPECT_TRUE(Contains(Log(), "Loaded '" + Prefix() + "/share/quorvex/init.xml'")) << Log();
    for (const char* file : {"nscript.php", "nftp.php", "ninclude.php", "dravo.swf", "locale/en.xml"})
        EXPECT_TRUE(FileExists(site.Path(version + "/" + file))) << file;
    EXPECT_EQ(ReadBytes(site.Path(version + "/dravo.swf")), ReadBytes(Prefix() + "/share/quorvex/dravo.swf"));
    EXPECT_TRUE(WaitForReport([&] { return Contains(Log(), "Entering meeting room"); })) << Log();
    EXPECT_FALSE(Contains(Log(), "Couldn't")) << Log();

    ChildProcess quit;
    ASSERT_TRUE(quit.Start({Prefix() + "/bin/quorvex", "--quit"}, "/", Environment(screen.Name())));
    EXPECT_EQ(quit.Wait(kReportWait), 0) << quit.Output();
    EXPECT_EQ(program.Wait(kReportWait), 0) << Log();
}

// The Debian package: made by cpack from this build, it declares the
// libraries (found by dpkg-shlibdeps) and the programs it runs, holds the
// tree under /usr, installs into an empty system root and leaves nothing
// behind when removed.
TEST_F(InstalledTreeTest, DebianPackageDeclaresItsNeedsInstallsAndRemovesCleanly)
{
    TempDir work;
    std::string output;
    ASSERT_EQ(RunCommand({"cpack", "-G", "DEB", "--config", BinaryDir() + "/CPackConfig.cmake", "-B", work.Path()},
                         &output),
              0)
        << output;
    const std::string package = work.File(std::string("quorvex_") + kVersion + "_amd64.deb");
    ASSERT_TRUE(FileExists(package)) << output;

    std::string fields;
    ASSERT_EQ(RunCommand({"dpkg-deb", "-f", package, "Package", "Version", "Depends", "Recommends", "Suggests"},
                         &fields),
              0);
    EXPECT_TRUE(Contains(fields, "Package: quorvex\n")) << fields;
    EXPECT_TRUE(Contains(fields, std::string("Version: ") + kVersion + "\n")) << fields;
    for (const char* needed : {"libwxgtk3.2-1", "libcurl4", "libasound2", "libmp3lame0", "libdeflate0", "xdg-utils",
                               "x11vnc", "x11-xserver-utils"})
        EXPECT_TRUE(Contains(fields, needed)) << needed << "\n" << fields;
    for (const char* wanted : {"poppler-utils", "wx3.2-i18n"})
        EXPECT_TRUE(Contains(fields, wanted)) << wanted << "\n" << fields;
    // A local meeting site needs PHP and its XML extension.
    EXPECT_TRUE(Contains(fields, "Suggests: php-cli, php-xml\n")) << fields;

    // Debian's own checker finds no error in it.
    std::string report;
    RunCommand({"lintian", "--tag-display-limit", "0", package}, &report);
    EXPECT_FALSE(Contains("\n" + report, "\nE: ")) << report;

    std::string listing;
    ASSERT_EQ(RunCommand({"dpkg-deb", "-c", package}, &listing), 0);
    for (const char* file : kTreeFiles)
        EXPECT_TRUE(Contains(listing, std::string("./usr/") + file + "\n")) << file;

    // Installed into an empty root of its own (the machine's system stays
    // untouched), started from "/", then removed.
    const std::string root = work.File("root");
    fs::create_directories(root + "/var/lib/dpkg/info");
    fs::create_directories(root + "/var/lib/dpkg/updates");
    ASSERT_TRUE(WriteBytes(root + "/var/lib/dpkg/status", ""));
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + root, "--force-not-root", "--force-depends",
                                           "--force-script-chrootless", "--log=/dev/null"};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), dpkg.begin(), dpkg.end());
        return RunCommand(args, &output);
    };
    ASSERT_EQ(run({"-i", package}), 0) << output;
    for (const char* file : kTreeFiles)
        EXPECT_TRUE(FileExists(root + "/usr/" + file)) << file;
    EXPECT_EQ(RunCommand({root + "/usr/bin/quorvex", "--version"}, &output, "/"), 0) << output;
    EXPECT_EQ(output, std::string("quorvex ") + kVersion + "\n");

    ASSERT_EQ(run({"-r", "quorvex"}), 0) << output;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() && entry.path().string().find("/var/lib/dpkg/") == std::string::npos)
            left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(fs::exists(root + "/usr"));
}

}  // namespace
