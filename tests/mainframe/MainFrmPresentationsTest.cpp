// The Presentations page of the real window against a test site: a picture
// deck imported through the menu and uploaded into the room, the slides view
// in its two styles with Previous, Next and the arrow keys, presentations of
// the room and of the site loaded by a fresh window, deletion here and on the
// site, and the faults of an import.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>

#include "MainFrmSiteFixture.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/ThumbnailGrid.h"
#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationItem.h"
#include "meeting/PresentationTransfer.h"
#include "meeting/SlideImport.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "support/WxGuiTest.h"
#include "util/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using mainframetest::DialogAnswers;
using roomtest::Narrow;
using roomtest::Wide;

const int kRoomId = 0x4d;

// Answers the import's question with Yes and cancels the upload's progress
// when asked to; every other progress display runs to its end.
class ImportDialogs : public PresentationDialogs {
public:
    class Progress : public SiteProgress {
    public:
        Progress(bool cancel, int range) : cancel_(cancel), range_(range) {}
        int GetRange() const override { return range_; }
        bool Update(int value, const wxString&) override { return !(cancel_ && value >= 1); }

    private:
        bool cancel_;
        int range_;
    };
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString& message, int range) override
    {
        return std::make_unique<Progress>(cancelUpload && message.StartsWith("Uploading"), range);
    }
    int AskYesNoCancel(const wxString&, const wxString&, wxWindow*) override { return wxYES; }
    wxString FindProgram(const wxString&, const wxString&, const wxString&) override { return wxString(); }

    bool cancelUpload = false;
};

void WriteJpeg(const std::string& path, int shade)
{
    wxImage image(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(shade), static_cast<unsigned char>(x % 256),
                         static_cast<unsigned char>((y + shade) % 256));
    ASSERT_TRUE(image.SaveFile(Wide(path), wxBITMAP_TYPE_JPEG)) << path;
}

class MainFrmPresentationsTest : public mainframetest::MainFrmSiteTest {
protected:
    void SetUp() override
    {
        MainFrmSiteTest::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        SetPresentationDialogs(&dialogs);
        PublishRoom("room1", kRoomId, "Slides Room");
        // A slide shown outside a meeting goes to the opener, which records
        // its address; the viewer browser of a meeting starts nothing.
        fs::create_directories(temp.File("bin"));
        ASSERT_TRUE(testsupport::WriteArgumentRecorder(temp.File("bin/xdg-open"), temp.File("opened"), false));
        // The test program does not lie beside the slide converter: the path finds it.
        env_.Set("PATH", temp.File("bin") + ":" + testsupport::RuntimeDir() + ":" + getenv("PATH"));
        env_.Set("BROWSER", "/bin/true");
    }
    // The address the opener was last given, once it has arrived.
    std::string Opened() { return testsupport::WaitForRecord(temp.File("opened"), {}, testsupport::PumpOnce); }
    void TearDown() override
    {
        MainFrmSiteTest::TearDown();
        SetPresentationDialogs(nullptr);
    }

    // A folder "deck" of count numbered JPEG slides; returns the first one.
    std::string WriteDeck(const std::string& name, int count)
    {
        const std::string folder = temp.File(name);
        fs::create_directories(folder);
        for (int i = 1; i <= count; ++i)
            WriteJpeg(folder + "/page" + std::to_string(i) + ".jpg", 40 * i);
        return folder + "/page1.jpg";
    }

