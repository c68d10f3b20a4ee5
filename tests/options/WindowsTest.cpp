// The HTML pane and the about, splash and tip windows.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/html/htmlcell.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/translation.h>
#include <wx/testing.h>
#include <wx/stattext.h>

#include "options/AboutDlg.h"
#include "options/HtmWindow.h"
#include "options/SplashDlg.h"
#include "options/TipDlg.h"
#include "support/TestSupport.h"
#include "support/WxTestEnvironment.h"

namespace {

// The initializer runs during static initialization, ahead of the tests, and its result is kept so
// that the fixture can check it.
const bool registered = testsupport::RegisterWxEnvironment(false);

// Shipped pages are found through the program's layout, whatever the
// working folder.
class OptionsWindowsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is created when
    // registration did not succeed.
    void SetUp() override { ASSERT_TRUE(registered); }
};

}  // namespace

TEST_F(OptionsWindowsTest, SplashShowsTheProductPage)
{
    auto* splash = new NSplashDlg(nullptr, 13680, wxEmptyString);
    EXPECT_EQ(splash->GetId(), 13680);
    // The page has to be loaded before the title and text checks below, which read what the pane
    // has parsed.
    EXPECT_TRUE(LoadAboutPage(splash->GetHtmlWindow()));
    EXPECT_EQ(splash->GetHtmlWindow()->GetOpenedPageTitle(), "Dravo");
    EXPECT_TRUE(splash->GetHtmlWindow()->ToText().Contains("Web conferencing"));
    EXPECT_EQ(splash->GetHtmlWindow()->GetName(), "htmlWindow");
    EXPECT_EQ(splash->GetHtmlWindow()->GetSize(), wxSize(350, 320));
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(splash->HasFlag(wxCAPTION));
    splash->GetVersionText()->SetLabel("2.0.31.0");
    splash->GetStatusText()->SetLabel("Starting...");
    splash->Show();
    testsupport::PumpEvents();
    // Destroying a top-level window only queues it for deletion; pumping events afterwards lets
    // wxWidgets carry that out before the next test.
    splash->Destroy();
    testsupport::PumpEvents();
}

namespace {

// Checks what the About box shows, then closes it.
class AboutContents : public wxExpectModalBase<NAboutDlg, AboutContents> {
public:
    AboutContents(bool& shown, const char* title = "About Dravo", const char* text = "Web conferencing")
        : shown_(shown), title_(title), text_(text)
    {
    }

protected:
    // Called in place of the modal loop: the value returned here becomes the result of ShowModal,
    // so the box ends without user input.
    int OnInvoked(NAboutDlg* dialog) const override
    {
        shown_ = true;
        // The expected strings are UTF-8 bytes and may hold umlauts, so they are converted
        // explicitly instead of through the current locale.
        EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8(title_));
        EXPECT_EQ(dialog->GetHtmlWindow()->GetOpenedPageTitle(), "Dravo");
        const wxString text = dialog->GetHtmlWindow()->ToText();
        EXPECT_TRUE(text.Contains(wxString::FromUTF8(text_))) << text;
        // The version follows the page's text: no blank area between them.
        const wxHtmlContainerCell* page = dialog->GetHtmlWindow()->GetInternalRepresentation();
        // The laid-out page height is compared with the pane's height, allowing 20 pixels of
        // slack: a page 300 high passes in a pane of up to 320.
        EXPECT_LE(dialog->GetHtmlWindow()->GetSize().y, page->GetHeight() + 20);
        // Nor below the Close button.
        const wxWindow* close = dialog->FindWindow(wxID_CANCEL);
        // GetBottom gives the button's last pixel row. With a button at y 360, 25 high, that is
        // 384, so a client height of 400 leaves 16 and passes.
        EXPECT_LE(dialog->GetClientSize().y - close->GetRect().GetBottom(), 20);
        EXPECT_EQ(dialog->GetVersionText()->GetLabel(), "2.0.31.0");
        EXPECT_EQ(dialog->GetVendorText()->GetLabel(), "Example Reseller");
        return wxID_CANCEL;
    }

private:
    // A reference, because OnInvoked is const and the result must reach the test's own variable.
    // That variable has to outlive this object.
    bool& shown_;
    const char* title_;
    const char* text_;
};

}  // namespace

