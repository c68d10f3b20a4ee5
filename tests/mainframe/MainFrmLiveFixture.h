// The live meeting fixture: the real main window against a test site with the
// real scripts, a published room entered, meetings added on the site, and the
// window's dialogs answered in order. Shared by the live meeting test programs.
#pragma once

#include <algorithm>

#include <cctype>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include <sys/stat.h>

#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include "MainFrmFixture.h"
#include "mainframe/MainStatusBar.h"
#include "audio/NMikeCheckDlg.h"
#include "meeting/EventPostQueue.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "net/UrlTransfer.h"
#include "options/NProfileDlg.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "support/TestSite.h"
#include "util/DesktopWindows.h"

using roomtest::Narrow;
using roomtest::Wide;

inline const char kHostId[] = "4711";
inline const char kHostCode[] = "90210";
inline const int kRoomId = 0x4d;

// Answers the window's dialogs in order: message boxes with the given button,
// choosers with the given row (-1: Cancel), file dialogs with the given path,
// other dialogs (the audio devices) with Cancel. Keeps what was asked.
class DialogAnswers : public wxModalDialogHook {
public:
    struct Answer {
        int button = wxID_OK;
        int row = 0;
        std::string path;
        std::function<void()> before;  // runs before the answer is given
    };
    explicit DialogAnswers(std::deque<Answer> answers) : answers_(std::move(answers)) { Register(); }
    ~DialogAnswers() override { Unregister(); }

    std::vector<std::string> asked;  // messages, chooser entries joined by "|", other titles
    size_t Left() const { return answers_.size(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            asked.push_back(Narrow(box->GetMessage()));
        } else if (auto* chooser = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
            std::string entries;
            wxListBox* list = nullptr;
            for (wxWindow* child : chooser->GetChildren())
                if (!list)
                    list = dynamic_cast<wxListBox*>(child);
            for (unsigned i = 0; list && i < list->GetCount(); ++i)
                entries += (i ? "|" : "") + Narrow(list->GetString(i));
            asked.push_back(entries);
            const Answer answer = Next();
            if (answer.row < 0)
                return wxID_CANCEL;
            chooser->SetSelection(answer.row);
            return wxID_OK;
        } else if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            asked.push_back(Narrow(files->GetMessage()));
            const Answer answer = Next();
            if (answer.path.empty())
                return wxID_CANCEL;
            // The toolkit's chooser takes the file over once its folder is read.
            files->SetPath(Wide(answer.path));
            testsupport::PumpUntil([&] { return files->GetPath() == Wide(answer.path); }, std::chrono::seconds(5));
            return wxID_OK;
        } else {
            asked.push_back(Narrow(dialog->GetTitle()));
        }
        return Next().button;
    }
    void Exit(wxDialog*) override {}

private:
    Answer Next()
    {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << asked.back();
            return {wxID_CANCEL, -1, {}, {}};
        }
        Answer answer = answers_.front();
        answers_.pop_front();
        if (answer.before)
            answer.before();
        return answer;
    }
    std::deque<Answer> answers_;
};

inline DialogAnswers::Answer Button(int id, std::function<void()> before = {}) { return {id, 0, {}, std::move(before)}; }
inline DialogAnswers::Answer Row(int row) { return {wxID_OK, row, {}, {}}; }
inline DialogAnswers::Answer File(const std::string& path) { return {wxID_OK, 0, path, {}}; }

inline bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// The type attributes of the events of an event list, in order.
inline std::vector<std::string> EventTypes(const std::string& list)
{
    std::vector<std::string> types;
    const std::regex type("<event [^>]*type=\"([A-Za-z]+)\"");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), type); it != std::sregex_iterator(); ++it)
        types.push_back((*it)[1]);
    return types;
}

inline int Count(const std::vector<std::string>& types, const std::string& type)
{
    return static_cast<int>(std::count(types.begin(), types.end(), type));
}

class MainFrmLiveTest : public MainFrmTest {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    // The test site: PHP's built-in server and an FTP server.
    virtual testsupport::TestSiteOptions SiteOptions() const { return {}; }

