// The room properties dialog: the five pages bound to the record (shown,
// edited, OK, Cancel), the hidden FTP group, the attendee-rights rule, the
// redirect and colour rules, the font filter and the background preview.
#include "RoomSiteFixture.h"

#include "room/BackgroundFile.h"
#include "room/FontLister.h"
#include "room/NRoomDlg.h"
#include "room/RoomDlgIds.h"
#include "support/ErrorCapture.h"
#include "support/GermanCatalog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace testsupport;
using namespace roomtest;
using namespace roomdlg;

namespace {

auto* const gui = AddWxGuiEnvironment();

class RoomDlgFace : public RoomSiteFixture {
protected:
    void SetUp() override
    {
        RoomSiteFixture::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        SetViewerBackgrounds(nullptr);
        for (BackgroundFile* b : backgrounds) delete b;
        RoomSiteFixture::TearDown();
    }
    template <class T>
    T* Control(int id)
    {
        auto* window = dynamic_cast<T*>(room->FindWindow(id));
        EXPECT_NE(window, nullptr) << id;
        return window;
    }
    wxString Text(int id) { return Control<wxTextCtrl>(id)->GetValue(); }
    bool Checked(int id) { return Control<wxCheckBox>(id)->GetValue(); }
    // A background of the main window's list, with the pictures given ("" for none).
    BackgroundFile* AddBackground(const wxString& name, const std::string& wait, const std::string& start)
    {
        auto* background = new BackgroundFile(Wide(folder.Path() + "/"), name + ".xml");
        background->name = name;
        background->waitFile = Wide(wait);
        background->startFile = Wide(start);
        backgrounds.push_back(background);
        SetViewerBackgrounds(&backgrounds);
        return background;
    }
    void WriteJpeg(const std::string& name, unsigned char red)
    {
        wxImage image(64, 48);
        image.SetRGB(wxRect(0, 0, 64, 48), red, 10, 10);
        ASSERT_TRUE(image.SaveFile(Wide(folder.File(name)), wxBITMAP_TYPE_JPEG));
    }
    // The red value of the preview's centre pixel.
    int PreviewRed()
    {
        wxStaticBitmap* preview = room->backgroundPreview;
        const wxImage image = preview->GetBitmap().ConvertToImage();
        EXPECT_EQ(image.GetWidth(), 128);
        EXPECT_EQ(image.GetHeight(), 96);
        return image.GetRed(64, 48);
    }

