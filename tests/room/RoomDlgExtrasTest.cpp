// The room dialog's handlers that reach the site and files: the media
// pickers (file dialog answered through the modal-dialog hook) uploading to
// a test site running the real scripts and to pyftpdlib, Verify Login in both
// modes, Copy from My Profile, the viewer backgrounds and the login snippet.
#include "RoomSiteFixture.h"

#include "meeting/MeetingHost.h"
#include "options/NProfileDlg.h"
#include "room/BackgroundFile.h"
#include "room/NBackgroundDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomDlgIds.h"
#include "support/ErrorCapture.h"
#include "support/ShippedFiles.h"
#include "support/TestSupport.h"
#include "util/Files.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <regex>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

namespace fs = std::filesystem;
using namespace testsupport;
using namespace roomtest;
using namespace roomdlg;

namespace {

auto* const gui = AddWxGuiEnvironment();

// Answers the file dialogs with the paths given in turn (empty: Cancel), the
// background and text-entry dialogs with what the test set, and message boxes.
class DialogAnswers : public wxModalDialogHook {
public:
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    std::deque<std::string> files;
    // The background dialog: OK with these values, or Cancel when name is empty.
    wxString backgroundName, backgroundStart, backgroundWait;
    wxString textAnswer;
    int textCode = wxID_OK;
    int messageAnswer = wxID_YES;
    std::vector<std::string> asked;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* open = dynamic_cast<wxFileDialog*>(dialog)) {
            asked.push_back("file");
            if (files.empty() || files.front().empty()) {
                if (!files.empty()) files.pop_front();
                return wxID_CANCEL;
            }
            open->SetPath(Wide(files.front()));
            files.pop_front();
            return wxID_OK;
        }
        if (auto* background = dynamic_cast<NBackgroundDlg*>(dialog)) {
            asked.push_back("background " + Narrow(background->GetTitle()));
            if (backgroundName.empty()) return wxID_CANCEL;
            background->name = backgroundName;
            background->startFile = backgroundStart;
            background->waitFile = backgroundWait;
            return wxID_OK;
        }
        if (auto* text = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            asked.push_back("text " + Narrow(text->GetValue()));
            text->SetValue(textAnswer);
            return textCode;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            asked.push_back("message " + Narrow(box->GetMessage()));
            return messageAnswer;
        }
        ADD_FAILURE() << "unexpected dialog " << Narrow(dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class ProfileHost : public MeetingHost {
public:
    wxString GetUserID() const override { return "u1"; }
    wxString GetProfileFullName() const override { return "Ann"; }
    wxWindow* GetParentWindow() const override { return nullptr; }
    const NProfileDlg* GetProfile() const override { return profile; }
    const NProfileDlg* profile = nullptr;
};

class RoomDlgExtras : public RoomSiteFixture {
protected:
    void SetUp() override
    {
        RoomSiteFixture::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        env.Set("XDG_RUNTIME_DIR", temp.Path());
        SetMeetingHost(&host);
    }
    void TearDown() override
    {
        SetMeetingHost(nullptr);
        SetViewerBackgrounds(nullptr);
        for (BackgroundFile* b : backgrounds) delete b;
        RoomSiteFixture::TearDown();
    }
    // The room on the test site and the dialog filled from it.
    void OpenOnSite(bool ftp, WebServer server = WebServer::Php)
    {
        StartRoomSite(ftp, server);
        ASSERT_TRUE(room->TransferDataToWindow());
    }
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        room->GetEventHandler()->ProcessEvent(click);
    }
    // Clicks the login check: its answer is "OK", or else the refusal.
    void ExpectLoginCheck(bool ok)
    {
        Click(ID_VERIFY_LOGIN);
        const std::string result = Narrow(room->verifyResultLabel->GetLabel());
        if (ok) {
            EXPECT_EQ(result, "OK");
        } else {
            EXPECT_EQ(result.rfind("Couldn't log in.\n", 0), 0u) << result;
        }
    }
    std::string Local(const std::string& name) const { return media.File(name); }
    // The one file of the room folder whose name matches, or "".
    std::string SiteFileLike(const std::string& pattern) const
    {
        std::string found;
        for (const auto& entry : fs::directory_iterator(site.Path(kRoom))) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(pattern))) {
                EXPECT_TRUE(found.empty()) << name;
                found = name;
            }
        }
        return found;
    }

    TempDir media;
    TempDir temp;
    EnvGuard env;
    ProfileHost host;
    std::vector<BackgroundFile*> backgrounds;
};