    void SetUp() override
    {
        MainFrmTest::SetUp();
        // The program registers the picture formats at start-up.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        oldFolder_ = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(Wide(testsupport::RuntimeDir())));
        env_.Set("XDG_CONFIG_HOME", temp.File("config"));
        // The snapshot program lives beside the program, not beside the tests.
        env_.Set("PATH", testsupport::RuntimeDir() + ":" + getenv("PATH"));
        // The viewer's browser: fetches the page and opens a terminal titled
        // as the page, so that the host's window can be found by its title.
        browserLog_ = temp.File("browser.log");
        const std::string browser = temp.File("browser.sh");
        ASSERT_TRUE(testsupport::WriteBytes(
            browser, "#!/bin/sh\n"
                     "echo \"$1\" >> '" + browserLog_ + "'\n"
                     "title=$(curl -s \"$1\" | sed -n 's:.*<title>\\(.*\\)</title>.*:\\1:p')\n"
                     "exec xterm -T \"$title\" -e sleep 600\n"));
        ASSERT_EQ(chmod(browser.c_str(), 0755), 0);
        env_.Set("BROWSER", browser);
        store_ = SettingsStore::Open("dravo", "Olvessa");
        wxConfigBase::Set(store_.get());
        ASSERT_TRUE(site.Start(SiteOptions())) << site.Error();
        SiteScriptVersion = Wide(site.Settings().version);
        CombinedScriptMode = true;
    }
    void TearDown() override
    {
        if (frame) {
            const long pid = frame->GetViewerPid();
            if (pid > 0)
                kill(static_cast<pid_t>(pid), SIGKILL);
            frame->Destroy();
        }
        testsupport::PumpEvents();
        wxConfigBase::Set(nullptr);
        wxSetWorkingDirectory(oldFolder_);
        MainFrmTest::TearDown();
    }