    // Runs "Import Presentation..." choosing path in the file dialog.
    void ImportThroughMenu(const std::string& path)
    {
        DialogAnswers answers([&](wxDialog* dialog) {
            if (auto* open = dynamic_cast<wxFileDialog*>(dialog)) {
                EXPECT_EQ("Select File", Narrow(open->GetMessage()));
                // Every kind the import takes is offered, its extension in any case.
                const std::string wildcard = Narrow(open->GetWildcard());
                for (const char* kind : {"*.[pP][pP][tT];", "*.[pP][pP][tT][xX];", "*.[pP][pP][sS];",
                                         "*.[pP][pP][sS][xX];", "*.[oO][dD][pP]", "*.[jJ][pP][gG]", "*.[sS][wW][fF]"})
                    EXPECT_NE(std::string::npos, wildcard.find(kind)) << kind << " in " << wildcard;
                open->SetPath(Wide(path));
                return static_cast<int>(wxID_OK);
            }
            ADD_FAILURE() << "unexpected dialog " << Narrow(dialog->GetTitle());
            return static_cast<int>(wxID_CANCEL);
        });
        wxCommandEvent import(wxEVT_MENU, 10042);
        Send(import);
    }

    // Puts a presentation with the id on the site through the transfer layer:
    // a deck of two pictures imported, named id and uploaded into room1/nslides.
    std::string PutOnSite(const std::string& deck, const std::string& id)
    {
        const std::string first = WriteDeck(deck, 2);
        PresentationItem record;
        wxString folder;
        EXPECT_EQ(kImportDone, ImportPresentation(Wide(first), folder, record, nullptr));
        record.id = Wide(id);
        EXPECT_EQ(kImportDone, ProcessPresentationSlides(folder, record, nullptr));
        SiteConnection connection;
        connection.SetSiteUrl(Wide(site.Url("room1")));
        connection.SetScriptLogin("4711", "90210");
        bool cancelled = false;
        EXPECT_EQ(3, UploadPresentation(connection, nullptr, "nslides", record.id, record.slideType, folder,
                                        record.slideName, record.GetSlideCount(), cancelled));
        fs::remove_all(Narrow(folder));
        return Narrow(record.presentationName);
    }

    std::set<std::string> Files(const std::string& folder) const
    {
        std::set<std::string> names;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> SiteSlides() const { return Files(site.Path("room1/nslides")); }
    std::set<std::string> LocalFolders() const { return Files(TempFolder()); }

    PresentationChoice* Choice() const { return dynamic_cast<PresentationChoice*>(frame->FindWindow(10048)); }
    wxListCtrl* Slides() const { return dynamic_cast<wxListCtrl*>(frame->FindWindow(10041)); }
    ThumbnailGrid* Grid() const { return dynamic_cast<ThumbnailGrid*>(frame->FindWindow(10776)); }
    wxToolBar* SlideTools() const { return dynamic_cast<wxToolBar*>(frame->FindWindow(10043)); }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (unsigned i = 0; i < Choice()->GetCount(); ++i)
            labels.push_back(Narrow(Choice()->GetString(i)));
        return labels;
    }
    long SelectedRow() const { return Slides()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    int RowImage(long row) const
    {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        return Slides()->GetItem(item) ? item.GetImage() : -2;
    }
    void Tool(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        Send(command);
    }
    // A key pressed in the slides list; true when the list may handle it.
    bool Key(int code)
    {
        wxListEvent key(wxEVT_LIST_KEY_DOWN, 10041);
        key.m_code = code;
        Send(key);
        return key.IsAllowed();
    }

    // The X server's picture of the window in <build>/screenshots/mainframe/<name>.png.
    void Screenshot(const std::string& name)
    {
        const std::string folder = testsupport::BinaryDir() + "/screenshots/mainframe";
        fs::create_directories(folder);
        frame->Raise();
        for (int round = 0; round < 250 && (round < 20 || !frame->IsShownOnScreen()); ++round) {
            testsupport::RunPendingEvents();
            wxMilliSleep(20);
        }
        const wxRect rect = frame->GetScreenRect();
        std::string output;
        EXPECT_EQ(0, testsupport::RunCommand({"import", "-window", "root", "-crop",
                                              std::to_string(rect.width) + "x" + std::to_string(rect.height) +
                                                  "+" + std::to_string(rect.x) + "+" + std::to_string(rect.y),
                                              "+repage", folder + "/" + name + ".png"},
                                             &output))
            << output;
    }

    ImportDialogs dialogs;
};

}  // namespace

