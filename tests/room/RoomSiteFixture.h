// A room on a test site for the tests of the room's site work (deployment,
// host file, FTP login, media, deletion): the servers started from a
// document root the test chooses, the room's FTP or script-mode fields
// pointing at one room folder, the program folder (files/scripts, dravo.swf)
// as the working folder, and the answers to the room's yes/no questions.
// Header-only.
#pragma once

#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/palette.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace roomtest {

inline std::string Narrow(const wxString& text) { return text.utf8_string(); }
inline wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// Answers the message boxes in order (wxID_YES, wxID_NO, ...) and keeps what
// they asked; a box beyond the answers fails the test and gets No.
class MessageBoxAnswers : public wxModalDialogHook {
public:
    explicit MessageBoxAnswers(std::deque<int> answers) : answers_(std::move(answers)) { Register(); }
    ~MessageBoxAnswers() override { Unregister(); }

    std::vector<std::string> questions;
    std::vector<std::string> captions;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) {
            ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
            return wxID_CANCEL;
        }
        questions.push_back(Narrow(box->GetMessage()));
        captions.push_back(Narrow(box->GetCaption()));
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question \"" << questions.back() << "\"";
            return wxID_NO;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<int> answers_;
};

// Scripted prompts that also keep "title: message" of every progress display
// opened, which outlives the display.
class RecordingPrompts : public testsupport::ScriptedSitePrompts {
public:
    using ScriptedSitePrompts::ScriptedSitePrompts;
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range) override
    {
        openings.push_back(Narrow(title) + ": " + Narrow(message));
        return ScriptedSitePrompts::OpenProgress(title, message, range);
    }
    std::vector<std::string> openings;
};

// A picture file of the size and type given: a two-colour check pattern
// with its palette, which the GIF writer needs.
inline void WritePicture(const std::string& path, int width, int height, wxBitmapType type)
{
    unsigned char red[2] = {0, 255}, green[2] = {40, 128}, blue[2] = {90, 10};
    wxImage image(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const int i = (x / 8 + y / 4) % 2;
            image.SetRGB(x, y, red[i], green[i], blue[i]);
        }
    image.SetPalette(wxPalette(2, red, green, blue));
    ASSERT_TRUE(image.SaveFile(Wide(path), type)) << path;
}

// A program that records the files it was asked to open, as the desktop's
// program for the type (files matching glob).
class FakeDesktopProgram {
public:
    FakeDesktopProgram(const std::string& mimeType, const std::string& glob)
    {
        const std::string bin = dir_.File("bin"), data = dir_.File("data"), config = dir_.File("config");
        for (const std::string& folder : {bin, data, data + "/mime", data + "/applications", config})
            mkdir(folder.c_str(), 0755);
        testsupport::WriteBytes(bin + "/texteditor", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record_ + "\"\n");
        chmod((bin + "/texteditor").c_str(), 0755);
        testsupport::WriteBytes(data + "/mime/globs2", "50:" + mimeType + ":" + glob + "\n");
        testsupport::WriteBytes(data + "/applications/qv-editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=texteditor %f\n");
        testsupport::WriteBytes(config + "/mimeapps.list", "[Default Applications]\n" + mimeType + "=qv-editor.desktop\n");
        env_.Set("PATH", bin + ":" + getenv("PATH"));
        env_.Set("XDG_DATA_HOME", data);
        env_.Set("XDG_CONFIG_HOME", config);
    }
    // The desktop's tables and the program go with this object, and an
    // opener still at work would then hand the file to the system's own
    // programs (a real browser) and report their failure into a later case:
    // the end of what was started is awaited first.
    ~FakeDesktopProgram()
    {
        testsupport::WaitForReport(
            [] {
                return testsupport::RunningChildren("xdg-open").empty() &&
                       testsupport::RunningChildren("texteditor").empty();
            },
            testsupport::RunPendingEvents);
    }
    FakeDesktopProgram(const FakeDesktopProgram&) = delete;
    FakeDesktopProgram& operator=(const FakeDesktopProgram&) = delete;
    // The opened files, one a line, once the program has recorded files of
    // them: the desktop's opener runs it as a process of its own.
    std::string Opened(size_t files = 1) const
    {
        const auto complete = [&](const std::string& text) {
            return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= files;
        };
        return testsupport::WaitForRecord(record_, complete, testsupport::RunPendingEvents);
    }

private:
    testsupport::TempDir dir_;
    std::string record_ = dir_.File("record");
    testsupport::EnvGuard env_;
};

class RoomSiteFixture : public ::testing::Test {
protected:
    static constexpr const char* kRoom = "room1";
    static constexpr const char* kHostId = "4711";
    static constexpr const char* kHostCode = "90210";

    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        oldFolder_ = wxGetCwd();
        // The program folder: files/scripts and dravo.swf, as the build links them.
        ASSERT_TRUE(wxSetWorkingDirectory(Wide(testsupport::RuntimeDir())));
        room = std::make_unique<NRoomDlg>(nullptr);
    }
    void TearDown() override
    {
        room.reset();
        wxSetWorkingDirectory(oldFolder_);
    }

    // Starts the site and sets the process-wide script values as the program does.
    void StartSite(const testsupport::TestSiteOptions& options)
    {
        ASSERT_TRUE(site.Start(options)) << site.Error();
        SiteScriptVersion = Wide(options.version);
        SitePhpExtension = Wide(options.phpExt);
        CombinedScriptMode = true;
    }
    // The default site (under the web server given) with the room folder kRoom
    // and its host file, the room in FTP or script mode.
    void StartRoomSite(bool ftp, testsupport::WebServer server = testsupport::WebServer::Php)
    {
        testsupport::TestSiteOptions options;
        options.server = server;
        StartSite(options);
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        if (ftp)
            UseFtp();
        else
            UseScripts();
    }
    // The room's fields for FTP mode with its folder kRoom directly in the FTP root.
    void UseFtp(const std::string& ftpFolder = std::string("/") + kRoom)
    {
        room->ftpEnabled = true;
        room->FTPServer = wxString::Format("127.0.0.1:%d", site.FtpPort());
        room->FTPLogin = Wide(site.Settings().ftpUser);
        room->FTPPassword = Wide(site.Settings().ftpPassword);
        room->FTPFolder = Wide(ftpFolder);
        room->HostID = kHostId;
        room->HostCode = kHostCode;
        room->PhpExt = Wide(site.Settings().phpExt);
        PointAtRoom();
    }
    // The room's fields for script mode: the site login is the host id and code.
    void UseScripts()
    {
        room->ftpEnabled = false;
        room->FTPLogin = kHostId;
        room->FTPPassword = kHostCode;
        room->PhpExt = Wide(site.Settings().phpExt);
        PointAtRoom();
    }
    // The connection at the room folder, with the room's id and code, as the
    // main window leaves it for the room's work.
    void PointAtRoom()
    {
        room->RoomURL = Wide(site.Url(kRoom));
        room->site.SetSiteUrl(room->RoomURL + "/");
        room->site.SetScriptFolder(wxString());
        room->site.SetScriptLogin(room->GetHostID(), room->GetHostCode());
    }
    std::string RoomPath(const std::string& relative) const { return site.Path(std::string(kRoom) + "/" + relative); }

    testsupport::TestSite site;
    std::unique_ptr<NRoomDlg> room;

private:
    wxString oldFolder_;
};

}  // namespace roomtest