// The picker table in both modes: the file lands under prefix<n>.<ext> and the
// field becomes its address; the banner's size is read first.
class RoomPickersInMode : public RoomDlgExtras, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomPickersInMode, ChosenFileIsUploadedAndTheFieldTakesItsAddress)
{
    OpenOnSite(GetParam());
    WritePicture(Local("head.gif"), 300, 60, wxBITMAP_TYPE_GIF);
    WritePicture(Local("room.JPG"), 32, 24, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(WriteBytes(Local("tune.mp3"), "ID3 music"));
    WritePicture(Local("logo.gif"), 50, 20, wxBITMAP_TYPE_GIF);
    const struct {
        int button;
        wxTextCtrl* field;
        std::string local;
        const char* pattern;
    } cases[] = {
        {ID_SELECT_BANNER, room->bannerField, Local("head.gif"), "myheader[0-9]+\\.gif"},
        {ID_SELECT_PICTURE, room->pictureField, Local("room.JPG"), "mypicture[0-9]+\\.JPG"},
        {ID_SELECT_MUSIC, room->musicField, Local("tune.mp3"), "mymusic[0-9]+\\.mp3"},
        {ID_SELECT_LOGO, room->logoField, Local("logo.gif"), "mylogo[0-9]+\\.gif"},
    };
    RecordingPrompts prompts;
    ErrorCapture errors;
    DialogAnswers answers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        answers.files = {c.local};
        Click(c.button);
        const std::string name = SiteFileLike(c.pattern);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(Narrow(c.field->GetValue()), Narrow(room->RoomURL) + "/" + name);
        if (c.button != ID_SELECT_LOGO) {
            EXPECT_EQ(ReadBytes(RoomPath(name)), ReadBytes(c.local));
        }
    }
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    EXPECT_EQ(room->headerwidth, 300);
    EXPECT_EQ(room->headerheight, 60);
    // The GIF logo arrives as a 116 x 30 JPEG under its .gif name.
    const std::string logo = ReadBytes(RoomPath(SiteFileLike("mylogo[0-9]+\\.gif")));
    wxMemoryInputStream stream(logo.data(), logo.size());
    wxImage decoded;
    ASSERT_TRUE(decoded.LoadFile(stream, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(decoded.GetWidth(), 116);
    EXPECT_EQ(decoded.GetHeight(), 30);
    // Only the fields changed; the room's media fields wait for OK.
    EXPECT_EQ(Narrow(room->banner), "");
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->banner), Narrow(room->bannerField->GetValue()));
}

INSTANTIATE_TEST_SUITE_P(Modes, RoomPickersInMode, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ftp" : "Scripts"; });

TEST_F(RoomDlgExtras, PickerFailuresKeepThePath)
{
    OpenOnSite(false);
    RecordingPrompts prompts;
    DialogAnswers answers;
    {
        // Cancel: nothing changes.
        room->musicField->SetValue("before");
        answers.files = {""};
        Click(ID_SELECT_MUSIC);
        EXPECT_EQ(Narrow(room->musicField->GetValue()), "before");
    }
    {
        // An unreadable banner: reported, size unchanged, nothing sent.
        ErrorCapture errors;
        ASSERT_TRUE(WriteBytes(Local("bad.jpg"), "not a picture"));
        answers.files = {Local("bad.jpg")};
        Click(ID_SELECT_BANNER);
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(Narrow(errors.errors.back()), "Couldn't read file " + Local("bad.jpg"));
        EXPECT_EQ(Narrow(room->bannerField->GetValue()), Local("bad.jpg"));
        EXPECT_EQ(room->headerwidth, 0);
        EXPECT_EQ(SiteFileLike("myheader.*"), "");
    }
    {
        // Refused by the site's upload limit: the path stays for publishing.
        ErrorCapture errors;
        room->upload_max_filesize = 4;
        ASSERT_TRUE(WriteBytes(Local("song.mp3"), "longer than four"));
        answers.files = {Local("song.mp3")};
        Click(ID_SELECT_MUSIC);
        ASSERT_EQ(errors.errors.size(), 2u);
        EXPECT_EQ(Narrow(errors.errors[1]), "Couldn't upload file " + Local("song.mp3"));
        EXPECT_EQ(Narrow(room->musicField->GetValue()), Local("song.mp3"));
        EXPECT_EQ(SiteFileLike("mymusic.*"), "");
    }
}

TEST_F(RoomDlgExtras, VerifyLoginOverFtp)
{
    OpenOnSite(true);
    const struct {
        std::string password;
        bool ok;
    } cases[] = {{site.Settings().ftpPassword, true}, {"wrong", false}};
    for (const auto& c : cases) {
        room->ftpPasswordField->SetValue(Wide(c.password));
        ExpectLoginCheck(c.ok);
        EXPECT_TRUE(room->ftpEnabled);
    }
    // An empty server switches the room to script mode at once, Cancel or not.
    room->ftpServerField->SetValue("");
    Click(ID_VERIFY_LOGIN);
    EXPECT_FALSE(room->ftpEnabled);
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_FALSE(room->ftpEnabled);
}

// The site checks the typed login and password against its host file, which
// it never serves: the same answers where the access rules deny the host file
// by name (Apache) as where nothing does (PHP's server).
class VerifyScriptLogin : public RoomDlgExtras, public ::testing::WithParamInterface<WebServer> {};

TEST_P(VerifyScriptLogin, TheTypedLoginAndPasswordAreCheckedOnTheSite)
{
    OpenOnSite(false, GetParam());
    room->ftpServerField->SetValue("ftp.example.org");  // still the site's check
    const struct {
        const char* login;
        const char* password;
        bool ok;
    } cases[] = {
        {kHostId, kHostCode, true},
        {kHostId, "wrong", false},  // the host file is there, the password is not its code
        {"9999", kHostCode, false},  // no host file of that login
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        room->ftpLoginField->SetValue(c.login);
        room->ftpPasswordField->SetValue(c.password);
        ExpectLoginCheck(c.ok);
    }
    EXPECT_EQ(Narrow(room->FTPLogin), kHostId);  // the record waits for OK
}

INSTANTIATE_TEST_SUITE_P(Servers, VerifyScriptLogin, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const ::testing::TestParamInfo<WebServer>& info) { return WebServerName(info.param); });