TEST_F(MainFrmPresentationsTest, AnImportedDeckIsUploadedAndShownInBothViewsWithItsNavigation)
{
    EnterRoom(kRoomId);
    frame->SetSize(640, 520);
    frame->Show();
    testsupport::MessageCapture messages;
    ImportThroughMenu(WriteDeck("Quarterly", 3));

    ASSERT_EQ((std::vector<std::string>{"Quarterly"}), Labels());
    const PresentationItem* item = Choice()->GetSelectedPresentation();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(1, item->origin);
    const std::string id = Narrow(item->id);
    const std::string type = Narrow(item->slideType);
    std::set<std::string> expected = {id + ".xml"};
    for (int i = 1; i <= 3; ++i) {
        expected.insert(id + "_" + std::to_string(i) + "." + type);
        expected.insert(id + "_" + std::to_string(i) + ".prv.JPG");
    }
    EXPECT_EQ(expected, SiteSlides());
    EXPECT_EQ((std::set<std::string>{id}), LocalFolders());
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    auto* notebook = dynamic_cast<wxNotebook*>(frame->FindWindow(10093));
    EXPECT_EQ("Presentations", Narrow(notebook->GetPageText(notebook->GetSelection())));
    EXPECT_FALSE(Ran("ShowSlide")) << "no meeting runs";

    // Icon view: the pictures, one per slide, in order from the left.
    ASSERT_TRUE(Grid()->IsShown());
    EXPECT_FALSE(Slides()->IsShown());
    ASSERT_EQ(3, Grid()->GetItemCount());
    ASSERT_EQ(3, Slides()->GetItemCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("Slide " + std::to_string(i + 1), Narrow(Grid()->GetItemText(i)));
    EXPECT_GE(Grid()->GetColumnCount(), 3) << "three fit beside each other";
    EXPECT_TRUE(SlideTools()->GetToolEnabled(10071));
    testsupport::PumpEvents();
    for (int i = 1; i < 3; ++i)
        EXPECT_GT(Grid()->GetItemRect(i).x, Grid()->GetItemRect(i - 1).x) << i;
    Screenshot("presentations-icon-view");

    // Previous and Next follow the selection, in the pictures as in the rows.
    Grid()->Select(0);
    testsupport::PumpEvents();
    EXPECT_FALSE(SlideTools()->GetToolEnabled(10064));
    EXPECT_TRUE(SlideTools()->GetToolEnabled(10065));
    Tool(10065);
    testsupport::PumpEvents();
    EXPECT_EQ(1, Grid()->GetSelection());
    EXPECT_TRUE(SlideTools()->GetToolEnabled(10064));
    EXPECT_TRUE(SlideTools()->GetToolEnabled(10065));
    // Enter on a picture shows it as a double click does (outside a meeting:
    // the slide's address opens).
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    Grid()->ProcessWindowEvent(enter);
    EXPECT_NE(Opened().find("_2.JPG"), std::string::npos) << Opened();
    fs::remove(temp.File("opened"));

    // List view: the selection goes along; the keys act through the tools
    // and never reach the list.
    Tool(10067);
    EXPECT_FALSE(Grid()->IsShown());
    EXPECT_TRUE(Slides()->IsShown());
    EXPECT_EQ(1, SelectedRow()) << "the selection stays";
    EXPECT_TRUE(SlideTools()->GetToolEnabled(10064));
    EXPECT_FALSE(Key(WXK_DOWN));
    testsupport::PumpEvents();
    EXPECT_EQ(2, SelectedRow());
    EXPECT_FALSE(SlideTools()->GetToolEnabled(10065));
    EXPECT_FALSE(Key(WXK_DOWN)) << "vetoed also on the last slide";
    EXPECT_FALSE(Key(WXK_RIGHT));
    testsupport::PumpEvents();
    EXPECT_EQ(2, SelectedRow());
    EXPECT_FALSE(Key(WXK_LEFT));
    testsupport::PumpEvents();
    EXPECT_EQ(1, SelectedRow());
    EXPECT_FALSE(Key('A'));
    Tool(10064);
    testsupport::PumpEvents();
    EXPECT_EQ(0, SelectedRow());

    // List view: titles beside the rows, one shared small picture.
    ASSERT_EQ(3, Slides()->GetItemCount());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, RowImage(i));
        EXPECT_EQ(Narrow(item->titles[i]), Narrow(Slides()->GetItemText(i, 1)));
    }
    testsupport::PumpEvents();
    Screenshot("presentations-list-view");
    Tool(10066);
    EXPECT_TRUE(Grid()->IsShown());
    EXPECT_FALSE(Slides()->IsShown());
    EXPECT_EQ(0, Grid()->GetSelection()) << "back in the pictures, the selection stays";

    // Outside a meeting a double click opens the slide's address on the site.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, 10776);
    activate.m_itemIndex = 2;
    Send(activate);
    const std::string opened = Opened();
    EXPECT_EQ(opened.rfind(site.Url("room1/nslides/"), 0), 0u) << opened;
    EXPECT_NE(opened.find("_3.JPG"), std::string::npos) << opened;
}

