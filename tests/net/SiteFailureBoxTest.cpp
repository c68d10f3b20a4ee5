// Every failure text of the cause table shows whole in the program's box at
// its default size, in English and German: each line the box draws fits its
// text width with the box's own font, and no character is lost.
#include "net/SiteFailure.h"
#include "util/ReportBox.h"

#include "support/WxGuiTest.h"

#include <algorithm>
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

TEST(SiteFailureBoxTest, EveryCauseFitsTheBoxInEveryLanguage)
{
    // A host's address as long as they come, and a script's reply.
    const wxString address = "https://meetings.example-hosting-provider.com/conferences/weekly-team-rooms/"
                             "planning/2.0.31.0/nscript20310.php";
    const SiteFailureCause causes[] = {
        SiteFailureCause::LoginRefused, SiteFailureCause::CodeRefused,     SiteFailureCause::ProxyLoginRefused,
        SiteFailureCause::Forbidden,    SiteFailureCause::NotFound,        SiteFailureCause::NoConnection,
        SiteFailureCause::TimedOut,     SiteFailureCause::Certificate,     SiteFailureCause::SecureConnection,
        SiteFailureCause::StaleScripts, SiteFailureCause::Other,           SiteFailureCause::None,
    };
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(testsupport::RuntimeDir() + "/locale"));
        translations->SetLanguage(language);
        const bool loaded = translations->AddCatalog("dravo");
        if (wxString(language) != "en") {
            ASSERT_TRUE(loaded);
        }
        for (SiteFailureCause cause : causes) {
            SCOPED_TRACE(int(cause));
            const wxString text = DescribeSiteFailure(cause, address, "ERROR: the folder 'planning' is not there") +
                                  "\n" + _("Couldn't open the meeting room.");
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

}  // namespace
