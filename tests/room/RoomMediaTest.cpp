// The room's media against a test site running the real scripts and a real
// FTP server: every medium sent once and named by its address afterwards,
// background files sent again only when their size differs, missing files
// in one message, the file service's size limit, and the logo conversion
// read back by the toolkit's decoders (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "meeting/MeetingHost.h"
#include "room/BackgroundFile.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSupport.h"
#include "util/Files.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;
using namespace roomtest;

namespace {

// The initializer runs before main, so the environment is registered by the time the tests start.
auto* const gui = AddWxGuiEnvironment();

// The main window's answers: a user id and the profile picture.
class PictureHost : public MeetingHost {
public:
    // The id names the host picture on the site: with a local me.jpg, the first test expects
    // u77.jpg.
    wxString GetUserID() const override { return "u77"; }
    wxString GetProfileFullName() const override { return "Ann"; }
    wxWindow* GetParentWindow() const override { return nullptr; }
    wxString GetProfilePicturePath() const override { return picture; }
    // Empty until a test sets it. The path is read anew through GetProfilePicturePath and is never
    // replaced by a site address.
    wxString picture;
};

// The picture that the bytes decode to, with the type they were found to be.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool jpeg = false;
};
// Loads the bytes with the image type left open, so the data decides and not a file name. The jpeg
// flag is set apart from that, from the first two bytes.
Decoded Decode(const std::string& bytes)
{
    Decoded d;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    d.ok = image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    d.width = image.GetWidth();
    d.height = image.GetHeight();
    // The size test comes first so that short data is never indexed. The casts matter where char
    // is signed: there the byte 0xff would read as -1 and never equal 0xff.
    d.jpeg = bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
             static_cast<unsigned char>(bytes[1]) == 0xd8;
    return d;
}

// Keeps the chosen local files in one temporary folder and the program's own temporary files in
// another, so that leftovers of a conversion can be told from the test's input. It also owns the
// host and the backgrounds, which the program reaches through global pointers.
class RoomMedia : public RoomSiteFixture {
protected:
    void SetUp() override
    {
        RoomSiteFixture::SetUp();
        // The handlers are global to the process and outlive a test. Finding the PNG one is taken
        // as the sign that an earlier test has added them all.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        env.Set("XDG_RUNTIME_DIR", temp.Path());  // the program's temp folder
        SetMeetingHost(&host);
    }
    void TearDown() override
    {
        // Both global pointers are cleared before what they point to goes: the backgrounds are
        // deleted just below, and the host ends with the fixture.
        SetMeetingHost(nullptr);
        SetViewerBackgrounds(nullptr);
        for (BackgroundFile* b : backgrounds) delete b;
        RoomSiteFixture::TearDown();
    }
    std::string Local(const std::string& name) const { return media.File(name); }
    // A chosen viewer background of three files in the media folder.
    void ChooseBackground()
    {
        // Saving writes the description 7.xml beside the two pictures; it is the third file to be
        // sent. The fixture owns the object once it is in the list, and TearDown deletes it.
        auto* background = new BackgroundFile(Wide(media.Path() + "/"), "7.xml");
        background->name = "Sky";
        background->startFile = "start.jpg";
        background->waitFile = "wait.jpg";
        ASSERT_TRUE(background->Save());
        // The contents are mere filler. What counts is the length, as an unchanged size keeps a
        // background file from being sent again.
        ASSERT_TRUE(WriteBytes(Local("start.jpg"), std::string(3000, 's')));
        ASSERT_TRUE(WriteBytes(Local("wait.jpg"), std::string(4000, 'w')));
        backgrounds.push_back(background);
        SetViewerBackgrounds(&backgrounds);
        // The room refers to its background by name, so this must equal the name set above.
        room->viewerbg = "Sky";
    }
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        // With the error code, a folder that was never created gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(temp.Path() + "/dravo_tmp", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir media;
    TempDir temp;
    // Declared after temp and so destroyed before it: the folder outlasts the guard of the
    // variable that names it.
    EnvGuard env;
    PictureHost host;
    // The program is given the address of this vector, not a copy, so it has to live until
    // TearDown resets the pointer.
    std::vector<BackgroundFile*> backgrounds;
};