TEST_F(OptionsWindowsTest, AboutBoxShowsPageVersionAndVendor)
{
    bool shown = false;
    wxTEST_DIALOG(ShowAboutBox(nullptr, "Dravo", "2.0.31.0", "Example Reseller", wxNullIcon), AboutContents(shown));
    // Stays false unless OnInvoked ran for an NAboutDlg, so this proves that the checks inside it
    // were really made.
    EXPECT_TRUE(shown);
}

// A German user reads the page in German, as the rest of the box.
TEST_F(OptionsWindowsTest, AboutBoxSpeaksTheInterfaceLanguage)
{
    auto* german = new wxTranslations;
    // Set takes ownership of the object, so the test must not delete it.
    wxTranslations::Set(german);  // the program's catalogs, as a German user has them
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(testsupport::RuntimeDir() + "/locale");  // the run-time folder's
    // The language is chosen before AddCatalog, which uses it to decide which translation to load.
    german->SetLanguage("de");
    // The result is only asserted after the translations are reset; an ASSERT here would return
    // early and leave German active for later tests.
    const bool catalog = german->AddCatalog("dravo");
    bool shown = false;
    if (catalog) {
        wxTEST_DIALOG(ShowAboutBox(nullptr, "Dravo", "2.0.31.0", "Example Reseller", wxNullIcon),
                      AboutContents(shown, "Über Dravo", "Webkonferenzen für Gastgeber von Besprechungen."));
    }
    // Deletes the German translations and ends their effect on the tests that follow.
    wxTranslations::Set(nullptr);
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(shown);
}

TEST_F(OptionsWindowsTest, AboutBoxClosesOnEscAndLinesUpItsRows)
{
    auto* about = new NAboutDlg(nullptr, wxID_ANY, "About Dravo");
    about->GetVersionText()->SetLabel("2.0.31.0");
    about->GetVendorText()->SetLabel("Example Reseller");
    // The labels changed after construction, so the sizers must run again before positions are
    // compared.
    about->Layout();
    about->Show();
    testsupport::PumpEvents();

    // The two rows line up: values start at one x, labels end at one x.
    const wxWindowList& children = about->GetChildren();
    wxWindow* versionLabel = nullptr;
    wxWindow* vendorLabel = nullptr;
    // The two captions are found by their text among the dialog's direct children; a pointer left
    // null stops the test before it is used.
    for (wxWindow* child : children) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            if (label->GetLabel() == "Version:")
                versionLabel = label;
            if (label->GetLabel() == "Vendor:")
                vendorLabel = label;
        }
    }
    ASSERT_TRUE(versionLabel && vendorLabel);
    EXPECT_EQ(about->GetVersionText()->GetPosition().x, about->GetVendorText()->GetPosition().x);
    // Captions of different widths share a right edge: one at x 10, 60 wide, and one at x 20, 50
    // wide, both end at 69.
    EXPECT_EQ(versionLabel->GetRect().GetRight(), vendorLabel->GetRect().GetRight());
    EXPECT_LT(versionLabel->GetPosition().y, vendorLabel->GetPosition().y);

    // Esc reaches the dialog from the HTML pane, which holds the focus.
    about->GetHtmlWindow()->SetFocus();
    // A char hook event travels up through the parents, so sending it to the pane tests the route
    // to the dialog as well as its reaction.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(about->GetHtmlWindow());
    about->GetHtmlWindow()->GetEventHandler()->ProcessEvent(escape);
    testsupport::PumpEvents();
    EXPECT_FALSE(about->IsShown());
    about->Destroy();
    testsupport::PumpEvents();
}