TEST_F(RoomDlgExtras, CopyFromProfileFillsTheHostPageOnly)
{
    auto* profile = new NProfileDlg(nullptr, wxID_ANY, "Profile");
    profile->SetFullName("Ann Lee");
    host.profile = profile;
    ASSERT_TRUE(room->TransferDataToWindow());
    room->hostPictureBox->SetValue(true);
    room->hostNameField->SetValue("old");
    Click(ID_COPY_PROFILE);
    EXPECT_EQ(Narrow(room->hostNameField->GetValue()), "Ann Lee");
    EXPECT_FALSE(room->hostPictureBox->GetValue());  // no profile picture
    EXPECT_EQ(Narrow(room->hostname), "");
    profile->Destroy();
}

TEST_F(RoomDlgExtras, BackgroundsCreateRenameDelete)
{
    // New backgrounds go to the user's data folder.
    TempDir data;
    env.Set("XDG_DATA_HOME", data.Path());
    const std::string folder = data.File("Olvessa/dravo/backgrounds/");
    // A program folder with one shipped background.
    TempDir work;
    ASSERT_TRUE(fs::create_directories(work.File("res/backgrounds")));
    ShippedFolder program(work.Path());
    BackgroundFile shipped(Wide(work.File("res/backgrounds/")), "1.xml");
    shipped.name = "Shipped";
    ASSERT_TRUE(shipped.Save());
    LoadAllBackgrounds(backgrounds);
    ASSERT_EQ(backgrounds.size(), 1u);
    SetViewerBackgrounds(&backgrounds);
    WritePicture(Local("on.jpg"), 64, 48, wxBITMAP_TYPE_JPEG);
    WritePicture(Local("off.jpg"), 64, 48, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(room->TransferDataToWindow());
    DialogAnswers answers;
    const struct {
        const char* name;
        std::string start;
        std::string wait;
    } cases[] = {{"Both", Local("on.jpg"), Local("off.jpg")}, {"One", "", Local("off.jpg")}, {"None", "", ""}};
    for (const auto& c : cases) {
        answers.backgroundName = c.name;
        answers.backgroundStart = Wide(c.start);
        answers.backgroundWait = Wide(c.wait);
        Click(ID_CREATE_BACKGROUND);
        ASSERT_FALSE(backgrounds.empty());
        const BackgroundFile* made = backgrounds.back();
        EXPECT_EQ(Narrow(made->name), c.name);
        EXPECT_EQ(Narrow(made->folder), folder);
        EXPECT_TRUE(fs::exists(folder + Narrow(made->fileName)));
        EXPECT_EQ(fs::exists(folder + Narrow(made->startFile)), !c.start.empty()) << c.name;
        EXPECT_EQ(fs::exists(folder + Narrow(made->waitFile)), !c.wait.empty()) << c.name;
        EXPECT_EQ(Narrow(room->backgroundChoice->GetStringSelection()), c.name);
    }
    EXPECT_EQ(answers.asked.front(), "background Background");
    ASSERT_EQ(backgrounds.size(), 4u);

    // Rename: same name, empty and cancel change nothing; a new one is saved.
    room->backgroundChoice->SetSelection(2);
    for (const char* answer : {"Both", ""}) {
        answers.textAnswer = answer;
        Click(ID_EDIT_BACKGROUND);
        EXPECT_EQ(Narrow(backgrounds[1]->name), "Both");
    }
    answers.textAnswer = "Sunset";
    Click(ID_EDIT_BACKGROUND);
    EXPECT_EQ(Narrow(room->backgroundChoice->GetString(2)), "Sunset");
    BackgroundFile reread(backgrounds[1]->folder, backgrounds[1]->fileName);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Narrow(reread.name), "Sunset");

    // Delete the room's own background: No keeps it, Yes removes its files.
    room->viewerbg = "Sunset";
    const std::string xml = folder + Narrow(backgrounds[1]->fileName);
    answers.messageAnswer = wxID_NO;
    Click(ID_DELETE_BACKGROUND);
    EXPECT_TRUE(fs::exists(xml));
    answers.messageAnswer = wxID_YES;
    Click(ID_DELETE_BACKGROUND);
    EXPECT_EQ(answers.asked.back(), "message Do you want to delete 'Sunset'?");
    EXPECT_FALSE(fs::exists(xml));
    // Reloaded from both folders, the shipped one first.
    ASSERT_EQ(backgrounds.size(), 3u);
    EXPECT_EQ(Narrow(backgrounds[0]->name), "Shipped");
    EXPECT_EQ(room->backgroundChoice->GetCount(), 4u);
    EXPECT_EQ(room->backgroundChoice->GetSelection(), 0);
    EXPECT_EQ(Narrow(room->viewerbg), "Sunset");  // until OK
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->viewerbg), "");
}