TEST_F(MainFrmPresentationsTest, TheFirstSlideIsShownAfterAnImportOnlyInAMeetingOutsideScreenSharing)
{
    struct Case {
        bool running;
        int mode;
        bool shown;
    };
    const Case cases[] = {{false, 0, false}, {true, 0, true}, {true, 2, true}, {true, 3, false}};
    EnterRoom(kRoomId);
    int deck = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + " mode " + std::to_string(c.mode));
        // This user presents: a shown slide switches the meeting to the
        // presentation mode (the event itself has no meeting to go to here).
        frame->SetLiveMeetingState(c.running, nullptr, wxString(), frame->GetUserID(), c.mode);
        ImportThroughMenu(WriteDeck("deck" + std::to_string(++deck), 1));
        EXPECT_EQ(static_cast<unsigned>(deck), Choice()->GetCount());
        EXPECT_EQ(c.shown, frame->GetSharingMode() == 1 && c.running);
    }

    // The external command "presentation" is answered by the next import.
    frame->SetCommand("presentation", "");
    testsupport::PumpEvents();
    testsupport::PumpEvents();
    EXPECT_EQ("(none)", Response());
    ImportThroughMenu(WriteDeck("deck-command", 1));
    EXPECT_EQ("OK", Response());
    frame->SetLiveMeetingState(false, nullptr, wxString(), wxString(), 0);
}

// The deck of the slide converter's tests as an .odp, made by the office suite.
std::string FixtureDeck(const testsupport::TempDir& dir)
{
    std::string output;
    const int rc = testsupport::RunCommand(
        {"soffice", "-env:UserInstallation=file://" + dir.File("profile"), "--headless", "--norestore",
         "--convert-to", "odp", "--outdir", dir.Path(), testsupport::SourceDir() + "/tests/slideconv/data/fixture.fodp"},
        &output);
    EXPECT_EQ(0, rc) << output;
    return testsupport::FileExists(dir.File("fixture.odp")) ? dir.File("fixture.odp") : std::string();
}

