// Viewer backgrounds: the file both ways and in both zoom forms, the list of a
// folder with an unreadable file in it, and the dialog's refusal of an empty
// name (GUI, under Xvfb).
#include "room/BackgroundFile.h"
#include "room/NBackgroundDlg.h"
#include "room/NRoomDlg.h"
#include "support/ProgramLogFile.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

using namespace testsupport;

namespace {

// The initialiser runs before main, so the GUI environment is registered ahead of every test here;
// nothing in the file reads the pointer afterwards.
auto* const gui = AddWxGuiEnvironment();

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// The checks are non-fatal, so one wrong field still lets the others be reported. The text in what
// tells which of the three zooms failed, since the failure lines all point into this helper.
void ExpectZoom(const BackgroundZoom& zoom, int x, int y, int scale, int steps, const char* what)
{
    EXPECT_EQ(zoom.x, x) << what;
    EXPECT_EQ(zoom.y, y) << what;
    EXPECT_EQ(zoom.scale, scale) << what;
    EXPECT_EQ(zoom.steps, steps) << what;
}

class Backgrounds : public ::testing::Test {
protected:
    // Ends with a slash, like the "missing/" folder in the list test; the file names go beside it
    // without one.
    wxString Folder() const { return Wide(dir.Path() + "/"); }
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempDir dir;
};

TEST_F(Backgrounds, EveryFieldComesBack)
{
    BackgroundFile written(Folder(), "1.xml");
    // Holds the characters that XML gives a meaning to. Written unescaped, the first quote would
    // end the attribute and the rest would break the file.
    written.name = "Blue & <Sky> \"one\"";
    written.waitFile = "wait 1.jpg";
    written.startFile = "start.jpg";
    // The order is x, y, scale, steps, as in ExpectZoom. The three zooms differ in every field, so
    // values swapped between zooms or fields would show.
    written.whiteboardZoom = {10, -20, 150, 3};
    written.slideZoom = {-1, 2, 75, -4};
    // x and y need a 32-bit int, while scale and steps sit at the two ends of the signed 16-bit
    // range, the largest values that come back unchanged.
    written.screenZoom = {2000000000, -2000000000, 32767, -32768};
    ASSERT_TRUE(written.Save());
    // A second parser judges the file, so a mistake that Save and Load share can't hide. The exit
    // code is 0 only for well-formed XML; a machine without xmllint fails here too.
    EXPECT_EQ(std::system(("xmllint --noout " + dir.File("1.xml")).c_str()), 0) << ReadBytes(dir.File("1.xml"));

    // A second object, so that the values compared below can only have come from the file.
    BackgroundFile read(Folder(), "1.xml");
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(Narrow(read.name), Narrow(written.name));
    EXPECT_EQ(Narrow(read.waitFile), "wait 1.jpg");
    EXPECT_EQ(Narrow(read.startFile), "start.jpg");
    ExpectZoom(read.whiteboardZoom, 10, -20, 150, 3, "whiteboard");
    ExpectZoom(read.slideZoom, -1, 2, 75, -4, "slide");
    ExpectZoom(read.screenZoom, 2000000000, -2000000000, 32767, -32768, "screen");
}

TEST_F(Backgrounds, ElementFormDefaultsAndRefusedPictures)
{
    // The numbers matter only in rows that load; the loop leaves a refused row before comparing
    // them. A zoom that is absent altogether has scale 100. In the third row 65546 - 65536 = 10.
    struct Case {
        const char* text;
        bool loads;
        int whiteboardScale;
        int slideX;
        int screenSteps;
        int slideScale;  // a zoom given without scale has 0
    } cases[] = {
        // The element form of older files, a later element winning.
        {"<background name=\"a\"><whiteboard x=\"1\" scale=\"50\"/><slide x=\"7\"/><screen steps=\"2\"/>"
         "<slide x=\"9\"/></background>",
         true, 50, 9, 2, 0},
        {"<background name=\"a\"/>", true, 100, 0, 0, 100},
        // 16-bit values keep their low bits; a text is 0.
        {"<background><zoom name=\"whiteboard\" scale=\"65546\"/><zoom name=\"screen\" steps=\"x\"/></background>",
         true, 10, 0, 0, 100},
        {"<background waitFile=\"../../secret.jpg\"/>", false, 100, 0, 0, 100},
        {"<background startFile=\"/etc/passwd\"/>", false, 100, 0, 0, 100},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(dir.File("b.xml"), c.text));
        // The same file is rewritten for each row, but the object is new, so no value is left over
        // from the row before.
        BackgroundFile file(Folder(), "b.xml");
        EXPECT_EQ(file.Load(), c.loads) << c.text;
        if (!c.loads) {
            // A refused path must not stay behind in the object either, where a caller that
            // ignores the result could use it.
            EXPECT_TRUE(file.waitFile.empty() && file.startFile.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(file.whiteboardZoom.scale, c.whiteboardScale) << c.text;
        EXPECT_EQ(file.slideZoom.x, c.slideX) << c.text;
        EXPECT_EQ(file.screenZoom.steps, c.screenSteps) << c.text;
        EXPECT_EQ(file.slideZoom.scale, c.slideScale) << c.text;
    }
}

TEST_F(Backgrounds, ListSkipsAndLogsAnUnreadableFile)
{
    // Has to exist before the load whose message is looked for below.
    ProgramLogFile log;
    std::vector<BackgroundFile*> list;
    LoadBackgroundList(Folder(), list);
    EXPECT_TRUE(list.empty()) << "an empty folder";
    // A leftover entry: the next load must drop it, or three names would be found instead of two.
    list.push_back(new BackgroundFile(Folder(), "stale.xml"));

    ASSERT_TRUE(WriteBytes(dir.File("1.xml"), "<background name=\"One\"/>"));
    // The tag is never closed, so parsing fails here, and "3.xml" must still be listed after it.
    ASSERT_TRUE(WriteBytes(dir.File("2.xml"), "<background name=\"Two\""));
    ASSERT_TRUE(WriteBytes(dir.File("3.xml"), "<background name=\"Three\"/>"));
    // The content would load as a background, so only the file's name can keep "Four" out of the
    // list.
    ASSERT_TRUE(WriteBytes(dir.File("notes.txt"), "<background name=\"Four\"/>"));
    LoadBackgroundList(Folder(), list);
    std::vector<std::string> names;
    for (BackgroundFile* b : list) names.push_back(Narrow(b->name));
    // Sorted because this test makes no claim about the order of the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Three"}));
    EXPECT_NE(log.Text().find("Couldn't load background from file '" + dir.File("2.xml") + "'."), std::string::npos)
        << log.Text();
    // A folder that doesn't exist must also empty the list, which still holds two entries from the
    // load before.
    LoadBackgroundList(Wide(dir.File("missing/")), list);
    EXPECT_TRUE(list.empty());
}

// The program ships a few backgrounds, listed by name, whose pictures are
// real JPEG files beside them.
TEST(RoomBackground, ShippedBackgroundsAreListedWithTheirPictures)
{
    const wxString folder = wxString::FromUTF8(RuntimeDir()) + "/" + kShippedBackgroundFolder;
    std::vector<BackgroundFile*> list;
    LoadBackgroundList(folder, list);
    std::vector<std::string> names;
    for (const BackgroundFile* background : list) {
        names.push_back(Narrow(background->name));
        // ImageMagick reads each picture as a JPEG.
        for (const wxString& picture : {background->waitFile, background->startFile}) {
            std::string output;
            // The folder and the picture name are joined as they are, so the shipped folder's name
            // must end with a slash.
            EXPECT_EQ(RunCommand({"identify", "-format", "%m", Narrow(folder + picture)}, &output), 0);
            EXPECT_EQ(output, "JPEG") << Narrow(picture);
        }
        EXPECT_EQ(background->slideZoom.scale, 100);
    }
    // Compared without sorting: here the order of the list is part of what is tested.
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Grey"}));
    for (BackgroundFile* background : list)
        delete background;
}

TEST(RoomBackground, PresetAndFoundByExactName)
{
    // Both live on the stack and the list only points at them, so they must outlive the dialog
    // that looks them up.
    BackgroundFile one(wxString(), "1.xml"), two(wxString(), "2.xml");
    one.name = "One";
    two.name = "Two";
    std::vector<BackgroundFile*> list{&one, &two};
    // Set before the dialog is made, because the preset name is read straight after construction.
    SetViewerBackgrounds(&list);
    {
        NRoomDlg room(nullptr);
        EXPECT_EQ(Narrow(room.viewerbg), "One");
        EXPECT_EQ(room.FindViewerBackground(), &one);
        room.viewerbg = "Two";
        EXPECT_EQ(room.FindViewerBackground(), &two);
        // Case counts: "two" doesn't match "Two", and no match gives null rather than the first
        // entry.
        room.viewerbg = "two";
        EXPECT_EQ(room.FindViewerBackground(), nullptr);
    }
    // Takes the pointer to this test's local list back before the list goes out of scope.
    SetViewerBackgrounds(nullptr);
    NRoomDlg room(nullptr);
    EXPECT_EQ(Narrow(room.viewerbg), "");
    room.viewerbg = "One";
    EXPECT_EQ(room.FindViewerBackground(), nullptr);
}

TEST(BackgroundDialog, OkNeedsAName)
{
    NBackgroundDlg dialog(nullptr, wxID_ANY, "Background");
    auto* name = wxDynamicCast(dialog.FindWindow(NBackgroundDlg::ID_NAME), wxTextCtrl);
    ASSERT_NE(name, nullptr);
    // ProcessEvent runs the handler before it returns, so the dialog's state can be read right
    // after a click.
    auto clickOk = [&dialog]() {
        wxCommandEvent event(wxEVT_BUTTON, NBackgroundDlg::ID_OK);
        event.SetEventObject(dialog.FindWindow(NBackgroundDlg::ID_OK));
        dialog.GetEventHandler()->ProcessEvent(event);
    };
    bool stayedOpen = false;
    // Queued before ShowModal, which blocks, and run from its event loop. The first click comes
    // with the name still empty and must leave the dialog modal; the second, with a name set, ends
    // ShowModal.
    dialog.CallAfter([&]() {
        clickOk();
        stayedOpen = dialog.IsModal();
        name->SetValue("Evening & <dusk>");
        clickOk();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen) << "OK closed the dialog without a name";
    EXPECT_EQ(Narrow(dialog.name), "Evening & <dusk>");
    EXPECT_TRUE(dialog.waitFile.empty());
}

}  // namespace
