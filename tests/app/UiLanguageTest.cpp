/*
 * Checks how language names, codes, catalog folders and .po headers resolve to languages, and what
 * choosing an interface language does to translations, dates and message boxes. A global
 * environment starts the toolkit once for the whole run, since message boxes and translation
 * lookups depend on it. The selection tests share a fixture that answers dialogs through a hook,
 * owns a temporary folder and controls the environment variables. They set up files and variables
 * first, then call the code under test, then look at translated text and at the boxes recorded.
 */
#include "app/UiLanguage.h"

#include "support/TestSupport.h"
#include "support/WxGuiTest.h"
#include "util/MessageBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/datetime.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

using namespace testsupport;

namespace {

// The test framework owns this object, runs SetUp before the first test and TearDown after the
// last, so the tests share one toolkit start.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Writable, because an argument vector holds non-const pointers, and static, so that the
        // pointer stays valid after SetUp returns.
        static char name[] = "app_language_tests";
        StartWxGui(new wxApp, name);
    }
    void TearDown() override { wxEntryCleanup(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Answers every message box with OK and keeps what it said.
class MessageBoxes : public wxModalDialogHook {
public:
    // Holds copies as UTF-8, so the texts can be compared after the dialog is gone.
    struct Box {
        std::string message, caption;
        long style;
    };
    // In order of appearance. Tests that go through several cases clear it between them, so that a
    // count of 1 refers to the current case.
    std::vector<Box> shown;

    // The toolkit keeps a plain pointer to the hook, so registration has to end with the object's
    // life.
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }

protected:
    // A result other than wxID_NONE makes ShowModal return it at once without showing the dialog,
    // so no test waits for a user. A dialog of another kind fails the test but is dismissed the
    // same way.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        EXPECT_NE(box, nullptr) << "an unexpected kind of dialog";
        if (box)
            shown.push_back({std::string(box->GetMessage().utf8_str()), std::string(box->GetTitle().utf8_str()),
                             box->GetMessageDialogStyle()});
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

std::string Catalogs()
{
    return RuntimeDir() + "/locale";
}

// Looks the text up in the catalogs loaded at the moment. Without a translation the text itself
// comes back, which is how the tests recognise English.
std::string Tr(const char* text)
{
    return std::string(wxGetTranslation(text).utf8_str());
}

// The system's language comes from the environment alone.
void SystemLanguage(EnvGuard& env, const std::string& lang)
{
    // These three take precedence over LANG, so one left over from the caller's shell would hide
    // the value set below.
    env.Unset("LC_ALL");
    env.Unset("LC_MESSAGES");
    env.Unset("LANGUAGE");
    env.Set("LANG", lang);
}

TEST(LanguageTable, IdsByDescription)
{
    // A full description wins over a partial one, and case counts. "English (U" falls to Uganda,
    // which stands before the United Kingdom in the table, while "german" matches nothing.
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"English", wxLANGUAGE_ENGLISH_US},
        {"English (United Kingdom)", wxLANGUAGE_ENGLISH_UK},
        {"German", wxLANGUAGE_GERMAN},
        {"Chinese", wxLANGUAGE_CHINESE},
        {"French", wxLANGUAGE_FRENCH},
        // Otherwise the first description in table order that holds the text.
        {"Germ", wxLocale::FindLanguageInfo("ksh_DE")->Language},
        {"English (U", wxLANGUAGE_ENGLISH_UGANDA},
        {"german", wxLANGUAGE_UNKNOWN},
        {"Klingonish", wxLANGUAGE_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLanguageId(c.name), c.id) << c.name;

    EnvGuard env;
    for (auto [lang, canonical] : {std::pair{"de_DE.UTF-8", "de_DE"}, {"fr_FR.UTF-8", "fr_FR"}}) {
        SystemLanguage(env, lang);
        // An empty name asks for the system's language. LANG=de_DE.UTF-8 has to come out as de_DE,
        // without the encoding.
        const wxLanguageInfo* info = wxLocale::GetLanguageInfo(GetLanguageId(""));
        ASSERT_NE(info, nullptr) << lang << ": is the locale installed (locales-all)?";
        EXPECT_EQ(info->CanonicalName, canonical);
    }
}

TEST(LanguageTable, InfoByCode)
{
    int id = -1;
    const wxLanguageInfo* info = FindLanguageInfo("zh_CN", &id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(id, wxLANGUAGE_CHINESE_SIMPLIFIED);
    EXPECT_EQ(info->Language, wxLANGUAGE_CHINESE_SIMPLIFIED);
    // A bare code gives the language without a country, a code with a country gives the regional
    // entry: "de" is German, "de_AT" is German (Austria).
    for (auto [code, expected] : {std::pair{"de", "German"}, {"fr", "French"}, {"de_AT", "German (Austria)"}}) {
        info = FindLanguageInfo(code, &id);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(info->Description, expected) << code;
        EXPECT_EQ(id, info->Language);
    }
    EXPECT_EQ(FindLanguageInfo("CVS", &id), nullptr);
    // A failed lookup resets the id; it still held the one for de_AT from the loop above.
    EXPECT_EQ(id, 0);
}

TEST(LanguageTable, AllLanguagesWithoutRegionalVariants)
{
    wxArrayString all;
    // An entry already in the array must survive in first place: the list is appended to, not
    // replaced.
    all.push_back("kept");
    ListAllLanguages(all);
    EXPECT_EQ(all[0], "kept");
    for (const char* kept : {"German", "French", "Chinese (Simplified)", "Chinese (Traditional)", "English",
                             "Norwegian Bokmål (Norway)", "Norwegian Nynorsk (Norway)"})
        EXPECT_NE(all.Index(wxString::FromUTF8(kept)), wxNOT_FOUND) << kept;
    for (const char* gone : {"English (United Kingdom)", "German (Austria)", "French (Canada)"})
        EXPECT_EQ(all.Index(gone), wxNOT_FOUND) << gone;
    // Parentheses normally mark a region. The exceptions are the two Chinese scripts and the
    // Norwegian forms, which are languages to choose between.
    for (const auto& d : all)
        EXPECT_TRUE(!d.Contains("(") || d.Contains("Traditional") || d.Contains("Simplified") ||
                    d.Contains("Norwegian"))
            << d;
}

TEST(LanguageFiles, InstalledLanguagesAreTheFoldersWithTheCatalog)
{
    // The build's layout, and the system's catalog folder shared with other
    // programs (only the languages with our catalog count).
    TempDir dir;
    // Parents come before their LC_MESSAGES folders, because mkdir creates one level at a time.
    for (const char* sub : {"de", "fr", "pt", "pt/LC_MESSAGES", "it", "it/LC_MESSAGES", "CVS", ".hidden-de"})
        mkdir(dir.File(sub).c_str(), 0755);
    // The catalog counts directly in the language folder (de, fr) or under LC_MESSAGES (pt).
    // Italian has only another program's catalog, and CVS and the hidden folder are no language
    // codes.
    for (const char* file : {"de/dravo.mo", "fr/dravo.mo", "pt/LC_MESSAGES/dravo.mo", "it/LC_MESSAGES/other.mo",
                             "CVS/dravo.mo", ".hidden-de/dravo.mo"})
        WriteBytes(dir.File(file), "catalog");
    WriteBytes(dir.File("es"), "a file, not a folder");
    wxArrayString installed;
    ASSERT_TRUE(ListInstalledLanguages(dir.Path(), "dravo", installed));
    // A folder is read in no fixed order, so the result is sorted before it is compared.
    installed.Sort();
    EXPECT_EQ(installed, wxArrayString(3, std::vector<wxString>{"French", "German", "Portuguese"}.data()));

    wxArrayString none;
    EXPECT_FALSE(ListInstalledLanguages(dir.File("missing"), "dravo", none));
    EXPECT_TRUE(none.empty());

    wxArrayString shipped;
    ASSERT_TRUE(ListInstalledLanguages(Catalogs(), "dravo", shipped));
    EXPECT_NE(shipped.Index("German"), wxNOT_FOUND);
}

TEST(LanguageFiles, PoHeaderLanguage)
{
    TempDir dir;
    // The header is still read when the file ends right after the name, without closing quote. An
    // unknown language, a missing header or bytes that are not UTF-8 give an empty result, even
    // where the line says German.
    struct Case {
        const char* name;
        std::string content;
        const char* language;
    } cases[] = {
        {"german.po", "msgid \"\"\nmsgstr \"\"\n\"X-Poedit-Language: German\\n\"\n", "German"},
        {"unknown.po", "\"X-Poedit-Language: Klingonish\\n\"\n", ""},
        {"noheader.po", "msgid \"Message\"\nmsgstr \"Meldung\"\n", ""},
        {"atend.po", "\"X-Poedit-Language: French", "French"},
        {"notutf8.po", "\"X-Poedit-Language: German\\n\" \xff\xfe\n", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File(c.name), c.content);
        EXPECT_EQ(ReadPoLanguage(dir.File(c.name)), c.language) << c.name;
    }
    EXPECT_EQ(ReadPoLanguage(dir.File("missing.po")), "");
    EXPECT_EQ(ReadPoLanguage(SourceDir() + "/locale/de/dravo.po"), "German");
}

// Each test gets a fresh set. Members are destroyed in reverse order, so the dialog hook is in
// place before the others are built and outlasts them.
class Selection : public ::testing::Test {
protected:
    MessageBoxes boxes_;
    TempDir dir_;
    EnvGuard env_;
};

TEST_F(Selection, ShippedCatalogTranslates)
{
    UiLanguage language;
    EXPECT_EQ(language.GetLocaleName(), "");
    ASSERT_TRUE(language.Select(Catalogs(), "dravo", "German", ""));
    EXPECT_EQ(Tr("Message"), "Meldung");
    // The toolkit's own texts (wizard and stock buttons) come from its
    // catalog, which the system provides.
    EXPECT_EQ(Tr("&Next >"), "&Weiter >");
    EXPECT_EQ(language.GetLocaleName(), "de_DE");
    EXPECT_EQ(language.GetLanguageName(), "German");
    EXPECT_EQ(language.GetUserLanguageFile(), "");
    EXPECT_EQ(language.GetSourceFile(), Catalogs() + "/de/dravo.po");
    EXPECT_TRUE(boxes_.shown.empty());

    // Back to English: no catalog needed, no message.
    ASSERT_TRUE(language.Select(Catalogs(), "dravo", "English", ""));
    EXPECT_EQ(Tr("Message"), "Message");
    // The source path follows from the language alone; English gets one although it needs no
    // catalog.
    EXPECT_EQ(language.GetSourceFile(), Catalogs() + "/en/dravo.po");
    EXPECT_TRUE(boxes_.shown.empty());
}

// An English interface on a German desktop writes dates the German way.
TEST_F(Selection, DatesFollowTheUsersLocale)
{
    const struct {
        const char* timeLocale;
        const char* language;
        const char* date;
    } cases[] = {
        {"de_DE.UTF-8", "English", "15.12.2026"},
        {"en_GB.UTF-8", "English", "15/12/26"},
        {"en_US.UTF-8", "German", "12/15/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeLocale);
        // LC_ALL would override LC_TIME. The date must follow LC_TIME and not the interface: a
        // German interface under en_US still writes 12/15/2026.
        env_.Unset("LC_ALL");
        env_.Set("LC_TIME", c.timeLocale);
        UiLanguage language;
        language.Select(Catalogs(), "dravo", c.language, "");
        EXPECT_EQ(wxDateTime(15, wxDateTime::Dec, 2026).Format("%x"), c.date);
    }
}

TEST_F(Selection, LanguagesWithoutCatalog)
{
    // English in any variant needs no catalog, so a null message means that no box may appear. A
    // known language without catalog and an unknown name both fail, with different messages.
    struct Case {
        const char* name;
        bool ok;
        const char* message;
    } cases[] = {
        {"English (United Kingdom)", true, nullptr},
        {"English", true, nullptr},
        // A language stored in the settings whose catalog was removed since.
        {"German", false, "The language 'German' you selected is not available."},
        {"French", false, "The language 'French' you selected is not available."},
        {"Klingonish", false, "Unknown language selected."},
    };
    std::string empty = dir_.File("locale");
    mkdir(empty.c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.shown.clear();
        UiLanguage language;
        // A domain of its own: catalog folders once searched stay searched.
        EXPECT_EQ(language.Select(empty, "dravo_removed", c.name, ""), c.ok);
        // The program's own texts stay English; the toolkit's catalog may
        // still translate its own words.
        EXPECT_EQ(Tr("Meeting Room Check"), "Meeting Room Check");
        if (!c.message) {
            EXPECT_TRUE(boxes_.shown.empty());
            continue;
        }
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].message, c.message);
        EXPECT_EQ(boxes_.shown[0].caption, MessageBoxTitle().utf8_string());
        // Tests the one bit, as the style also carries the button flags.
        EXPECT_TRUE(boxes_.shown[0].style & wxICON_WARNING);
    }
}

TEST_F(Selection, SystemLanguageWhenNoneIsNamed)
{
    // One object is used throughout: each Select with an empty name has to read the environment
    // anew.
    UiLanguage language;
    SystemLanguage(env_, "de_DE.UTF-8");
    EXPECT_TRUE(language.Select(Catalogs(), "dravo", "", ""));
    EXPECT_EQ(Tr("Message"), "Meldung");

    SystemLanguage(env_, "en_GB.UTF-8");
    EXPECT_TRUE(language.Select(Catalogs(), "dravo", "", ""));
    EXPECT_TRUE(boxes_.shown.empty());

    SystemLanguage(env_, "fr_FR.UTF-8");
    EXPECT_FALSE(language.Select(Catalogs(), "dravo", "", ""));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    // The box names the language found from the environment, with its country, as the caller
    // passed no name.
    EXPECT_EQ(boxes_.shown[0].message, "The language 'French (France)' you selected is not available.");
}

TEST_F(Selection, UserLanguageFile)
{
    std::string custom = dir_.File("custom.mo");
    WriteBytes(custom, ReadBytes(Catalogs() + "/de/dravo.mo"));
    UiLanguage language;
    ASSERT_TRUE(language.Select(Catalogs(), "dravo", "German", custom));
    EXPECT_EQ(Tr("Message"), "Meldung");
    EXPECT_EQ(language.GetUserLanguageFile(), custom);
    // Without its source beside it, the shipped one is edited.
    EXPECT_EQ(language.GetSourceFile(), Catalogs() + "/de/dravo.po");
    // An empty file is enough: only its presence beside the chosen catalog matters, and it is
    // looked for at the call, without a new Select.
    WriteBytes(dir_.File("custom.po"), "");
    EXPECT_EQ(language.GetSourceFile(), dir_.File("custom.po"));
    EXPECT_TRUE(boxes_.shown.empty());

    // A chosen file that is gone or is no catalog.
    WriteBytes(dir_.File("broken.mo"), "not a catalog");
    // A missing file and an unreadable one end alike: Select fails with one box, which names the
    // language and not the file, although the shipped German catalog exists.
    for (const std::string& file : {dir_.File("gone.mo"), dir_.File("broken.mo")}) {
        boxes_.shown.clear();
        EXPECT_FALSE(language.Select(Catalogs(), "dravo", "German", file)) << file;
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].message, "The language 'German' you selected is not available.");
    }
}

