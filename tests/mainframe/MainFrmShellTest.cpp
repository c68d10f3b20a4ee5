// The main window's shell commands against recording stand-ins for the
// system's opener (xdg-open) and text editor: the FAQ and feedback pages,
// the program logs, and the options, profile and audio devices dialogs
// answered through the modal-dialog hook.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/config.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "MainFrmFixture.h"
#include "audio/NMikeCheckDlg.h"
#include "net/FtpProfile.h"
#include "net/InitFile.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"
#include "platform/SettingsStore.h"
#include "util/Files.h"

namespace {

// Tests compare UTF-8 std::string values, so wide text from wxWidgets passes through here and
// failure messages stay readable; Wide goes the other way.
std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// Both addresses end without a query, so whatever follows "/f" in a recorded address was added by
// the program.
const char kInitFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd" vendorId="R-42">
  <url faqUrl="http://faq.example/f" feedbackUrl="http://fb.example/f"/>
</dravoInit>
)";

// Answers every modal dialog through a function of the test; message boxes
// not handled by it are kept and answered with their first button.
class DialogAnswers : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;
    // The hook is registered for exactly the lifetime of the object, so the scope of the local
    // variable decides which dialogs it answers. It must exist before the command that opens a
    // dialog runs.
    explicit DialogAnswers(Answer answer = nullptr) : answer_(std::move(answer)) { Register(); }
    ~DialogAnswers() override { Unregister(); }
    // Texts in the order the boxes came up, so a test can check the wording and also that there
    // was no extra box.
    std::vector<std::string> messages;
    // Read when a box comes up, so a test may change the answers after construction.
    int yesNoAnswer = wxID_YES;
    int okCancelAnswer = wxID_OK;

protected:
    // Any result other than wxID_NONE makes ShowModal return that value at once without showing
    // the dialog. The code under test thus takes its normal path for that answer and does not
    // block on a user.
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(Narrow(box->GetMessage()));
            const long style = box->GetMessageDialogStyle();
            // The yes/no style wins over Cancel: a box with both gets yesNoAnswer, one with OK and
            // Cancel gets okCancelAnswer, and one with a plain OK gets wxID_OK whatever the fields
            // hold.
            return (style & wxYES_NO) ? yesNoAnswer : (style & wxCANCEL) ? okCancelAnswer : wxID_OK;
        }
        if (answer_)
            return answer_(dialog);
        // A dialog nobody planned for fails the test but is still answered with Cancel, since
        // passing it on would leave the run waiting for input.
        ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    // Dialogs answered in Enter do not run, so there is nothing to undo here.
    void Exit(wxDialog*) override {}

private:
    Answer answer_;
};

// Gives the frame a private desktop: its own program folder at the head of PATH, its own XDG
// folders and its own settings store. SetUp does not build the frame, so a test can fill in host
// first, then call Build, then send commands and read the record files.
class MainFrmShellTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        // mkdir makes one level at a time, so "data" has to come before "data/mime" and
        // "data/applications".
        for (const char* folder : {"bin", "run", "config", "data", "data/mime", "data/applications"})
            ASSERT_EQ(mkdir(temp.File(folder).c_str(), 0700), 0) << folder;
        // The opener and the text editor each record their argument whole
        // (written, then renamed).
        WriteRecorder("bin/xdg-open", opened_);
        WriteRecorder("bin/texteditor", edited_);
        // This file, the desktop entry and mimeapps.list belong together: *.txt maps to
        // text/plain, text/plain to texteditor.desktop, and that to the recorder. With the chain
        // complete, an empty editor record means that the editor was not chosen, not that it could
        // not be found.
        ASSERT_TRUE(testsupport::WriteBytes(temp.File("data/mime/globs2"), "50:text/plain:*.txt\n"));
        ASSERT_TRUE(testsupport::WriteBytes(temp.File("data/applications/texteditor.desktop"),
                                            "[Desktop Entry]\nType=Application\nName=Editor\nExec=" +
                                                temp.File("bin/texteditor") + " %f\n"));
        ASSERT_TRUE(testsupport::WriteBytes(temp.File("config/mimeapps.list"),
                                            "[Default Applications]\ntext/plain=texteditor.desktop\n"));
        // The test's folder goes first so that its xdg-open hides the system's. The old PATH stays
        // behind it because the tests also run python3 and msgfmt.
        env_.Set("PATH", temp.File("bin") + ":" + getenv("PATH"));
        env_.Set("XDG_RUNTIME_DIR", temp.File("run"));
        env_.Set("XDG_CONFIG_HOME", temp.File("config"));
        env_.Set("XDG_DATA_HOME", temp.File("data"));
        store_ = SettingsStore::Open("dravo", "Olvessa");
        // The tests read settings back through wxConfigBase::Get. Set takes no ownership, so
        // store_ keeps the object alive.
        wxConfigBase::Set(store_.get());
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, and the event loop does the rest.
        // Events are therefore pumped while the store is still the global configuration.
        if (frame)
            frame->Destroy();
        testsupport::PumpEvents();
        // store_ is freed with the fixture, so the global pointer has to be cleared before that.
        wxConfigBase::Set(nullptr);
        MainFrmTest::TearDown();
    }

    // The helpers that assert return void because the ASSERT macros leave the function with a
    // plain return.
    void WriteRecorder(const std::string& name, const std::string& record)
    {
        ASSERT_TRUE(testsupport::WriteArgumentRecorder(temp.File(name), record, true));
    }

    void UseInitFile()
    {
        const std::string path = temp.File("init.xml");
        ASSERT_TRUE(testsupport::WriteBytes(path, kInitFile));
        init_ = std::make_unique<InitFile>(Wide(path));
        ASSERT_TRUE(init_->Load());
        // The host gets a plain pointer while init_ keeps the ownership. TearDown destroys the
        // frame before the fixture's members go, so the frame does not outlive the object.
        host.initFile = init_.get();
    }

    // Makes the event a menu choice would make, so tests drive the frame by command id without
    // opening a menu.
    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        Send(command);
    }

    // Runs the command and answers what the record file received; waits only
    // when something is expected.
    std::string Recorded(int id, const std::string& record, bool expected = true)
    {
        // A record left by an earlier command would end the wait at once and be taken for the new
        // one.
        std::remove(record.c_str());
        Command(id);
        if (expected)
            testsupport::WaitForRecord(record, {}, testsupport::PumpOnce);
        else
            testsupport::PumpEvents();
        // The fixed text keeps "no program was started" apart from a record that exists but is
        // empty.
        return testsupport::FileExists(record) ? testsupport::ReadBytes(record) : "(nothing)";
    }

    // Two separate files show which of the two programs was started. Both initialisers use temp, a
    // base class member that is already built at this point.
    std::string opened_ = temp.File("opened.txt");
    std::string edited_ = temp.File("edited.txt");
    testsupport::EnvGuard env_;
    std::unique_ptr<wxConfigBase> store_;
    std::unique_ptr<InitFile> init_;
};