    TempDir folder;
    std::vector<BackgroundFile*> backgrounds;
};

// Text fields: shown from the record, edited; OK stores them, Cancel leaves
// the record and the next showing starts from it again.
TEST_F(RoomDlgFace, TextFieldsShowEditAndStoreOnOkOnly)
{
    struct Row {
        int id;
        wxString NRoomDlg::*field;
    };
    const Row rows[] = {
        {ID_ROOM_NAME, &NRoomDlg::roomname},        {ID_DESCRIPTION, &NRoomDlg::description},
        {ID_HOST_NAME, &NRoomDlg::hostname},        {ID_HOST_TITLE, &NRoomDlg::hosttitle},
        {ID_HOST_COMPANY, &NRoomDlg::hostcompany},  {ID_HOST_EMAIL, &NRoomDlg::hostemail},
        {ID_HOST_PHONE, &NRoomDlg::hostphone},      {ID_VOIP_ID, &NRoomDlg::hostiphoneid},
        {ID_LOGO, &NRoomDlg::logo},                 {ID_MUSIC, &NRoomDlg::music},
        {ID_REDIRECT_URL, &NRoomDlg::redirecturl},  {ID_BANNER, &NRoomDlg::banner},
        {ID_PICTURE, &NRoomDlg::pict},              {ID_ROOM_TEMPLATE, &NRoomDlg::roompage},
        {ID_MEETING_TEMPLATE, &NRoomDlg::meetingpage}, {ID_REGISTRATION_TEMPLATE, &NRoomDlg::regispage},
        {ID_ROOM_ADDRESS, &NRoomDlg::RoomURL},      {ID_FTP_SERVER, &NRoomDlg::FTPServer},
        {ID_FTP_LOGIN, &NRoomDlg::FTPLogin},        {ID_FTP_PASSWORD, &NRoomDlg::FTPPassword},
        {ID_ROOM_FOLDER, &NRoomDlg::FTPFolder},
    };
    for (const Row& row : rows) room.get()->*row.field = wxString::Format("stored %d <&>", row.id);
    ASSERT_TRUE(room->TransferDataToWindow());
    for (const Row& row : rows) {
        EXPECT_EQ(Narrow(Text(row.id)), Narrow(wxString::Format("stored %d <&>", row.id)));
        Control<wxTextCtrl>(row.id)->SetValue(wxString::Format("typed %d ", row.id) + wxString::FromUTF8("\xC3\xA9"));
    }
    // Cancel: nothing transferred; the next showing is the record again.
    ASSERT_TRUE(room->TransferDataToWindow());
    for (const Row& row : rows) {
        EXPECT_EQ(Narrow(room.get()->*row.field), Narrow(wxString::Format("stored %d <&>", row.id)));
        EXPECT_EQ(Narrow(Text(row.id)), Narrow(wxString::Format("stored %d <&>", row.id)));
        Control<wxTextCtrl>(row.id)->SetValue(wxString::Format("typed %d", row.id));
    }
    ASSERT_TRUE(room->TransferDataFromWindow());
    for (const Row& row : rows) EXPECT_EQ(Narrow(room.get()->*row.field), Narrow(wxString::Format("typed %d", row.id)));
}

TEST_F(RoomDlgFace, CheckBoxesAndServiceComboStoreOnOk)
{
    struct Row {
        int id;
        bool NRoomDlg::*field;
    };
    const Row rows[] = {
        {ID_HOST_PICTURE, &NRoomDlg::hostpict}, {ID_LOGO_BOX, &NRoomDlg::haslogo},
        {ID_MUSIC_BOX, &NRoomDlg::hasmusic},    {ID_SEE_ALL, &NRoomDlg::seeall},
        {ID_SEND_ALL, &NRoomDlg::sendall},      {ID_REDIRECT, &NRoomDlg::redirect},
        {ID_BANNER_BOX, &NRoomDlg::hasbanner},  {ID_PICTURE_BOX, &NRoomDlg::haspict},
        {ID_PASSIVE, &NRoomDlg::UsePasv},
    };
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        for (const Row& row : rows) room.get()->*row.field = stored;
        room->hostiphone = "Skype";
        ASSERT_TRUE(room->TransferDataToWindow());
        for (const Row& row : rows) {
            EXPECT_EQ(Checked(row.id), stored) << row.id;
            Control<wxCheckBox>(row.id)->SetValue(!stored);
        }
        EXPECT_EQ(Narrow(room->voipServiceBox->GetValue()), "Skype");
        room->voipServiceBox->SetValue("Jabber");
        ASSERT_TRUE(room->TransferDataFromWindow());
        for (const Row& row : rows) EXPECT_EQ(room.get()->*row.field, !stored) << row.id;
        EXPECT_EQ(Narrow(room->hostiphone), "Jabber");
    }
}

TEST_F(RoomDlgFace, SeeEveryoneRuleAndCancelShowsTheStoredRights)
{
    room->seeall = false;
    room->sendall = true;
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_FALSE(room->sendAllBox->IsEnabled());
    EXPECT_TRUE(room->sendAllBox->GetValue());  // the stored state either way

    room->seeall = true;
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_TRUE(room->sendAllBox->IsEnabled());
    room->seeAllBox->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, ID_SEE_ALL);
    click.SetInt(0);
    room->seeAllBox->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(room->sendAllBox->IsEnabled());
    EXPECT_FALSE(room->sendAllBox->GetValue());
    // Cancel, then the next showing.
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_TRUE(room->seeAllBox->GetValue());
    EXPECT_TRUE(room->sendAllBox->IsEnabled());
    EXPECT_TRUE(room->sendAllBox->GetValue());
}

TEST_F(RoomDlgFace, RedirectAddressGetsSchemeOnlyForLowerCaseWwwAtTheStart)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"www.example.org/bye", "http://www.example.org/bye"},
        {"WWW.example.org", "WWW.example.org"},
        {"http://www.example.org", "http://www.example.org"},
        {"example.org/www.x", "example.org/www.x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(room->TransferDataToWindow());
        room->redirectField->SetValue(c.typed);
        ASSERT_TRUE(room->TransferDataFromWindow());
        EXPECT_EQ(Narrow(room->redirecturl), c.stored) << c.typed;
        EXPECT_EQ(Narrow(room->redirectField->GetValue()), c.stored) << c.typed;
    }
}