TEST_F(MainFrmPresentationsTest, APresentationIsConvertedBySlidovarAndShownWithItsTitles)
{
    const std::string deck = FixtureDeck(temp);
    ASSERT_FALSE(deck.empty());
    EnterRoom(kRoomId);
    testsupport::MessageCapture messages;
    ImportThroughMenu(deck);
    ASSERT_TRUE(messages.texts.empty()) << messages.texts.front();
    ASSERT_EQ((std::vector<std::string>{"fixture.odp"}), Labels());
    const PresentationItem* item = Choice()->GetSelectedPresentation();
    ASSERT_EQ(4, item->GetSlideCount());
    EXPECT_EQ("QuarterlyReview", Narrow(item->titles[0]));
    EXPECT_EQ(9u, SiteSlides().size()) << "the XML and per slide the slide and its thumbnail";
    Tool(10067);
    ASSERT_EQ(4, Slides()->GetItemCount());
    EXPECT_EQ("Slide 1", Narrow(Slides()->GetItemText(0)));
    EXPECT_EQ("QuarterlyReview", Narrow(Slides()->GetItemText(0, 1)));
    // The information panel shows the selected slide's title.
    frame->ShowInformation(true);
    Slides()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    testsupport::PumpEvents();
    EXPECT_EQ("QuarterlyReview", Narrow(frame->GetInformationText()));
    frame->ShowInformation(false);
    Tool(10066);
}

