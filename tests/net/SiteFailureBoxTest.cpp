// Every failure text of the cause table shows whole in the program's box at
// its default size, in English and German: each line the box draws fits its
// text width with the box's own font, and no character is lost.
#include "net/SiteFailure.h"
#include "util/ReportBox.h"

#include "support/WxGuiTest.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

static auto* gui = testsupport::AddWxGuiEnvironment();

namespace {

wxString WithoutSpace(wxString text)
{
    for (const char* space : {" ", "\n"})
        text.Replace(space, "");
    return text;
}

// The catalog of language, as a user of it has it; false when it is missing.
bool UseLanguage(const char* language)
{
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(testsupport::RuntimeDir() + "/locale"));
    translations->SetLanguage(language);
    return translations->AddCatalog("dravo");
}

TEST(SiteFailureBoxTest, EveryCauseFitsTheBoxInEveryLanguage)
{
    // A host's address as long as they come, and a script's reply.
    const wxString address = "https://meetings.example-hosting-provider.com/conferences/weekly-team-rooms/"
                             "planning/2.0.31.0/nscript20310.php";
    std::vector<std::pair<SiteFailureCause, SiteFailurePlace>> kCases;
    for (SiteFailureCause cause : {
             SiteFailureCause::LoginRefused, SiteFailureCause::CodeRefused, SiteFailureCause::ProxyLoginRefused,
             SiteFailureCause::Forbidden, SiteFailureCause::NotFound, SiteFailureCause::NoConnection,
             SiteFailureCause::TimedOut, SiteFailureCause::Certificate, SiteFailureCause::SecureConnection,
             SiteFailureCause::StaleScripts, SiteFailureCause::Other, SiteFailureCause::None})
        kCases.push_back({cause, SiteFailurePlace::Room});
    // A site profile's check has words of its own for a refused login.
    kCases.push_back({SiteFailureCause::CodeRefused, SiteFailurePlace::SiteProfile});
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const bool loaded = UseLanguage(language);
        if (wxString(language) != "en") {
            ASSERT_TRUE(loaded);
        }
        for (const auto& [cause, place] : kCases) {
            SCOPED_TRACE(int(cause) * 10 + int(place));
            const wxString text =
                DescribeSiteFailure(cause, address, "ERROR: the folder 'planning' is not there", place) + "\n" +
                _("Couldn't open the meeting room.");
            auto* box = new ReportBox(nullptr, text, wxLOG_Error);
            const wxStaticText* shown = box->GetTextControl();
            const wxString label = shown->GetLabelText();
            EXPECT_EQ(WithoutSpace(label), WithoutSpace(text));
            int widest = 0;
            wxStringTokenizer lines(label, "\n", wxTOKEN_RET_EMPTY_ALL);
            while (lines.HasMoreTokens()) {
                const wxString line = lines.GetNextToken();
                widest = std::max(widest, shown->GetTextExtent(line).x);
                EXPECT_LE(shown->GetTextExtent(line).x, box->TextWidth()) << line;
            }
            // The text control holds every line, and the box holds the control.
            EXPECT_GE(shown->GetSize().x, widest);
            EXPECT_LE(shown->GetRect().GetRight(), box->GetClientSize().x);
            box->Destroy();
        }
        wxTranslations::Set(nullptr);
    }
}

// The box's caption joins the program's name and the kind of message as the
// language writes such words; and the toolbar's End and the menu's Exit,
// which a German text once named alike, stay apart.
TEST(SiteFailureBoxTest, CaptionsAndCommandWordsFitTheLanguage)
{
    const wxString savedName = wxTheApp->GetAppDisplayName();
    wxTheApp->SetAppDisplayName("Dravo");
    const struct {
        const char* language;
        const char* error;
        const char* warning;
    } cases[] = {{"en", "Dravo Error", "Dravo Warning"}, {"de", "Dravo-Fehler", "Dravo-Warnung"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const bool loaded = UseLanguage(c.language);
        if (std::string(c.language) != "en") {
            ASSERT_TRUE(loaded);
        }
        for (const auto& [level, title] : {std::pair{wxLOG_Error, c.error}, std::pair{wxLOG_Warning, c.warning}}) {
            auto* box = new ReportBox(nullptr, "Couldn't read file 'a'.", level);
            EXPECT_EQ(box->GetTitle().utf8_string(), title);
            box->Destroy();
        }
        EXPECT_NE(wxGetTranslation("End"), wxGetTranslation("Exit"));
        wxTranslations::Set(nullptr);
    }
    wxTheApp->SetAppDisplayName(savedName);
}

}  // namespace