// A login typed into the room address becomes the room's site login; the
// address keeps none, so no list, settings file or page shows it.
TEST_F(RoomDlgFace, LoginTypedIntoTheAddressBecomesTheSiteLogin)
{
    const struct {
        const char* typed;
        const char* address;
        const char* login;
        const char* password;
    } cases[] = {
        {"http://guest:w3b%20pass@example.org/room1/", "http://example.org/room1/", "guest", "w3b pass"},
        {"https://ada@example.org:8443/r/", "https://example.org:8443/r/", "ada", ""},
        {"http://example.org/room1/", "http://example.org/room1/", "kept", "kept secret"},
        {"http://example.org/a@b/", "http://example.org/a@b/", "kept", "kept secret"},
    };
    for (const auto& c : cases) {
        room->Login = "kept";
        room->Password = "kept secret";
        ASSERT_TRUE(room->TransferDataToWindow());
        room->roomAddressField->SetValue(c.typed);
        ASSERT_TRUE(room->TransferDataFromWindow());
        EXPECT_EQ(Narrow(room->RoomURL), c.address) << c.typed;
        EXPECT_EQ(Narrow(room->roomAddressField->GetValue()), c.address) << c.typed;
        EXPECT_EQ(Narrow(room->Login), c.login) << c.typed;
        EXPECT_EQ(Narrow(room->Password), c.password) << c.typed;
    }
}

TEST_F(RoomDlgFace, ColoursRoundTripThroughTheSwatches)
{
    room->fontcolor = 0xFF8000;
    room->bgcolor = 0x7F123456;  // bits above 23 are not kept
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_EQ(room->fontColorSwatch->GetBackgroundColour(), wxColour(255, 128, 0));
    EXPECT_EQ(room->bgColorSwatch->GetBackgroundColour(), wxColour(0x12, 0x34, 0x56));
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(room->fontcolor, 0xFF8000);
    EXPECT_EQ(room->bgcolor, 0x123456);
    EXPECT_EQ(IntToColour(0x010203), wxColour(1, 2, 3));
}

TEST(FontListerTest, OffersOnlyFacesAPageMayName)
{
    const struct {
        const char* face;
        bool offered;
    } cases[] = {
        {"@MS Mincho", false}, {"System", false},   {"MS Sans SYSTEM", false}, {"Terminal", false},
        {"Fixed", false},      {"misc-fixed", false}, {"Roman", false},       {"SCRIPT", false},
        {"modern", false},     {"Times New Roman", true}, {"Arial", true},    {"Brush Script", true},
        {"Modern No. 20", true},
    };
    FontLister lister;
    for (const auto& c : cases) EXPECT_TRUE(lister.OnFacename(c.face));
    for (const auto& c : cases) EXPECT_EQ(lister.faces.Index(c.face, true) != wxNOT_FOUND, c.offered) << c.face;
}

// No entry is blank: the browser's default font is named, and a stored face
// that is not installed keeps an entry that says so, selected.
TEST_F(RoomDlgFace, FontListSelectsTheStoredFaceAndKeepsOneNotInstalled)
{
    room->font = "No Such Face 12";
    ASSERT_TRUE(room->TransferDataToWindow());
    ASSERT_GT(room->fontChoice->GetCount(), 2u) << "no installed faces listed";
    for (unsigned int i = 0; i < room->fontChoice->GetCount(); ++i)
        EXPECT_NE(Narrow(room->fontChoice->GetString(i)), "") << i;
    EXPECT_EQ(Narrow(room->fontChoice->GetString(0)), "(Browser's default font)");
    EXPECT_EQ(room->fontChoice->GetSelection(), 1);
    EXPECT_EQ(Narrow(room->fontChoice->GetStringSelection()), "No Such Face 12 (not installed here)");
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->font), "No Such Face 12");

    const wxString installed = room->fontChoice->GetString(2);
    room->font = installed.Upper();
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_EQ(room->fontChoice->GetStringSelection(), installed);
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(room->font, installed);
    room->fontChoice->SetSelection(0);  // the browser's font chosen on purpose
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->font), "");
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_EQ(room->fontChoice->GetSelection(), 0);
}