// Without a vendor the line is left out; a Close button ends the box as Cancel.
TEST_F(OptionsWindowsTest, AboutBoxWithoutVendorAndItsCloseButton)
{
    auto* about = new NAboutDlg(nullptr, wxID_ANY, "About Dravo");
    about->SetVendor(wxString());
    about->Show();
    testsupport::PumpEvents();
    EXPECT_FALSE(about->GetVendorText()->IsShown());
    // Passes whether the caption was hidden or is absent altogether; only a visible one fails.
    for (wxWindow* child : about->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            EXPECT_FALSE(label->GetLabel() == "Vendor:" && label->IsShown());
        }
    }
    auto* close = dynamic_cast<wxButton*>(about->FindWindow(wxID_CANCEL));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(close);
    close->GetEventHandler()->ProcessEvent(click);
    testsupport::PumpEvents();
    // The box was shown modelessly, so closing it merely hides it and the test still has to
    // destroy it.
    EXPECT_FALSE(about->IsShown());
    about->Destroy();
    testsupport::PumpEvents();
}

TEST_F(OptionsWindowsTest, OutsideLinksGoToTheSystemOthersStayInThePane)
{
    // A recording xdg-open first on PATH stands for the user's programs.
    testsupport::TempDir temp;
    const std::string record = temp.File("opened.txt");
    const std::string fake = temp.File("xdg-open");
    // Each call appends its first argument as one line, which is why the expected text below ends
    // in a newline.
    ASSERT_TRUE(testsupport::WriteBytes(fake, "#!/bin/sh\necho \"$1\" >> '" + record + "'\n"));
    chmod(fake.c_str(), 0755);
    testsupport::EnvGuard env;
    // The old PATH is kept behind the temporary folder, so other programs are still found.
    env.Set("PATH", temp.Path() + ":" + getenv("PATH"));
    ASSERT_TRUE(testsupport::WriteBytes(temp.File("first.html"), "<html><title>First</title></html>"));
    ASSERT_TRUE(testsupport::WriteBytes(temp.File("second.html"), "<html><title>Second</title></html>"));

    struct Case {
        const char* href;
        const char* opened;  // what the system is given; "" when the pane loads it
    };
    const Case cases[] = {
        {"WWW.Example.com", "http://WWW.Example.com"},
        {"http://example.com/a", "http://example.com/a"},
        {"mailto:host@example.com", "mailto:host@example.com"},
        {"about://blank", "about://blank"},
        {"second.html", ""},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pane");
    auto* pane = new NHtmWindow(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        // Emptied for each case, or the previous link's line would end the wait at once.
        testsupport::WriteBytes(record, "");
        // Reloading gives each case the same starting title and the base folder against which
        // "second.html" is resolved.
        ASSERT_TRUE(pane->LoadPage(temp.File("first.html")));
        pane->OnLinkClicked(wxHtmlLinkInfo(c.href));
        if (*c.opened) {
            // The opener is a separate process, so its line arrives some time after the click;
            // events are pumped while waiting.
            EXPECT_EQ(testsupport::WaitForRecord(
                          record, [](const std::string& text) { return !text.empty(); }, testsupport::PumpOnce),
                      std::string(c.opened) + "\n");
            EXPECT_EQ(pane->GetOpenedPageTitle(), "First");
        } else {
            EXPECT_EQ(pane->GetOpenedPageTitle(), "Second");
            EXPECT_EQ(testsupport::ReadBytes(record), "");
        }
    }
    frame->Destroy();
    testsupport::PumpEvents();
}

TEST_F(OptionsWindowsTest, TipHidesWhenTheMouseComesOverIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sharing");
    auto* tip = new NTipDlg(frame, wxID_ANY, wxEmptyString);
    EXPECT_EQ(tip->GetBackgroundColour(), wxColour(251, 254, 216));
    tip->GetText()->SetLabel("Sharing is paused");
    tip->Show();
    EXPECT_TRUE(tip->IsShown());
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(tip);
    // The handler runs before this call returns, so the tip's state can be checked without pumping
    // events.
    tip->ProcessWindowEvent(enter);
    EXPECT_FALSE(tip->IsShown());
    // The tip is a child of the frame and goes with it.
    frame->Destroy();
    testsupport::PumpEvents();
}