// The parameter is true for FTP and false for the file service's scripts.
class RoomMediaInMode : public RoomMedia, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomMediaInMode, FirstRunSendsEverythingSecondOnlyChangedBackgroundFiles)
{
    {
        StartRoomSite(GetParam());
        RecordingPrompts prompts;
        ErrorCapture errors;
        // A JPEG of exactly 116 by 30 is sent as it is, which lets the logo be compared byte for
        // byte like the other files.
        WritePicture(Local("logo.jpg"), 116, 30, wxBITMAP_TYPE_JPEG);
        ASSERT_TRUE(WriteBytes(Local("me.jpg"), "host picture"));
        ASSERT_TRUE(WriteBytes(Local("room.png"), "room picture"));
        ASSERT_TRUE(WriteBytes(Local("head.gif"), "banner"));
        ASSERT_TRUE(WriteBytes(Local("tune.mp3"), "music"));
        host.picture = Wide(Local("me.jpg"));
        room->hostpict = true;
        room->haslogo = room->haspict = room->hasbanner = room->hasmusic = true;
        room->logo = Wide(Local("logo.jpg"));
        room->pict = Wide(Local("room.png"));
        room->banner = Wide(Local("head.gif"));
        room->music = Wide(Local("tune.mp3"));
        ChooseBackground();

        ASSERT_TRUE(room->UploadMedia());
        // The message is evaluated only when the check fails, so errors[0] is not read from an
        // empty list.
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors[0]);
        // The room's own media get fixed names with the local file's extension, so room.png
        // becomes mypicture.png. The host picture is named by the user id, and background files
        // keep their names.
        const struct {
            const char* site;
            std::string local;
        } sent[] = {{"mylogo.jpg", Local("logo.jpg")},   {"u77.jpg", Local("me.jpg")},
                    {"mypicture.png", Local("room.png")}, {"myheader.gif", Local("head.gif")},
                    {"mymusic.mp3", Local("tune.mp3")},  {"7.xml", Local("7.xml")},
                    {"start.jpg", Local("start.jpg")},   {"wait.jpg", Local("wait.jpg")}};
        for (const auto& file : sent) EXPECT_EQ(ReadBytes(RoomPath(file.site)), ReadBytes(file.local)) << file.site;
        const std::string address = Narrow(room->RoomURL) + "/";
        EXPECT_EQ(Narrow(room->logo), address + "mylogo.jpg");
        EXPECT_EQ(Narrow(room->pict), address + "mypicture.png");
        EXPECT_EQ(Narrow(room->banner), address + "myheader.gif");
        EXPECT_EQ(Narrow(room->music), address + "mymusic.mp3");