TEST_F(RoomDlgFace, WithoutFtpEditingTheFtpGroupStaysHidden)
{
    room->Show();
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_TRUE(room->ftpGroupBox->IsShown());
    EXPECT_TRUE(room->roomFolderField->IsShown());
    room->EditFTP = false;
    ASSERT_TRUE(room->TransferDataToWindow());
    room->EditFTP = true;
    ASSERT_TRUE(room->TransferDataToWindow());
    for (wxWindow* hidden : std::initializer_list<wxWindow*>{room->ftpGroupBox, room->ftpServerField,
                                                             room->passiveBox, room->roomFolderLabel,
                                                             room->roomFolderField})
        EXPECT_FALSE(hidden->IsShown());
    EXPECT_TRUE(room->roomAddressField->IsShown());
    EXPECT_TRUE(room->FindWindow(ID_VERIFY_LOGIN)->IsShown());
    EXPECT_TRUE(room->FindWindow(ID_SHOW_HTML)->IsShown());
    room->Hide();
}

// A room in script mode has no FTP server: its login is the scripts' own,
// and neither the server nor passive mode is offered.
TEST_F(RoomDlgFace, AScriptModeRoomShowsTheScriptsLoginOnly)
{
    const struct {
        const char* server;
        const char* group;
        bool ftpShown;
    } cases[] = {
        {"ftp.site.example", "FTP account information", true},
        {"nftp", "Login to the site's scripts", false},
        {"", "Login to the site's scripts", false},
    };
    room->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        room->FTPServer = c.server;
        ASSERT_TRUE(room->TransferDataToWindow());
        EXPECT_EQ(Narrow(room->ftpGroupBox->GetLabel()), c.group);
        EXPECT_EQ(room->ftpServerField->IsShown(), c.ftpShown);
        EXPECT_EQ(room->passiveBox->IsShown(), c.ftpShown);
        EXPECT_TRUE(room->ftpLoginField->IsShown());
        EXPECT_TRUE(room->ftpPasswordField->IsShown());
    }
    room->Hide();
}

TEST_F(RoomDlgFace, BackgroundListAndPreview)
{
    WriteJpeg("wait.jpg", 200);
    WriteJpeg("start.jpg", 40);
    AddBackground("Both", "wait.jpg", "start.jpg");
    AddBackground("Waiting", "wait.jpg", "missing.jpg");
    AddBackground("None", "", "");
    ASSERT_TRUE(WriteBytes(folder.File("broken.jpg"), "not a picture"));
    AddBackground("Broken", "broken.jpg", "start.jpg");

    room->viewerbg = "both";  // found whatever the case
    ASSERT_TRUE(room->TransferDataToWindow());
    ASSERT_EQ(room->backgroundChoice->GetCount(), 5u);
    EXPECT_EQ(room->backgroundChoice->GetSelection(), 1);
    EXPECT_NEAR(PreviewRed(), 40, 12);  // the in-progress picture wins

    const struct {
        int selection;
        int red;
    } cases[] = {{2, 200}, {3, 0x80}, {0, 0x80}, {1, 40}, {3, 0x80}};
    for (const auto& c : cases) {
        room->backgroundChoice->SetSelection(c.selection);
        wxCommandEvent selected(wxEVT_CHOICE, ID_BACKGROUND);
        selected.SetInt(c.selection);
        room->GetEventHandler()->ProcessEvent(selected);
        EXPECT_NEAR(PreviewRed(), c.red, 12) << c.selection;
    }
    {
        ErrorCapture errors;
        room->backgroundChoice->SetSelection(4);
        wxCommandEvent selected(wxEVT_CHOICE, ID_BACKGROUND);
        room->GetEventHandler()->ProcessEvent(selected);
        EXPECT_NEAR(PreviewRed(), 40, 12);
        // The decoder logs its own complaint before ours.
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(Narrow(errors.errors.back()), "Couldn't read file '" + folder.File("broken.jpg") + "'.");
    }
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->viewerbg), "Broken");

    room->viewerbg = "Gone";
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_EQ(room->backgroundChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(PreviewRed(), 0x80);
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->viewerbg), "");
}

// The shipped backgrounds' names read in the user's language; the room keeps
// the stored name, which its pages and files use.
TEST_F(RoomDlgFace, ShippedBackgroundNamesShowTranslatedAndStayStored)
{
    auto german = std::make_unique<testsupport::GermanCatalog>();
    const bool catalog = german->Loaded();
    AddBackground("Blue", "", "");
    AddBackground("My blue", "", "");

    room->viewerbg = "Blue";
    const bool shown = room->TransferDataToWindow();
    const wxString blue = room->backgroundChoice->GetString(1);
    german.reset();
    ASSERT_TRUE(catalog && shown);
    EXPECT_EQ(Narrow(blue), "Blau");
    EXPECT_EQ(Narrow(room->backgroundChoice->GetString(2)), "My blue");
    EXPECT_EQ(room->backgroundChoice->GetSelection(), 1);
    room->backgroundChoice->SetSelection(2);
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->viewerbg), "My blue");
    room->backgroundChoice->SetSelection(1);
    ASSERT_TRUE(room->TransferDataFromWindow());
    EXPECT_EQ(Narrow(room->viewerbg), "Blue");
}