TEST_F(Selection, PoEditorCheck)
{
    // A recording xdg-open, and XDG tables under our control.
    std::string bin = dir_.File("bin"), data = dir_.File("data"), record = dir_.File("record");
    for (const auto& folder : {bin, data, data + "/mime", data + "/applications"})
        mkdir(folder.c_str(), 0755);
    for (const char* name : {"xdg-open", "poeditor"}) {
        WriteBytes(bin + "/" + name, "#!/bin/sh\n{ basename \"$0\"; printf '[%s]\\n' \"$@\"; } >> \"$QV_RECORD\"\n");
        chmod((bin + "/" + name).c_str(), 0755);
    }
    // The test's folder comes first, so its programs are found before installed ones. The old path
    // stays behind it, because the scripts call basename.
    env_.Set("PATH", bin + ":" + getenv("PATH"));
    env_.Set("QV_RECORD", record);
    env_.Set("XDG_DATA_HOME", data);
    // This folder is not created, so desktop entries and file types of the machine running the
    // test cannot affect the result.
    env_.Set("XDG_DATA_DIRS", dir_.File("none"));
    env_.Set("XDG_CONFIG_HOME", dir_.File("none"));
    env_.Set("XDG_CONFIG_DIRS", dir_.File("none"));
    // Weight, type and pattern: .po files now have a known type, but no application is registered
    // for it yet.
    WriteBytes(data + "/mime/globs2", "50:text/x-gettext-translation:*.po\n");

    EXPECT_FALSE(CheckPoEditor());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    // The editor comes from the system's packages: nothing opens a web site.
    EXPECT_EQ(boxes_.shown[0].message, "\"Poedit\" is required to edit language files.\nPlease install the package "
                                       "\"poedit\" with your system's package manager first.");
    EXPECT_TRUE(boxes_.shown[0].style & wxICON_INFORMATION);
    // An empty record shows that neither program was started by the check.
    EXPECT_EQ(ReadBytes(record), "");

    WriteBytes(data + "/applications/poeditor.desktop", "[Desktop Entry]\nExec=poeditor %f\n");
    // The cache links the file type to the desktop entry written above, whose Exec program lies in
    // the test's folder. With both in place the same check succeeds without a box.
    WriteBytes(data + "/applications/mimeinfo.cache", "[MIME Cache]\ntext/x-gettext-translation=poeditor.desktop;\n");
    boxes_.shown.clear();
    EXPECT_TRUE(CheckPoEditor());
    EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