// The login snippet: the three markers filled, written to the user's data
// folder (twice: replaced) and opened with the desktop's program for HTML.
TEST_F(RoomDlgExtras, ShowHtmlWritesTheFilledSnippetToTheUserDataFolder)
{
    FakeDesktopProgram browser("text/html", "*.html");
    room->RoomURL = "http://example.org/rooms/room1";
    room->PhpExt = "php5";
    ASSERT_TRUE(room->TransferDataToWindow());
    const std::string written = Narrow(GetUserDataFolder()) + "embed_login.html";
    ASSERT_NE(written.find("/Olvessa/dravo/embed_login.html"), std::string::npos);
    ASSERT_TRUE(WriteBytes(written, "an old snippet that is longer than the new one will be, by far and away"));
    for (int round = 0; round < 2; ++round) Click(ID_SHOW_HTML);
    const std::string html = ReadBytes(written);
    EXPECT_NE(html.find("action=\"http://example.org/rooms/room1/nlogin.php5\""), std::string::npos) << html;
    EXPECT_NE(html.find(">Meeting ID<"), std::string::npos) << html;
    EXPECT_NE(html.find("value=\"Enter\""), std::string::npos) << html;
    EXPECT_EQ(html.find("<!--"), std::string::npos) << html;
    EXPECT_EQ(html.find("old snippet"), std::string::npos);
    EXPECT_EQ(browser.Opened(2), written + "\n" + written + "\n");

    // Without the template: reported, nothing written.
    TempDir elsewhere;
    fs::remove(written);
    ErrorCapture errors;
    {
        ShippedFolder program(elsewhere.Path());
        Click(ID_SHOW_HTML);
    }
    ASSERT_FALSE(errors.errors.empty());
    EXPECT_EQ(Narrow(errors.errors.back()), "Couldn't open file 'res/embed_login.html'.");
    EXPECT_FALSE(fs::exists(written));

    // A snippet that can't be written (a folder has its name): said once,
    // with its cause.
    ASSERT_TRUE(fs::create_directory(written));
    ErrorCapture unwritable;
    Click(ID_SHOW_HTML);
    ASSERT_EQ(unwritable.errors.size(), 1u);
    EXPECT_EQ(Narrow(unwritable.errors[0]), "Couldn't write to file '" + written + "'.\nIs a directory");
    EXPECT_TRUE(fs::is_directory(written));
}

}  // namespace