TEST_F(RoomDlgFace, OkFollowsTheSaveFlagAndButtonsHavePictures)
{
    room->SetSaveEnabled(false);
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_FALSE(room->okButton->IsEnabled());
    EXPECT_TRUE(room->cancelButton->IsEnabled());
    room->SetSaveEnabled(true);
    ASSERT_TRUE(room->TransferDataToWindow());
    EXPECT_TRUE(room->okButton->IsEnabled());

    const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {{"img/open.xpm", 16, 15},
                    {"img/add.xpm", 16, 16},
                    {"img/edit.xpm", 16, 16},
                    {"img/trashcan2.xpm", 16, 16},
                    {"img/search.xpm", 16, 16}};
    for (const auto& p : pictures) {
        const wxBitmap bitmap = NRoomDlg::GetBitmapResource(p.name);
        ASSERT_TRUE(bitmap.IsOk()) << p.name;
        EXPECT_EQ(bitmap.GetWidth(), p.width);
        EXPECT_EQ(bitmap.GetHeight(), p.height);
    }
    EXPECT_FALSE(NRoomDlg::GetBitmapResource("img/Open.xpm").IsOk());
}

// Shows each page; with QUORVEX_SCREENSHOTS set, writes it there as a PNG.
TEST_F(RoomDlgFace, EveryPageLaysOutItsControls)
{
    // The main window keeps a record per room: the controls wait for the first showing.
    EXPECT_EQ(room->FindWindow(ID_NOTEBOOK), nullptr);
    room->RoomURL = "http://example.org/rooms/room1";
    ASSERT_TRUE(room->TransferDataToWindow());
    auto* notebook = dynamic_cast<wxNotebook*>(room->FindWindow(ID_NOTEBOOK));
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 5u);
    room->Show();
    const char* folderName = std::getenv("QUORVEX_SCREENSHOTS");
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
        notebook->SetSelection(page);
        room->Update();
        for (int i = 0; i < 20; ++i) wxYield();
        for (wxWindow* child : notebook->GetPage(page)->GetChildren()) {
            if (!child->IsShown()) continue;
            EXPECT_GT(child->GetSize().x, 0) << page;
        }
        if (folderName) {
            wxClientDC dc(room.get());
            const wxSize size = room->GetClientSize();
            wxBitmap shot(size);
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
            memory.SelectObject(wxNullBitmap);
            shot.SaveFile(wxString::Format("%s/room_page_%zu.png", folderName, page), wxBITMAP_TYPE_PNG);
        }
    }
    room->Hide();
}

// The buttons and the close box while the dialog runs modally; outside a
// modal run OK does nothing and a close request is vetoed.
TEST_F(RoomDlgFace, OkCancelAndCloseInTheModalRun)
{
    room->roomname = "Stored";
    const struct {
        const char* how;
        int code;
        const char* stored;
    } cases[] = {{"ok", wxID_OK, "Typed"}, {"cancel", wxID_CANCEL, "Stored"}, {"close", wxID_CANCEL, "Stored"}};
    for (const auto& c : cases) {
        room->roomname = "Stored";
        room->CallAfter([&] {
            room->roomNameField->SetValue("Typed");
            if (std::string(c.how) == "close") {
                room->Close();
            } else {
                wxCommandEvent click(wxEVT_BUTTON, c.how == std::string("ok") ? ID_OK : ID_CANCEL);
                room->GetEventHandler()->ProcessEvent(click);
            }
        });
        EXPECT_EQ(room->ShowModal(), c.code) << c.how;
        EXPECT_EQ(Narrow(room->roomname), c.stored) << c.how;
    }
    ASSERT_TRUE(room->TransferDataToWindow());
    room->roomNameField->SetValue("Typed");
    wxCommandEvent ok(wxEVT_BUTTON, ID_OK);
    room->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(Narrow(room->roomname), "Stored");
    EXPECT_FALSE(room->Close());
}

}  // namespace