// The value of one key of a query, parsed by Python's own URL parser.
std::string PythonQueryValues(const std::string& url, const std::string& key)
{
    // Both arguments stand in single quotes, so the shell leaves & and # alone, and neither may
    // contain a single quote itself. The script prints two lines: the sorted list of keys, then
    // the values of the wanted key, or None if it is absent. Blank values are kept so that an
    // empty field still shows up as a key.
    const std::string command = "python3 -c 'import sys, urllib.parse as u; "
                                "q = u.parse_qs(u.urlsplit(sys.argv[1]).query, keep_blank_values=True); "
                                "print(sorted(q.keys())); print(q.get(sys.argv[2]))' '" +
                                url + "' '" + key + "'";
    std::string output;
    // If the pipe cannot be opened the result stays empty, which no expected text matches.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // Output longer than the buffer arrives in pieces and is joined again by the loop.
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST_F(MainFrmShellTest, FaqAndFeedbackOpenTheConfiguredPages)
{
    // The init file and the locale are put into the host before the frame is built.
    UseInitFile();
    host.localeName = "de_DE";
    Build();
    frame->Initialize(false);
    NProfileDlg* profile = frame->GetProfileDialog();

    // An empty name is still sent as "name=", while an empty company is left out altogether. In
    // "A&B #1" the & becomes %26, the space %20 and the # %23; unescaped, the & would begin
    // another parameter and the # would end the query. The newline at the end of each expected
    // text comes from the recorder.
    struct Case {
        const char* what;
        int id;
        const char* fullName;
        const char* company;
        const char* opened;
    } cases[] = {
        {"faq", 10087, "", "", "http://faq.example/f?agent=dravop&locale=de_DE\n"},
        {"feedback, empty profile", 10092, "", "", "http://fb.example/f?name=\n"},
        {"feedback, name only", 10092, "Ann Lee", "", "http://fb.example/f?name=Ann%20Lee\n"},
        {"feedback, company with marks", 10092, "Ann", "A&B #1",
         "http://fb.example/f?name=Ann&company=A%26B%20%231\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile->SetFullName(c.fullName);
        profile->SetCompany(c.company);
        EXPECT_EQ(Recorded(c.id, opened_), c.opened);
    }

    // The company arrives as one value, neither split nor cut.
    profile->SetFullName("Ann");
    profile->SetJobTitle("Boss");
    profile->SetCompany("A&B #1");
    profile->SetEmail("ann@example.com");
    std::string url = Recorded(10092, opened_);
    ASSERT_FALSE(url.empty());
    // Drops the recorder's newline, which would otherwise become part of the last value.
    url.pop_back();
    // Four filled fields must give four keys. With a raw & the company would arrive as "A" and the
    // rest would appear as a key of its own.
    EXPECT_EQ(PythonQueryValues(url, "company"), "['company', 'email', 'name', 'title']\n['A&B #1']\n");
}

TEST_F(MainFrmShellTest, WithoutAnAddressServicesOpenNothingAndSayWhy)
{
    Build();
    frame->Initialize(false);
    frame->GetProfileDialog()->SetFullName("Ann");
    // No init file was given to the host, so none of these commands has an address to open.
    for (int id : {10087, 10092, 10079, 10088, 10089}) {
        SCOPED_TRACE(id);
        // Made anew for each id, so a count of one means one message per command.
        DialogAnswers answers;
        EXPECT_EQ(Recorded(id, opened_, false), "(nothing)");
        ASSERT_EQ(answers.messages.size(), 1u);
        // Only this part of the text is compared, so the test does not fix the rest of the
        // message.
        EXPECT_NE(answers.messages[0].find("not available in this installation"), std::string::npos);
    }
}

// The shipped configuration: every Help item opens a page of the shipped
// manual as a local file (no query, which would become part of its name);
// the update check, which has no server here, says why it opens nothing.
TEST_F(MainFrmShellTest, ShippedConfigurationOpensTheManual)
{
    init_ = std::make_unique<InitFile>(Wide(testsupport::RuntimeDir() + "/init.xml"));
    ASSERT_TRUE(init_->Load());
    const std::string manual = testsupport::RuntimeDir() + "/doc";
    // Done after Load and before Build, so the frame starts with pages that already point into
    // this manual folder.
    init_->ResolveManualPages(Wide(manual));
    host.initFile = init_.get();
    Build();
    frame->Initialize(false);
    frame->GetProfileDialog()->SetFullName("Ann");
    // 10088 is the update check and is tested separately below, because it opens nothing.
    for (int id : {10079, 10087, 10092, 10089}) {
        SCOPED_TRACE(id);
        std::string opened = Recorded(id, opened_);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        ASSERT_TRUE(opened.rfind("file://" + manual + "/", 0) == 0) << opened;
        opened.pop_back();
        const std::string page = opened.substr(strlen("file://"));
        EXPECT_TRUE(testsupport::FileExists(page)) << page;
        EXPECT_NE(testsupport::ReadBytes(page).find("<h1>"), std::string::npos) << page;
    }
    DialogAnswers answers;
    EXPECT_EQ(Recorded(10088, opened_, false), "(nothing)");
    EXPECT_EQ(answers.messages.size(), 1u);
}

TEST_F(MainFrmShellTest, ProgramLogsOpenThroughTheSystemsOpenerOrAreReportedMissing)
{
    Build();
    const wxString folder = GetTempFolder();
    struct Case {
        int id;
        const char* file;
    } cases[] = {{10033, "dravo.log"}, {10063, "dravo_prev.log"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file name is appended directly, so the folder text has to end in a separator.
        const std::string path = Narrow(folder) + c.file;
        // Building the frame or an earlier run may have left a log, and the first half of the case
        // needs it to be missing.
        std::remove(path.c_str());
        {
            // The inner block ends this hook before the second half starts, so the message list
            // there begins empty.
            DialogAnswers answers;
            EXPECT_EQ(Recorded(c.id, edited_, false), "(nothing)");
            EXPECT_EQ(answers.messages, std::vector<std::string>{"Program log is not available."});
        }
        ASSERT_TRUE(testsupport::WriteBytes(path, "a line\n"));
        // Recorded clears only the file it is asked about, here opened_, so the editor's record is
        // removed by hand for the last check to mean something.
        std::remove(edited_.c_str());
        DialogAnswers answers;
        EXPECT_EQ(Recorded(c.id, opened_), path + "\n");
        EXPECT_TRUE(answers.messages.empty());
        EXPECT_FALSE(testsupport::FileExists(edited_));
    }
}

// Starts from a built frame and counts the new-room command instead of letting it act. Tests
// change the options dialog either directly or from the hook, which stands for the user's input
// while the dialog is open.
class MainFrmOptionsTest : public MainFrmShellTest {
protected:
    void SetUp() override
    {
        MainFrmShellTest::SetUp();
        Build();
        // Handlers bound at run time are tried before the event table, and the latest bound comes
        // first. This one does not call Skip, so the event stops here and no room dialog opens.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++newRoomCommands_; }, 10011);
    }

    // Adds a complete script-access profile and makes it the current one.
    FtpProfile* UseNewProfile(NOptionsDlg* options, const char* name)
    {
        options->AddProfile(name);
        // The profile just added is the selected one, so this returns it and the fields below
        // complete it.
        FtpProfile* profile = options->GetSelectedProfile();
        profile->server = "nftp";
        profile->user = "4711";
        profile->password = "90210";
        profile->folderUrl = "http://site.example/";
        profile->folderPath = "/";
        options->ChooseService = false;
        options->ChooseProfile = true;
        // Takes the index and then counts up: the first call selects 0, the second 1. This fits
        // only as long as the test's profiles are added through this function.
        options->CurrentProfile = profiles_++;
        // The pointer refers to the dialog's own profile, so a caller can still change it, as the
        // incomplete case does by clearing the password.
        return profile;
    }

    int newRoomCommands_ = 0;
    int profiles_ = 0;  // own-site profiles added so far
};

TEST_F(MainFrmOptionsTest, AnotherCompleteProfileOffersANewRoom)
{
    struct Case {
        const char* what;
        int yesNo;
        int commands;
    } cases[] = {{"yes", wxID_YES, 1}, {"no", wxID_NO, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one frame and one options dialog. The second adds a further profile at
        // index 1, so the current profile changes again and the question is due again.
        newRoomCommands_ = 0;
        DialogAnswers answers([&](wxDialog* dialog) {
            auto* options = dynamic_cast<NOptionsDlg*>(dialog);
            // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT
            // followed by a plain test for null.
            EXPECT_NE(options, nullptr);
            if (options)
                UseNewProfile(options, c.what);
            return wxID_OK;
        });
        answers.yesNoAnswer = c.yesNo;
        Command(10039);
        // Lets a queued command arrive before it is counted.
        testsupport::PumpEvents();
        EXPECT_EQ(answers.messages, std::vector<std::string>{"Do you want to create a new meeting room?"});
        EXPECT_EQ(newRoomCommands_, c.commands);
    }
}

TEST_F(MainFrmOptionsTest, TheSameIncompleteOrCancelledProfileAsksNothing)
{
    NOptionsDlg* options = frame->GetOptionsDialog();
    // Set before any command runs, so this profile is already current when the options dialog
    // first opens. The "same profile" case must stay first, because the later ones select other
    // profiles.
    UseNewProfile(options, "kept");
    const struct {
        const char* what;
        std::function<int(NOptionsDlg*)> answer;
    } cases[] = {
        {"same profile", [](NOptionsDlg*) { return wxID_OK; }},
        {"incomplete profile",
         [this](NOptionsDlg* dialog) {
             // One missing field is enough: the profile is new and selected, yet no room is
             // offered.
             UseNewProfile(dialog, "incomplete")->password.clear();
             return wxID_OK;
         }},
        {"cancelled", [this](NOptionsDlg* dialog) {
             // The new profile is complete, so only the Cancel answer can keep the question away.
             UseNewProfile(dialog, "cancelled");
             return wxID_CANCEL;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogAnswers answers([&](wxDialog* dialog) { return c.answer(dynamic_cast<NOptionsDlg*>(dialog)); });
        Command(10039);
        testsupport::PumpEvents();
        EXPECT_TRUE(answers.messages.empty());
        EXPECT_EQ(newRoomCommands_, 0);
    }
}

// The cases build on each other: the accepted name of one is the previous name of the next, so
// "ann" is compared with "Ann" and "Bob Brown" with "ann". A difference in case alone already
// counts as a new name.
TEST_F(MainFrmShellTest, ProfileMakesANewUserIdOnlyForAChangedName)
{
    Build();
    // A known starting id, so that the first case has something to keep.
    frame->SetUserID("1234");
    NProfileDlg* profile = frame->GetProfileDialog();
    profile->SetFullName("Ann");
    struct Case {
        const char* what;
        const char* typed;
        int result;
        bool newId;
        const char* header;
    } cases[] = {
        {"cancelled", "Bob", wxID_CANCEL, false, ""},
        {"unchanged", "Ann", wxID_OK, false, ""},
        {"case changed", "ann", wxID_OK, true, "ann"},
        {"renamed", "Bob Brown", wxID_OK, true, "Bob Brown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString before = frame->GetUserID();
        const wxString previousName = profile->GetName();
        DialogAnswers answers([&](wxDialog* dialog) {
            EXPECT_EQ(dialog, profile);
            // SetFullName changes the dialog at once and no real Cancel would take it back, so a
            // name is entered only when the answer is OK. The "Bob" of the cancelled case is
            // therefore not typed at all.
            if (c.result == wxID_OK)
                profile->SetFullName(c.typed);
            return c.result;
        });
        Command(10037);
        EXPECT_EQ(frame->GetUserID() != before, c.newId);
        if (c.newId) {
            EXPECT_FALSE(frame->GetUserID().empty());
            wxString stored;
            // The new id has to reach the settings as well as the frame, otherwise the next start
            // would bring back the old one.
            EXPECT_TRUE(wxConfigBase::Get()->Read("/MainFrame/UserID", &stored));
            EXPECT_EQ(stored, frame->GetUserID());
            // The lookup by label may return any kind of window, so the cast makes sure that it is
            // a static text showing the new name.
            auto* name = dynamic_cast<wxStaticText*>(
                wxWindow::FindWindowByLabel(Wide(c.header), frame.get()));
            EXPECT_NE(name, nullptr);
        } else {
            EXPECT_EQ(profile->GetName(), previousName);
        }
    }
}

TEST_F(MainFrmShellTest, AudioDevicesHintsAtTheWebcastOnlyWithAnInput)
{
    Build();
    // The hint depends on having at least one input: 0 gives none, 1 and 2 give the same message.
    // The count is stored in all three cases, including 0.
    for (int inputs : {0, 1, 2}) {
        SCOPED_TRACE(inputs);
        DialogAnswers answers([&](wxDialog* dialog) {
            auto* devices = dynamic_cast<NMikeCheckDlg*>(dialog);
            EXPECT_NE(devices, nullptr);
            if (devices)
                devices->InputCount = inputs;
            return wxID_OK;
        });
        Command(10050);
        // No case uses -1, so a value that was not read cannot pass for a count.
        long stored = -1;
        EXPECT_TRUE(wxConfigBase::Get()->Read("/Audio/InputCount", &stored));
        EXPECT_EQ(stored, inputs);
        if (inputs == 0)
            EXPECT_TRUE(answers.messages.empty());
        else
            EXPECT_EQ(answers.messages,
                      std::vector<std::string>{"To enable live audio webcast for a meeting,\ndouble-click the meeting "
                                               "and set its 'Voice' option."});
    }
}

}  // namespace

#include <wx/choicdlg.h>
#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include "app/UiLanguage.h"
#include "features/NPollDlg.h"
#include "meeting/NMeetingInfoDlg.h"

namespace {

// A host that switches languages with the application's own language object.
class LanguageHost : public RecordingHost {
public:
    bool SelectLanguage(const wxString& name, const wxString& userFile) override
    {
        // "locale" is relative to the working directory, which the language fixture points at its
        // own program folder.
        return language.Select("locale", "dravo", name, userFile);
    }
    wxString GetLanguageName() const override { return language.GetLanguageName(); }
    wxString GetUserLanguageFile() const override { return language.GetUserLanguageFile(); }
    wxArrayString ListInstalledLanguages() const override
    {
        wxArrayString names;
        ::ListInstalledLanguages("locale", "dravo", names);
        return names;
    }
    wxArrayString ListAllLanguages() const override
    {
        wxArrayString names;
        ::ListAllLanguages(names);
        return names;
    }
    // The leading :: reaches the free function; without it the method would call itself. The two
    // list methods above do the same.
    wxString ReadPoLanguage(const wxString& path) const override { return ::ReadPoLanguage(path); }

    UiLanguage language;
};

std::string PoText(const std::string& language, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    // The entry with the empty msgid is the catalog's header. Its charset line tells msgfmt that
    // the texts are UTF-8, and the language line names the language of the catalog.
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                     "\"X-Poedit-Language: " + language + "\\n\"\n\n";
    // Texts are copied in as they are, without escaping, so they must not contain quotes or
    // backslashes. The pair File, Archivo becomes msgid "File" followed by msgstr "Archivo".
    for (const auto& text : texts)
        po += std::string("msgid \"") + text.first + "\"\nmsgstr \"" + text.second + "\"\n\n";
    return po;
}

class MainFrmLanguageTest : public MainFrmShellTest {
protected:
    void SetUp() override
    {
        MainFrmShellTest::SetUp();
        // Fixes the system language, so the default case shows the English texts on any machine.
        env_.Set("LC_ALL", "en_US.UTF-8");
        env_.Set("LANG", "en_US.UTF-8");
        // The new host takes over the response file of the one it replaces, and is installed
        // before a test builds the frame.
        languageHost_.responseFile = host.responseFile;
        SetMainFrameHost(&languageHost_);
        // The program folder: the shipped German catalog and a French one.
        for (const char* folder : {"prog", "prog/locale", "prog/locale/de", "prog/locale/fr", "user"})
            ASSERT_EQ(mkdir(temp.File(folder).c_str(), 0700), 0) << folder;
        // Copied from the shipped catalog, so the German texts the tests expect are those users
        // see.
        ASSERT_TRUE(testsupport::WriteBytes(temp.File("prog/locale/de/dravo.mo"),
                                            testsupport::ReadBytes(testsupport::RuntimeDir() + "/locale/de/dravo.mo")));
        // The literal is split before "f" because f is a hex digit, and \xa9f would be read as one
        // escape. The same holds for "Fran\xc3\xa7" "ais" further down.
        Compile(PoText("French", {{"File", "Fichier"}, {"Meetings", "R\xc3\xa9unions"}, {"Options", "Pr\xc3\xa9" "f\xc3\xa9rences"},
                                  {"Save Meeting Room to File...", "Enregistrer la salle..."}}),
                "prog/locale/fr/dravo");
        // A user's own catalog with its source beside it, and one without.
        const std::string spanish = PoText("Spanish", {{"File", "Archivo"}, {"Meetings", "Reuniones"},
                                                       {"Options", "Opciones"}});
        Compile(spanish, "user/mine");
        Compile(spanish, "user/bare");
        // Without the .po file beside it nothing names the language of bare.mo, which is the case
        // where the user has to be asked.
        std::remove(temp.File("user/bare.po").c_str());
        oldFolder_ = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(Wide(temp.File("prog"))));
    }
    void TearDown() override
    {
        // The frame is destroyed while the catalogs' folder is still current. The working
        // directory belongs to the whole process, so it is put back for the tests that follow.
        MainFrmShellTest::TearDown();
        wxSetWorkingDirectory(oldFolder_);
    }

    // Writes name.po and compiles it into name.mo with msgfmt.
    void Compile(const std::string& po, const std::string& name)
    {
        // The name is relative to the temp folder and has no ending: "user/mine" gives
        // user/mine.po and user/mine.mo.
        ASSERT_TRUE(testsupport::WriteBytes(temp.File(name + ".po"), po));
        const std::string command = "msgfmt -o '" + temp.File(name + ".mo") + "' '" + temp.File(name + ".po") + "'";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    // Finds the entry by its visible label in the menu as it is now, so tests need not know the
    // ids given to the languages. If there is none, the test fails and 0 is returned.
    int LanguageEntry(const char* label)
    {
        wxMenu* menu = frame->GetMenuBar()->FindItem(10021)->GetSubMenu();
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->GetItemLabelText() == wxString::FromUTF8(label))
                return item->GetId();
        ADD_FAILURE() << "no entry " << label;
        return 0;
    }

    std::vector<std::string> UserEntries()
    {
        std::vector<std::string> entries;
        wxMenu* menu = frame->GetMenuBar()->FindItem(10021)->GetSubMenu();
        // User catalogs are told apart by an id above 17800, the default language entry, and by
        // the bracket in the label: "Spanish [user-defined]" counts, "Deutsch" does not.
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->GetId() > 17800 && item->GetItemLabelText().Contains("["))
                entries.push_back(Narrow(item->GetItemLabelText()));
        return entries;
    }

    static std::string Setting(const char* key)
    {
        // Read leaves the value alone when the key is absent, so "(missing)" differs from a key
        // stored with empty text, as the default language stores it.
        wxString value = "(missing)";
        wxConfigBase::Get()->Read(key, &value);
        return Narrow(value);
    }

    LanguageHost languageHost_;
    wxString oldFolder_;
};

TEST_F(MainFrmLanguageTest, EachChoiceRelabelsRebuildsTheDialogsAndIsStored)
{
    Build();
    ASSERT_TRUE(languageHost_.SelectLanguage("", ""));
    const std::string userFile = temp.File("user/mine.mo");
    struct Case {
        const char* what;
        // A function rather than an id, because the menu must be searched when the case runs. The
        // "Spanish [user-defined]" entry exists only after the case before it has loaded that
        // catalog, so the order of the cases matters.
        std::function<void()> choose;
        const char* fileMenu;
        const char* savedItem;
        const char* firstPage;
        const char* optionsCaption;
        const char* language;
        std::string userFile;
    } cases[] = {
        {"shipped German", [&] { Command(LanguageEntry("Deutsch")); }, "Datei",
         "Besprechungsraum in Datei speichern...", "Besprechungen", "Einstellungen", "German", ""},
        {"second catalog", [&] { Command(LanguageEntry("Fran\xc3\xa7" "ais")); }, "Fichier", "Enregistrer la salle...",
         "R\xc3\xa9unions", "Pr\xc3\xa9" "f\xc3\xa9rences", "French", ""},
        {"user catalog", [&] { EXPECT_TRUE(frame->LoadLanguageFile(Wide(userFile), "")); }, "Archivo",
         "Save Meeting Room to File...", "Reuniones", "Opciones", "Spanish", userFile},
        {"user entry of the menu", [&] { Command(LanguageEntry("Spanish [user-defined]")); }, "Archivo",
         "Save Meeting Room to File...", "Reuniones", "Opciones", "Spanish", userFile},
        {"default language", [&] { Command(17800); }, "File", "Save Meeting Room to File...", "Meetings", "Options",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept as bare addresses: the old dialogs may be gone after the switch, so these are
        // compared but not used.
        const std::vector<const void*> before = {frame->GetOptionsDialog(), frame->GetProfileDialog(),
                                                 frame->GetPollDialog(), frame->GetAudioDevicesDialog()};
        // Edited but not yet saved: the switch saves it before the dialog is made again.
        frame->GetProfileDialog()->SetFullName(Wide(c.what));
        // Empties the mask, so the value checked below comes from the switch alone.
        frame->ClearPendingCalls();
        c.choose();
        EXPECT_EQ(frame->GetUpdateMask(), 0x41u);
        wxMenuBar* bar = frame->GetMenuBar();
        EXPECT_EQ(Narrow(bar->GetMenuLabelText(0)), c.fileMenu);
        // GetLabelText strips the mnemonic and the shortcut, and Trim the blanks at the end. The
        // Spanish catalog has no text for this item, so its cases expect the English one.
        EXPECT_EQ(Narrow(wxMenuItem::GetLabelText(bar->GetLabel(10015)).Trim()), c.savedItem);
        // The raw label must still carry the shortcut, which a translated text without it could
        // lose.
        EXPECT_EQ(Narrow(bar->GetLabel(10015)).find("\tCtrl+S") != std::string::npos, true);
        auto* notebook = dynamic_cast<wxNotebook*>(frame->FindWindow(10093));
        ASSERT_NE(notebook, nullptr);
        EXPECT_EQ(Narrow(notebook->GetPageText(0)), c.firstPage);
        const std::vector<const void*> after = {frame->GetOptionsDialog(), frame->GetProfileDialog(),
                                                frame->GetPollDialog(), frame->GetAudioDevicesDialog()};
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NE(after[i], nullptr) << i;
            EXPECT_NE(after[i], before[i]) << i;
        }
        EXPECT_EQ(Narrow(frame->GetOptionsDialog()->GetTitle()), c.optionsCaption);
        EXPECT_EQ(Narrow(frame->GetProfileDialog()->GetName()), c.what);
        // The setting holds the English name, "German" for the entry "Deutsch". Choosing an
        // installed or the default language also empties the user file, while the two Spanish
        // cases store its path.
        EXPECT_EQ(Setting("/Language"), c.language);
        EXPECT_EQ(Setting("/UserLanguageFile"), c.userFile);
        testsupport::PumpEvents();

        if (std::string(c.fileMenu) == "Datei") {
            if (const char* shot = getenv("QUORVEX_SCREENSHOT")) {
                // For looking at the translated window; not part of the checks.
                frame->Show();
                // Runs at least 10 rounds and then until the window is on screen, at most 250.
                // With 20 ms of sleep per round that is between 0.2 and 5 seconds, plus the time
                // for events.
                for (int round = 0; round < 250 && (round < 10 || !frame->IsShownOnScreen()); ++round) {
                    testsupport::PumpEvents();
                    wxTheApp->Yield(true);
                    wxMilliSleep(20);
                }
                const wxRect rect = frame->GetScreenRect();
                // The area is written as width x height + x + y, for example 800x600+10+20.
                const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                         std::to_string(rect.x) + "+" + std::to_string(rect.y);
                const std::string command = "import -window root -crop " + area + " +repage '" + shot + "'";
                EXPECT_EQ(system(command.c_str()), 0);
            }
        }
    }
    // The user catalog was chosen twice and then left for the default language, yet it keeps
    // exactly one entry.
    EXPECT_EQ(UserEntries(), std::vector<std::string>{"Spanish [user-defined]"});

    // While a meeting runs the language stays as it is.
    NMeetingInfoDlg meeting(nullptr);
    frame->SetCurrentMeeting(&meeting, true);
    frame->ClearPendingCalls();
    Command(LanguageEntry("Deutsch"));
    // The last case left the default language active, so an unchanged "File" and an empty setting
    // show that the choice was ignored.
    EXPECT_EQ(Narrow(frame->GetMenuBar()->GetMenuLabelText(0)), "File");
    EXPECT_EQ(Setting("/Language"), "");
    // The meeting is a local object that is destroyed before TearDown reaches the frame, so the
    // frame has to let go of it here.
    frame->SetCurrentMeeting(nullptr, false);
}

TEST_F(MainFrmLanguageTest, AUserCatalogLoadedTwiceKeepsOneEntry)
{
    Build();
    Compile(PoText("Italian", {{"File", "Archivio"}}), "user/other");
    EXPECT_TRUE(frame->LoadLanguageFile(Wide(temp.File("user/mine.mo")), ""));
    EXPECT_TRUE(frame->LoadLanguageFile(Wide(temp.File("user/other.mo")), ""));
    // The catalog loaded last takes the place of the first, in the menu as well as in the stored
    // path.
    EXPECT_EQ(UserEntries(), std::vector<std::string>{"Italian [user-defined]"});
    EXPECT_EQ(Narrow(frame->GetMenuBar()->GetMenuLabelText(0)), "Archivio");
    EXPECT_EQ(Setting("/UserLanguageFile"), temp.File("user/other.mo"));
}

TEST_F(MainFrmLanguageTest, WithoutASourceTheLanguageIsAskedAndCancelChangesNothing)
{
    Build();
    ASSERT_TRUE(languageHost_.SelectLanguage("", ""));
    std::vector<std::string> asked;
    int answer = wxID_CANCEL;
    // The return type is spelled out because wxID_CANCEL is an enumerator and answer an int, which
    // could not be deduced to one type. answer is captured by reference, so changing it later
    // changes the reply of the same hook.
    DialogAnswers answers([&](wxDialog* dialog) -> int {
        auto* chooser = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return wxID_CANCEL;
        if (wxWindow::FindWindowByLabel("Choose a language:", chooser))
            asked.push_back("Choose a language:");
        wxListBox* list = nullptr;
        // The list box is not reachable by name, so the first one among the dialog's children is
        // taken.
        for (wxWindow* child : chooser->GetChildren())
            if (!list)
                list = dynamic_cast<wxListBox*>(child);
        EXPECT_NE(list, nullptr);
        const int spanish = list ? list->FindString("Spanish") : wxNOT_FOUND;
        EXPECT_NE(spanish, wxNOT_FOUND);
        // The selection is set even when the reply is Cancel, so the first attempt shows that a
        // selected language is not taken over without OK.
        chooser->SetSelection(spanish);
        return answer;
    });
    const void* options = frame->GetOptionsDialog();
    EXPECT_FALSE(frame->LoadLanguageFile(Wide(temp.File("user/bare.mo")), ""));
    EXPECT_EQ(asked, std::vector<std::string>{"Choose a language:"});
    // Still missing rather than empty: the cancelled choice wrote nothing at all.
    EXPECT_EQ(Setting("/Language"), "(missing)");
    EXPECT_EQ(Setting("/UserLanguageFile"), "(missing)");
    EXPECT_EQ(Narrow(frame->GetMenuBar()->GetMenuLabelText(0)), "File");
    EXPECT_EQ(frame->GetOptionsDialog(), options);
    EXPECT_TRUE(UserEntries().empty());

    // The same file and the same hook again; only the reply differs.
    answer = wxID_OK;
    EXPECT_TRUE(frame->LoadLanguageFile(Wide(temp.File("user/bare.mo")), ""));
    EXPECT_EQ(Narrow(frame->GetMenuBar()->GetMenuLabelText(0)), "Archivo");
    EXPECT_EQ(Setting("/Language"), "Spanish");
}

}  // namespace

#include <filesystem>

#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "support/TestSite.h"

namespace {

// A switch makes the room objects again and re-enters the selected room by
// its address on a test site running the real scripts.
class MainFrmLanguageRoomTest : public MainFrmLanguageTest {
protected:
    // Done once for the whole suite, and undone after its last test.
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        MainFrmLanguageTest::SetUp();
        // The scripts the room check compares with, beside the catalogs.
        std::filesystem::create_directory_symlink(testsupport::RuntimeDir() + "/files", temp.File("prog/files"));
        testsupport::TestSiteOptions options;
        ASSERT_TRUE(site_.Start(options)) << site_.Error();
        // The site's version is used twice, here as the one the program expects and below as the
        // answer of ngetversion.php, so the two agree when the room is entered.
        SiteScriptVersion = Wide(site_.Settings().version);
        CombinedScriptMode = true;
        SitePhpExtension = "php";
        const std::string folder = "room1";
        ASSERT_TRUE(site_.MakeRoomFolder(folder, "4711", "90210"));
        ASSERT_TRUE(testsupport::WriteBytes(site_.Path(folder + "/ngetversion.php"),
                                            "<?php header('Content-Type: text/plain'); echo '" +
                                                site_.Settings().version + "';"));
        for (const char* work : {"nlogs", "nslides", "nmeetings"})
            std::filesystem::create_directories(site_.Path(folder + "/" + work));
        NRoomDlg room(nullptr);
        room.roomname = "Room One";
        room.RoomID = 7;
        // The document is made from the room's name and id before the address and login are filled
        // in, and its text becomes the room file on the site.
        MeetingRoomFile document(wxString(), nullptr, false, &room);
        ASSERT_TRUE(document.Save());
        ASSERT_TRUE(testsupport::WriteBytes(site_.Path(folder + "/nmeetingroom.xml"),
                                            Narrow(document.GetLastText())));
        room.RoomURL = Wide(site_.Url(folder));
        room.ftpEnabled = false;
        room.FTPServer = "nftp";
        room.FTPLogin = "4711";
        room.FTPPassword = "90210";
        // Stores the address and login in the settings, from which the frame's LoadRooms picks up
        // the room.
        ASSERT_TRUE(room.SaveSettings());
        roomUrl_ = room.RoomURL;
    }

    testsupport::TestSite site_;
    wxString roomUrl_;
};

TEST_F(MainFrmLanguageRoomTest, TheSelectedRoomIsMadeAgainAndEnteredByItsAddress)
{
    Build();
    frame->LoadRooms();
    ASSERT_NE(frame->GetRoom(0), nullptr);
    frame->SelectRoom(0);
    ASSERT_TRUE(frame->EnterRoom(0));
    ASSERT_EQ(frame->GetEnteredRoomIndex(), 0);
    // A mark on the old object only: the new one reads the room again.
    frame->GetRoom(-1)->roomname = "marked in memory";

    // The switch then asks whether to update the room; Cancel keeps it as it is.
    DialogAnswers answers;
    answers.okCancelAnswer = wxID_CANCEL;
    // Here the switch happens with a room entered, so the frame has to make the room object again,
    // not just the dialogs.
    Command(LanguageEntry("Deutsch"));
    const NRoomDlg* after = frame->GetRoom(-1);
    ASSERT_NE(after, nullptr);
    // An object carried over would still have the mark as its name; this text can only come from
    // reading the room file again.
    EXPECT_EQ(after->roomname, "Room One");
    EXPECT_EQ(after->GetRoomURL(), roomUrl_);
    EXPECT_EQ(frame->GetEnteredRoomIndex(), 0);
    // The question may come from a queued event, so events are handled before the messages are
    // compared. The expected text goes through wxGetTranslation because German is active by now.
    testsupport::PumpEvents();
    // The question says why it comes.
    EXPECT_EQ(answers.messages,
              (std::vector<std::string>{Narrow(wxGetTranslation("The meeting room's Web pages still show the former "
                                                                "language.\nDo you want to update the meeting room now?"))}));
}

}  // namespace