    // A published room in script mode (or FTP mode), loaded, selected and entered.
    void EnterRoom(bool ftp = false)
    {
        ASSERT_TRUE(site.MakeRoomFolder("room1", kHostId, kHostCode));
        ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/ngetversion.php"),
                                            "<?php header('Content-Type: text/plain'); echo '" +
                                                site.Settings().version + "';"));
        for (const char* work : {"nlogs", "nslides", "nmeetings"})
            std::filesystem::create_directories(site.Path(std::string("room1/") + work));
        {
            NRoomDlg room(nullptr);
            room.roomname = "My Room";
            room.RoomID = kRoomId;
            MeetingRoomFile document(wxString(), nullptr, false, &room);
            ASSERT_TRUE(document.Save());
            ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/nmeetingroom.xml"), Narrow(document.GetLastText())));
            room.RoomURL = Wide(site.Url("room1"));
            if (ftp) {
                room.ftpEnabled = true;
                room.FTPServer = wxString::Format("127.0.0.1:%d", site.FtpPort());
                room.FTPLogin = Wide(site.Settings().ftpUser);
                room.FTPPassword = Wide(site.Settings().ftpPassword);
                room.FTPFolder = "/room1";
                room.HostID = kHostId;
                room.HostCode = kHostCode;
            } else {
                room.ftpEnabled = false;
                room.FTPServer = "nftp";
                room.FTPLogin = kHostId;
                room.FTPPassword = kHostCode;
            }
            ASSERT_TRUE(room.SaveSettings());
        }
        Build();
        frame->Show();
        frame->GetProfileDialog()->SetFullName("Ada Host");
        frame->Initialize(true);
        frame->SelectRoom(frame->FindRoomIndex(kRoomId));
        testsupport::MessageCapture quiet;
        ASSERT_TRUE(frame->EnterRoom(1));
        room_ = frame->GetRoom(-1);
        ASSERT_NE(room_, nullptr);
        ASSERT_TRUE(room_->entered);
    }

    // A new meeting of the room on the site, listed and selected.
    NMeetingInfoDlg* AddMeeting(const wxString& title, bool select = true)
    {
        auto meeting = new NMeetingInfoDlg(frame.get());
        meeting->room = room_;
        meeting->AssignNewId();
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle(title);
        EXPECT_TRUE(meeting->CreateOnSite());
        EXPECT_TRUE(meeting->Save());
        room_->meetings.push_back(meeting);
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10098));
        const long row = list->InsertItem(list->GetItemCount(), title);
        list->SetItemData(row, meeting->id);
        if (select)
            Select(meeting);
        return meeting;
    }
    void Select(NMeetingInfoDlg* meeting)
    {
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10098));
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, list->GetItemData(row) == static_cast<wxUIntPtr>(meeting->id) ? wxLIST_STATE_SELECTED : 0,
                               wxLIST_STATE_SELECTED);
    }
    // Lists the room's meetings (the meetings page's rows), none selected.
    void ListMeetings()
    {
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10098));
        list->DeleteAllItems();
        for (NMeetingInfoDlg* meeting : room_->meetings)
            list->SetItemData(list->InsertItem(list->GetItemCount(), meeting->GetMeetingTitle()), meeting->id);
    }
    NMeetingInfoDlg* Find(const wxString& title) const
    {
        for (NMeetingInfoDlg* meeting : room_->meetings)
            if (meeting->GetMeetingTitle() == title)
                return meeting;
        return nullptr;
    }
    NMeetingInfoDlg* Selected() const
    {
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10098));
        const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return row < 0 ? nullptr : const_cast<MainFrmLiveTest*>(this)->FindById(static_cast<int>(list->GetItemData(row)));
    }
    NMeetingInfoDlg* FindById(int id)
    {
        for (NMeetingInfoDlg* meeting : room_->meetings)
            if (meeting->id == id)
                return meeting;
        return nullptr;
    }
    // The selected meeting started without recording and without questions.
    void StartSelected(std::deque<DialogAnswers::Answer> answers = {})
    {
        wxCommandEvent never(wxEVT_MENU, 10086);
        Send(never);
        DialogAnswers dialogs(std::move(answers));
        Menu(10055);
        EXPECT_EQ(dialogs.Left(), 0u);
    }
    // An external command carried out as the single-instance channel hands it over.
    void Command(const std::string& word)
    {
        // The control state of what ran before is applied first, as it would be.
        testsupport::PumpEvents();
        std::remove(host.responseFile.utf8_str());
        frame->SetCommand(Wide(word), wxString());
        testsupport::PumpEvents();
        testsupport::PumpEvents();
    }
    // Puts a script of the site's version folder in front of the real one:
    // the body runs first and may hand over to the real script ($real).
    void Override(const std::string& script, const std::string& body)
    {
        const std::string folder = site.Path(site.Settings().version) + "/";
        if (!Exists(folder + script + "_real.php"))
            std::filesystem::copy_file(folder + script + ".php", folder + script + "_real.php");
        ASSERT_TRUE(testsupport::WriteBytes(folder + script + ".php",
                                            "<?php $real = __DIR__ . '/" + script + "_real.php';\n" + body));
        ForgetCompiledScripts();
    }
    // The web server keeps compiled scripts for a while: a changed one must be read again.
    void ForgetCompiledScripts()
    {
        const std::string reset = site.Path("nqreset.php");
        if (!Exists(reset)) {
            ASSERT_TRUE(testsupport::WriteBytes(
                reset, "<?php if (function_exists('opcache_reset')) { opcache_reset(); } echo 'OK';"));
        }
        wxString reply;
        ASSERT_TRUE(room_->GetSite().ReadSiteFile("../nqreset.php", reply, false));
        ASSERT_EQ(reply, "OK");
    }
    void Restore(const std::string& script)
    {
        const std::string folder = site.Path(site.Settings().version) + "/";
        std::filesystem::copy_file(folder + script + "_real.php", folder + script + ".php",
                                   std::filesystem::copy_options::overwrite_existing);
        ForgetCompiledScripts();
    }
    std::vector<std::string> Texts(const testsupport::ErrorCapture& errors) const
    {
        std::vector<std::string> texts;
        for (const wxString& text : errors.errors)
            texts.push_back(Narrow(text));
        return texts;
    }
    // A fake xdg-open first on the path that records what it was asked to open.
    void RecordShellOpens()
    {
        const std::string bin = temp.File("bin");
        std::filesystem::create_directories(bin);
        opened_ = temp.File("opened.log");
        ASSERT_TRUE(testsupport::WriteBytes(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened_ + "'\n"));
        ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
        env_.Set("PATH", bin + ":" + getenv("PATH"));
    }
    // What the stand-in opener was asked to open, once it has written lines
    // lines: the opener runs as a process of its own.
    std::string Opened(size_t lines = 1) const
    {
        return testsupport::WaitForRecord(
            opened_,
            [&](const std::string& text) {
                return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
            },
            testsupport::PumpOnce);
    }
    void Menu(int id, int integer = 0, void* clientData = nullptr)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(integer);
        event.SetClientData(clientData);
        Send(event);
    }

    std::string Folder(const NMeetingInfoDlg* meeting) const
    {
        return site.Path("room1/" + Narrow(meeting->GetFolder()));
    }
    std::string EventFolder(const NMeetingInfoDlg* meeting) const
    {
        return Folder(meeting) + "/" + Narrow(meeting->GetEventFolder());
    }
    // The meeting's event types once the posts made so far have gone.
    std::vector<std::string> Events(const NMeetingInfoDlg* meeting) const
    {
        EventPostQueue::Get().WaitUntilIdle();
        const std::string path = EventFolder(meeting) + "/nevents.xml";
        return Exists(path) ? EventTypes(testsupport::ReadBytes(path)) : std::vector<std::string>();
    }
    std::string Record(const NMeetingInfoDlg* meeting) const
    {
        return testsupport::ReadBytes(Folder(meeting) + "/nmeeting.xml");
    }
    bool ViewerWindowShown() const
    {
        return FindWindowByTitle(Wide(kUserIdMark) + frame->GetUserID()) != 0;
    }

    // The title of the host page ends in the host id.
    static constexpr const char* kUserIdMark = " - ";

    testsupport::TestSite site;
    std::unique_ptr<SettingsStore> store_;
    NRoomDlg* room_ = nullptr;
    std::string browserLog_;
    std::string opened_;
    testsupport::EnvGuard env_;

private:
    wxString oldFolder_;
};
