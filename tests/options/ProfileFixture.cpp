/*
 * Prepares the surroundings of the profile tests: a wxWidgets program with its image handlers and,
 * for each test, a fresh home folder whose settings store serves as the global configuration.
 * SetUp redirects the environment before it opens the store, and TearDown hands back the former
 * configuration before it destroys the store. The free functions build the dialog, run a callback
 * inside its modal loop, send it button commands and write the picture files that the tests
 * select. Stored values are read through a newly opened store, so tests see what reached the file
 * and not what the dialog's store holds in memory.
 */
#include "ProfileFixture.h"

#include "support/WxGuiTest.h"

#include <sys/stat.h>
#include <wx/config.h>

// One toolkit for the whole program, with the image handlers the program registers.
static auto* const gui = testsupport::AddWxGuiEnvironment();

namespace {

class ImageHandlers : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A handler is added only when none is found for its type; wxImage takes ownership of the
        // ones it is given.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
            wxImage::AddHandler(new wxGIFHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
            wxImage::AddHandler(new wxBMPHandler);
    }
};

// Statics of one source file are initialised in order of definition, so gui above comes first.
// Googletest owns the registered environment and deletes it.
auto* const handlers = ::testing::AddGlobalTestEnvironment(new ImageHandlers);

}  // namespace

void PrivateHome::SetUp()
{
    // All these variables must be set before SettingsStore::Open below, or the store could be
    // looked up in the real user's folders.
    env_.Set("HOME", home_.Path());
    env_.Set("XDG_CONFIG_HOME", home_.File("config"));
    env_.Set("XDG_CACHE_HOME", home_.File("cache"));
    env_.Set("XDG_DATA_HOME", home_.File("data"));
    // The XDG rules require the run-time folder to be accessible to its owner alone, hence mode
    // 0700.
    mkdir(home_.File("run").c_str(), 0700);
    env_.Set("XDG_RUNTIME_DIR", home_.File("run"));
    store_ = SettingsStore::Open("dravo", "Olvessa");
    previous_ = wxConfigBase::Set(store_.get());
}

void PrivateHome::TearDown()
{
    // An error that no test announced fails here, and so does an announced one that did not occur.
    EXPECT_EQ(log_.Errors().size(), expectedErrors_);
    // The global pointer has to leave store_ before reset deletes the object.
    wxConfigBase::Set(previous_);
    store_.reset();
}

std::unique_ptr<SettingsStore> PrivateHome::Reopen() const
{
    return SettingsStore::Open("dravo", "Olvessa");
}

std::string PrivateHome::Stored(const char* key) const
{
    auto store = Reopen();
    wxString value;
    // Read returns false for an absent key, which keeps "(missing)" apart from a key stored with
    // an empty text.
    if (!store->Read(wxString("/Profile/") + key, &value))
        return "(missing)";
    return value.utf8_string();
}

NProfileDlg* MakeProfileDialog()
{
    // There is no parent window to delete the dialog, so each test calls Destroy itself.
    return new NProfileDlg(nullptr, 11100, "Profile", wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
}

// The callback is queued before ShowModal blocks and is run by the dialog's event loop. It has to
// end the dialog itself, or ShowModal does not return.
int ShowAndAct(wxDialog* dialog, std::function<void()> act)
{
    dialog->CallAfter(std::move(act));
    return dialog->ShowModal();
}

void ClickButton(wxDialog* dialog, int id)
{
    // ProcessEvent runs the handlers before it returns, so a test can check their effect on its
    // next line. The event goes straight to the dialog, so the button's own state, such as being
    // disabled, plays no part.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(event);
}

void DrawPicture(const std::string& path, int width, int height, const std::vector<Block>& blocks)
{
    std::vector<std::string> argv = {"convert", "-size", std::to_string(width) + "x" + std::to_string(height),
                                     "xc:blue"};
    for (const Block& b : blocks) {
        // Both corners belong to the rectangle, so 0, 0, 95, 95 fills a 96 x 96 picture
        // completely.
        argv.insert(argv.end(), {"-fill", b.colour, "-draw",
                                 "rectangle " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " " +
                                     std::to_string(b.x1) + "," + std::to_string(b.y1)});
    }
    // Plain 24-bit BMP: every pixel as drawn.
    argv.insert(argv.end(), {"-type", "TrueColor"});
    // The prefix selects the BMP variant: "a/first.bmp" becomes "BMP3:a/first.bmp", while
    // "small.jpg" is passed unchanged. The length test keeps the substr position from wrapping
    // below zero.
    argv.push_back(path.size() > 4 && path.substr(path.size() - 4) == ".bmp" ? "BMP3:" + path : path);
    std::string output;
    ASSERT_EQ(testsupport::RunCommand(argv, &output), 0) << output;
}

int OnlyProfileDialogs::Enter(wxDialog* dialog)
{
    // wxID_NONE lets the dialog appear as usual. Any other value becomes the result of its
    // ShowModal without showing it, so an unexpected box cannot block the test run.
    if (wxDynamicCast(dialog, NProfileDlg))
        return wxID_NONE;
    ADD_FAILURE() << "unexpected dialog \"" << dialog->wxTopLevelWindow::GetTitle().utf8_string() << "\"";
    return wxID_CANCEL;
}

void WriteColumnBmp(const std::string& path, int height, int firstLime, int lastLime)
{
    // Appends the lowest byte first: 30000 is 0x7530, so four bytes come out as 30 75 00 00.
    auto le = [](std::string& out, unsigned long value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((value >> (8 * i)) & 0xFF));
    };
    const unsigned long rowBytes = 4;  // one pixel, padded to four bytes
    std::string bytes = "BM";
    // The headers take 14 + 40 = 54 bytes and each row 4, so a height of 30000 gives a file size
    // of 120054.
    le(bytes, 54 + rowBytes * height, 4);
    le(bytes, 0, 4);
    le(bytes, 54, 4);
    le(bytes, 40, 4);
    le(bytes, 1, 4);
    le(bytes, height, 4);
    le(bytes, 1, 2);
    le(bytes, 24, 2);
    le(bytes, 0, 4);
    le(bytes, rowBytes * height, 4);
    le(bytes, 2835, 4);
    le(bytes, 2835, 4);
    le(bytes, 0, 4);
    le(bytes, 0, 4);
    // Rows are stored bottom-up, pixels as blue, green, red.
    for (int row = height - 1; row >= 0; --row) {
        // The explicit length of 4 is needed because the literals contain zero bytes, at which a
        // plain C string would end.
        if (row < firstLime)
            bytes.append("\x00\x00\xFF\x00", 4);
        else if (row <= lastLime)
            bytes.append("\x00\xFF\x00\x00", 4);
        else
            bytes.append("\xFF\x00\x00\x00", 4);
    }
    ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
}
