// The main window against a test site running the real scripts, with rooms
// published on it and stored in a private settings file.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "MainFrmFixture.h"
#include "net/FtpProfile.h"
#include "options/OptionsDlg.h"
#include "net/UrlTransfer.h"
#include "platform/SettingsStore.h"
#include "room/NLoginDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "support/TestSite.h"

namespace mainframetest {

using roomtest::MessageBoxAnswers;
using roomtest::Narrow;
using roomtest::Wide;

const char kHostId[] = "4711";
const char kHostCode[] = "90210";

inline void WriteVersionScript(const testsupport::TestSite& site, const std::string& folder, const std::string& version)
{
    ASSERT_TRUE(testsupport::WriteBytes(site.Path(folder + "/ngetversion.php"),
                                        "<?php header('Content-Type: text/plain'); echo '" + version + "';"));
}

// A site profile for the site's root, current in the window's options: the
// FTP account of the site, or (script mode) the site's scripts with a host
// file in the root.
inline void UseSiteProfile(NMainFrm& frame, const testsupport::TestSite& site, bool ftp)
{
    NOptionsDlg* options = frame.GetOptionsDialog();
    options->AddProfile("Test site");
    FtpProfile* profile = options->GetSelectedProfile();
    if (ftp) {
        profile->server = wxString::Format("127.0.0.1:%d", site.FtpPort());
        profile->user = Wide(site.Settings().ftpUser);
        profile->password = Wide(site.Settings().ftpPassword);
    } else {
        ASSERT_TRUE(site.WriteHostFile("", kHostId, kHostCode));
        profile->server = "nftp";
        profile->user = kHostId;
        profile->password = kHostCode;
    }
    profile->folderUrl = Wide(site.Url(""));
    profile->folderPath = "/";
    options->ChooseService = false;
    options->ChooseProfile = true;
    options->CurrentProfile = 0;
    ASSERT_EQ(options->GetCurrentProfile(), profile);
}

// Answers the folder-name questions with the texts in order and the message
// boxes with OK, keeping the messages.
class FolderAnswers : public wxModalDialogHook {
public:
    explicit FolderAnswers(std::deque<std::string> names) : names_(std::move(names)) { Register(); }
    ~FolderAnswers() override { Unregister(); }
    std::vector<std::string> messages;
    // The site login dialog: first cancelled loginCancels times, then answered
    // with these user names and passwords in turn; its shown addresses kept.
    std::deque<std::pair<std::string, std::string>> logins;
    int loginCancels = 0;
    std::vector<std::string> loginAddresses;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            if (names_.empty()) {
                ADD_FAILURE() << "asked once too often";
                return wxID_CANCEL;
            }
            entry->SetValue(Wide(names_.front()));
            names_.pop_front();
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(Narrow(box->GetMessage()));
            return wxID_OK;
        }
        if (auto* login = dynamic_cast<NLoginDlg*>(dialog); login && (loginCancels > 0 || !logins.empty())) {
            loginAddresses.push_back(Narrow(login->addressLabel->GetLabel()));
            if (loginCancels > 0) {
                --loginCancels;
                return wxID_CANCEL;
            }
            login->user = Wide(logins.front().first);
            login->password = Wide(logins.front().second);
            logins.pop_front();
            return wxID_OK;
        }
        ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<std::string> names_;
};

class MainFrmRoomsTest : public MainFrmStoreTest {
protected:
    void SetUp() override
    {
        MainFrmStoreTest::SetUp();
        testsupport::TestSiteOptions options;
        options.routed = true;  // requests can be failed
        ASSERT_TRUE(site.Start(options)) << site.Error();
        SiteScriptVersion = Wide(site.Settings().version);
        CombinedScriptMode = true;
    }

    // A published room in script mode: its folder, host file and room
    // document on the site, and its settings group.
    void PublishRoom(const std::string& folder, int id, const std::string& name)
    {
        ASSERT_TRUE(site.MakeRoomFolder(folder, kHostId, kHostCode));
        // The version script and working folders that room creation leaves.
        WriteVersionScript(site, folder, site.Settings().version);
        for (const char* work : {"nlogs", "nslides", "nmeetings"})
            std::filesystem::create_directories(site.Path(folder + "/" + work));
        NRoomDlg room(nullptr);
        room.roomname = Wide(name);
        room.RoomID = id;
        MeetingRoomFile document(wxString(), nullptr, false, &room);
        ASSERT_TRUE(document.Save());
        ASSERT_TRUE(testsupport::WriteBytes(site.Path(folder + "/nmeetingroom.xml"), Narrow(document.GetLastText())));
        StoreRoom(folder, id);
    }
    // Only the settings group of a room at folder, in script mode or with
    // the site's FTP account.
    void StoreRoom(const std::string& folder, int id, bool ftp = false)
    {
        NRoomDlg room(nullptr);
        room.RoomID = id;
        room.RoomURL = Wide(site.Url(folder));
        room.ftpEnabled = ftp;
        if (ftp) {
            room.FTPServer = wxString::Format("127.0.0.1:%d", site.FtpPort());
            room.FTPLogin = Wide(site.Settings().ftpUser);
            room.FTPPassword = Wide(site.Settings().ftpPassword);
            room.FTPFolder = Wide("/" + folder);
            room.HostID = kHostId;
            room.HostCode = kHostCode;
        } else {
            room.FTPServer = "nftp";
            room.FTPLogin = kHostId;
            room.FTPPassword = kHostCode;
        }
        ASSERT_TRUE(room.SaveSettings());
    }
    bool HasGroup(int id) const { return store_->HasGroup(wxString::Format("/MeetingRooms/%x", id)); }
    // Loads the list and selects the room of the id.
    void LoadAndSelect(int id)
    {
        if (!frame)
            Build();
        frame->Initialize(true);
        const int index = frame->FindRoomIndex(id);
        ASSERT_GE(index, 0);
        frame->SelectRoom(index);
    }
    bool MenuEnabled(int id) const { return frame->GetMenuBar()->IsEnabled(id); }
    void UseSiteProfile(bool ftp) { mainframetest::UseSiteProfile(*frame, site, ftp); }
    // Another user's settings: a fresh settings file under its own config folder.
    void UseNewHome(const std::string& name)
    {
        wxConfigBase::Set(nullptr);
        store_.reset();
        env_.Set("XDG_CONFIG_HOME", temp.File(name + "-config"));
        store_ = SettingsStore::Open("dravo", "Olvessa");
        wxConfigBase::Set(store_.get());
    }

    testsupport::TestSite site;
};

}  // namespace mainframetest