        // The site's start.jpg changed in content but not in size: taken as the
        // same file. wait.jpg grew locally: sent again. Addresses are never sent.
        ASSERT_TRUE(WriteBytes(RoomPath("start.jpg"), std::string(3000, 'x')));
        ASSERT_TRUE(WriteBytes(Local("wait.jpg"), std::string(5000, 'W')));
        // With the site's copies gone, a medium sent again would show up as a file, which the
        // check after the second run rules out.
        for (const char* name : {"mylogo.jpg", "mypicture.png", "myheader.gif", "mymusic.mp3"})
            fs::remove(RoomPath(name));
        const size_t opened = prompts.openings.size();
        ASSERT_TRUE(room->UploadMedia());
        EXPECT_EQ(ReadBytes(RoomPath("start.jpg")), std::string(3000, 'x'));
        EXPECT_EQ(ReadBytes(RoomPath("wait.jpg")), std::string(5000, 'W'));
        for (const char* name : {"mylogo.jpg", "mypicture.png", "myheader.gif", "mymusic.mp3"})
            EXPECT_FALSE(fs::exists(RoomPath(name))) << name;
        // The host picture goes in both runs because its path stays local. Of the background files
        // only wait.jpg differs in size, 5000 bytes against 4000 on the site.
        EXPECT_EQ(prompts.openings.size() - opened, 2u) << "the host picture and wait.jpg";
        EXPECT_TRUE(errors.errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoomMediaInMode, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ftp" : "Scripts"; });

TEST_F(RoomMedia, MissingFilesInOneMessage)
{
    StartRoomSite(false);
    RecordingPrompts prompts;
    ErrorCapture errors;
    ChooseBackground();
    // Removed only after the background was saved, so 7.xml still names a file that is no longer
    // there.
    fs::remove(Local("wait.jpg"));
    room->haslogo = room->haspict = room->hasbanner = room->hasmusic = true;
    room->logo = Wide(Local("gone-logo.jpg"));
    room->pict = Wide(Local("gone-room.png"));
    room->banner = Wide(Local("gone-banner.html"));  // a page: neither sent nor missed
    room->music = Wide(Local("gone.mp3"));
    // Missing files do not make the upload fail; they are gathered and reported at the end.
    ASSERT_TRUE(room->UploadMedia());
    ASSERT_EQ(errors.errors.size(), 1u);
    // The names come in a fixed order: logo, room picture, background file, music. The banner page
    // is left out.
    EXPECT_EQ(Narrow(errors.errors[0]), "The following files are missing and not uploaded:\n" + Local("gone-logo.jpg") +
                                            "\n" + Local("gone-room.png") + "\n" + Local("wait.jpg") + "\n" +
                                            Local("gone.mp3") + "\n");
    EXPECT_EQ(Narrow(room->logo), Local("gone-logo.jpg")) << "a missing file stays local";
    EXPECT_EQ(ReadBytes(RoomPath("start.jpg")), ReadBytes(Local("start.jpg"))) << "the others still go";
}

TEST_F(RoomMedia, FileServiceSizeLimit)
{
    StartRoomSite(false);
    // This is 2000 times 1024. The progress text counts 1000 bytes to a KB and shows 2048, while
    // the error text counts 1024 and shows 2000.
    const int64_t size = 2048000;
    ASSERT_TRUE(WriteBytes(Local("big.bin"), std::string(size, 'b')));
    struct Case {
        // A file must be smaller than the limit, so one of equal size is refused; 0 means no
        // limit. For size - 1 the message says 1999 KB, as the division rounds down.
        int64_t limit;
        bool sent;
    } cases[] = {{size + 1, true}, {size, false}, {size - 1, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // A copy left by the case before would hide a refusal.
        fs::remove(RoomPath("big.bin"));
        room->upload_max_filesize = c.limit;
        RecordingPrompts prompts;
        ErrorCapture errors;
        EXPECT_EQ(room->UploadFile(Wide(Local("big.bin")), "big.bin"), c.sent);
        EXPECT_EQ(fs::exists(RoomPath("big.bin")), c.sent);
        if (c.sent) {
            EXPECT_EQ(prompts.openings, (std::vector<std::string>{"Progress: Uploading 'big.bin (2048 KB)'..."}));
            EXPECT_TRUE(errors.errors.empty());
        } else {
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't upload '" + Local("big.bin") +
                                                    "'\nFile size 2000 KB exceeds the maximum upload size " +
                                                    std::to_string(c.limit / 1024) + " KB.");
        }
    }
    // FTP knows no limit.
    UseFtp();
    // One byte would refuse any real file in script mode, so success shows that the limit is not
    // applied to FTP.
    room->upload_max_filesize = 1;
    RecordingPrompts prompts;
    EXPECT_TRUE(room->UploadFile(Wide(Local("big.bin")), "big.bin"));
}

TEST_F(RoomMedia, LogoBecomesA116By30Jpeg)
{
    StartRoomSite(false);
    // A logo is sent unchanged only if it is both a JPEG and 116 by 30: c.png fails by type, d.jpg
    // by size. The site name keeps the chosen extension, even its case, although the data is JPEG.
    struct Case {
        const char* file;
        int width;
        int height;
        wxBitmapType type;
        const char* siteName;
        bool unchanged;  // the chosen file itself is sent
    } cases[] = {
        {"a.jpg", 116, 30, wxBITMAP_TYPE_JPEG, "mylogo.jpg", true},
        {"b.JPG", 116, 30, wxBITMAP_TYPE_JPEG, "mylogo.JPG", true},
        {"c.png", 116, 30, wxBITMAP_TYPE_PNG, "mylogo.png", false},
        {"d.jpg", 200, 50, wxBITMAP_TYPE_JPEG, "mylogo.jpg", false},
        {"e.gif", 116, 30, wxBITMAP_TYPE_GIF, "mylogo.gif", false},
        {"f.bmp", 30, 116, wxBITMAP_TYPE_BMP, "mylogo.bmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case needs a new room, which must then be pointed at the site again by UseScripts.
        room = std::make_unique<NRoomDlg>(nullptr);
        UseScripts();
        WritePicture(Local(c.file), c.width, c.height, c.type);
        RecordingPrompts prompts;
        ErrorCapture errors;
        room->haslogo = true;
        room->logo = Wide(Local(c.file));
        ASSERT_TRUE(room->UploadMedia());
        EXPECT_TRUE(errors.errors.empty());
        const std::string sent = ReadBytes(RoomPath(c.siteName));
        const Decoded d = Decode(sent);
        EXPECT_TRUE(d.ok);
        EXPECT_TRUE(d.jpeg) << "JPEG data, whatever the name";
        EXPECT_EQ(d.width, 116);
        EXPECT_EQ(d.height, 30);
        if (c.unchanged) {
            EXPECT_EQ(sent, ReadBytes(Local(c.file)));
        }
        EXPECT_EQ(Narrow(room->logo), Narrow(room->RoomURL) + "/" + c.siteName);
        EXPECT_TRUE(TempFiles().empty()) << "no converted copy stays behind";
        // Several cases share the name mylogo.jpg, and the check at the end of the test relies on
        // its absence too.
        fs::remove(RoomPath(c.siteName));
    }

    ASSERT_TRUE(WriteBytes(Local("bad.jpg"), "no picture"));
    RecordingPrompts prompts;
    ErrorCapture errors;
    // Called directly, without UploadMedia, to show that an unreadable picture gives one message
    // and sends nothing.
    EXPECT_FALSE(room->ConvertLogo(Wide(Local("bad.jpg")), "mylogo.jpg"));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't read file '" + Local("bad.jpg") + "'.");
    EXPECT_FALSE(fs::exists(RoomPath("mylogo.jpg")));
}

TEST_F(RoomMedia, AFailedUploadStopsAtOnce)
{
    StartRoomSite(false);
    RecordingPrompts prompts;  // a refusal by the script is no transfer error: no resume question
    ErrorCapture errors;
    ASSERT_TRUE(WriteBytes(Local("room.png"), "room picture"));
    ASSERT_TRUE(WriteBytes(Local("tune.mp3"), "music"));
    room->haspict = room->hasmusic = true;
    room->pict = Wide(Local("room.png"));
    room->music = Wide(Local("tune.mp3"));
    // Set after the site has started with the right login, so only the uploads that follow are
    // refused.
    room->site.SetScriptLogin(kHostId, "wrong code");
    EXPECT_FALSE(room->UploadMedia());
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't upload '" + Local("room.png") + "'");
    // The field turns into an address only after a successful upload. As it still holds the local
    // path, a later run can send the file.
    EXPECT_EQ(Narrow(room->pict), Local("room.png"));
    EXPECT_EQ(Narrow(room->music), Local("tune.mp3")) << "later media are not tried";
    EXPECT_FALSE(fs::exists(RoomPath("mypicture.png")));
}

}  // namespace