TEST_F(MainFrmPresentationsTest, AFreshWindowLoadsRoomAndSitePresentationsAndDeletesOnlyTheChosenFiles)
{
    const std::string first = PutOnSite("First", "1a2b");
    const std::string second = PutOnSite("Second", "31a2b9");
    const std::string shared = PutOnSite("Shared", "5e");
    fs::create_directories(site.Path("nslides"));
    for (const std::string& name : Files(site.Path("room1/nslides")))
        if (name.rfind("5e", 0) == 0)
            fs::rename(site.Path("room1/nslides/" + name), site.Path("nslides/" + name));
    // Files that are no presentation of this program are passed over.
    ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/nslides/0-notes.xml"), "<x/>"));
    ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/nslides/Agenda.xml"), "<x/>"));
    fs::remove_all(TempFolder());
    fs::create_directories(TempFolder());
    const std::set<std::string> secondFiles = {"31a2b9.xml",       "31a2b9_1.JPG", "31a2b9_1.prv.JPG",
                                               "31a2b9_2.JPG",     "31a2b9_2.prv.JPG"};

    // Selected but not entered: nothing to show.
    Build();
    frame->Initialize(true);
    frame->SelectRoom(frame->FindRoomIndex(kRoomId));
    Tool(10102);
    EXPECT_EQ(0u, Choice()->GetCount());

    testsupport::MessageCapture messages;
    ASSERT_TRUE(frame->EnterRoom(1));
    // Showing the page loads them once; the tool loads them again.
    frame->UpdateControls();  // what entering asked of the controls
    auto* notebook = dynamic_cast<wxNotebook*>(frame->FindWindow(10093));
    notebook->SetSelection(1);
    testsupport::PumpEvents();
    ASSERT_EQ((std::vector<std::string>{first, second, shared}), Labels());
    Choice()->SetSelection(1);
    Tool(10102);
    EXPECT_EQ(1, Choice()->GetSelection()) << "the selected index stays";
    Choice()->SetSelection(0);
    wxCommandEvent chosen(wxEVT_CHOICE, 10048);
    Send(chosen);
    ASSERT_EQ((std::vector<std::string>{first, second, shared}), Labels());
    EXPECT_EQ(1, Choice()->GetPresentation(0)->origin);
    EXPECT_EQ(1, Choice()->GetPresentation(1)->origin);
    EXPECT_EQ(3, Choice()->GetPresentation(2)->origin);
    EXPECT_EQ(0, Choice()->GetSelection());
    EXPECT_EQ(2, Slides()->GetItemCount());
    EXPECT_EQ((std::set<std::string>{"1a2b", "31a2b9", "5e"}), LocalFolders());
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();

    // Cancel keeps everything; OK deletes the local folder and the site files
    // of this id only, and the same index stays selected.
    std::vector<std::string> asked;
    int answer = wxID_CANCEL;
    DialogAnswers answers([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        asked.push_back(box ? Narrow(box->GetCaption()) + ": " + Narrow(box->GetMessage()) : "?");
        return answer;
    });
    Tool(10071);
    EXPECT_EQ(3u, Choice()->GetCount());
    answer = wxID_OK;
    Tool(10071);
    const std::string question = Narrow(MessageBoxTitle()) + ": Do you want to delete the presentation '" + first + "'";
    EXPECT_EQ((std::vector<std::string>{question, question}), asked);
    EXPECT_EQ((std::vector<std::string>{second, shared}), Labels());
    EXPECT_EQ(0, Choice()->GetSelection());
    std::set<std::string> remaining = secondFiles;
    remaining.insert({"0-notes.xml", "Agenda.xml"});
    EXPECT_EQ(remaining, SiteSlides());
    EXPECT_EQ((std::set<std::string>{"31a2b9", "5e"}), LocalFolders());

    // The last entry goes: the new last is selected. The site's shared
    // presentation keeps its files on the site.
    Choice()->SetSelection(1);
    Tool(10071);
    EXPECT_EQ((std::vector<std::string>{second}), Labels());
    EXPECT_EQ(0, Choice()->GetSelection());
    EXPECT_EQ(5u, Files(site.Path("nslides")).size());
    EXPECT_EQ((std::set<std::string>{"31a2b9"}), LocalFolders());
    // The only entry goes: the slides list is empty and the tools are off.
    Tool(10071);
    EXPECT_EQ(0u, Choice()->GetCount());
    EXPECT_EQ(0, Slides()->GetItemCount());
    EXPECT_FALSE(SlideTools()->GetToolEnabled(10071));
    EXPECT_FALSE(SlideTools()->GetToolEnabled(10065));
    EXPECT_EQ((std::set<std::string>{"0-notes.xml", "Agenda.xml"}), SiteSlides());
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST_F(MainFrmPresentationsTest, AFailedImportLeavesNoEntryNoLocalFolderAndNoSiteFiles)
{
    struct Case {
        const char* name;
        bool cancelUpload;
        bool brokenSlide;
        bool slidesFolderIsFile;
        std::vector<std::string> messageStarts;
        const char* cause;  // under the first message's line, in its box
    };
    const Case cases[] = {
        {"upload cancelled", true, false, false, {}, nullptr},
        {"upload fails", false, false, true, {"Couldn't upload 'deck2'\n", "Couldn't list directory 'nslides'"},
         "\nCouldn't upload '"},
        {"slides unreadable", false, true, false, {"Couldn't import '"}, "'\nCouldn't read file '"},
    };
    EnterRoom(kRoomId);
    int deck = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "deck" + std::to_string(++deck);
        const std::string path = WriteDeck(folder, 2);
        if (c.brokenSlide) {
            ASSERT_TRUE(testsupport::WriteBytes(temp.File(folder + "/page2.jpg"), "not a picture"));
        }
        if (c.slidesFolderIsFile) {
            fs::remove_all(site.Path("room1/nslides"));
            ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/nslides"), ""));
        }
        dialogs.cancelUpload = c.cancelUpload;
        testsupport::MessageCapture messages;
        ImportThroughMenu(path);

        EXPECT_EQ(0u, Choice()->GetCount());
        EXPECT_EQ(0, Slides()->GetItemCount());
        EXPECT_TRUE(LocalFolders().empty()) << *LocalFolders().begin();
        if (!c.slidesFolderIsFile) {
            EXPECT_TRUE(SiteSlides().empty()) << *SiteSlides().begin();
        }
        ASSERT_EQ(c.messageStarts.size(), messages.texts.size()) << (messages.texts.empty() ? "" : messages.texts[0]);
        for (size_t i = 0; i < c.messageStarts.size(); ++i)
            EXPECT_EQ(0u, messages.texts[i].rfind(c.messageStarts[i], 0)) << messages.texts[i];
        if (c.cause) {
            EXPECT_NE(messages.texts[0].find(c.cause), std::string::npos) << messages.texts[0];
        }
        if (c.slidesFolderIsFile) {
            fs::remove(site.Path("room1/nslides"));
            fs::create_directories(site.Path("room1/nslides"));
        }
    }
}
