/*
 * Starts a local web site for the main window tests, puts meeting rooms on it and enters them
 * through the frame. PublishRoom writes a room's files to the site and its address and login to
 * the settings. EnterRoom then lets the frame load its rooms and looks one up by id, so a room has
 * to be published first.
 */
#include "MainFrmSiteFixture.h"

#include <filesystem>

#include <wx/config.h>
#include <wx/utils.h>

#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "util/Files.h"

namespace mainframetest {

namespace {
const char kHostId[] = "4711";
const char kHostCode[] = "90210";
}  // namespace

void MainFrmSiteTest::SetUp()
{
    MainFrmStoreTest::SetUp();
    // The program's temp folder private to the test.
    env_.Set("XDG_RUNTIME_DIR", temp.File("runtime"));
    std::filesystem::create_directories(temp.File("runtime"));
    testsupport::TestSiteOptions options;
    options.ftp = false;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    // PublishRoom writes the same version into the room's ngetversion.php, so the site's answer
    // matches what the program expects.
    SiteScriptVersion = roomtest::Wide(site.Settings().version);
    SitePhpExtension = "php";
    CombinedScriptMode = true;
}

void MainFrmSiteTest::PublishRoom(const std::string& folder, int id, const std::string& name)
{
    ASSERT_TRUE(site.MakeRoomFolder(folder, kHostId, kHostCode));
    ASSERT_TRUE(testsupport::WriteBytes(site.Path(folder + "/ngetversion.php"),
                                        "<?php header('Content-Type: text/plain'); echo '" +
                                            site.Settings().version + "';"));
    for (const char* work : {"nlogs", "nslides", "nmeetings"})
        std::filesystem::create_directories(site.Path(folder + "/" + work));
    NRoomDlg room(nullptr);
    room.roomname = roomtest::Wide(name);
    room.RoomID = id;
    MeetingRoomFile document(wxString(), nullptr, false, &room);
    ASSERT_TRUE(document.Save());
    ASSERT_TRUE(testsupport::WriteBytes(site.Path(folder + "/nmeetingroom.xml"),
                                        roomtest::Narrow(document.GetLastText())));
    // A separate object holds just the id and the access data, so the name set above reaches the
    // room file but is not set here.
    NRoomDlg stored(nullptr);
    stored.RoomID = id;
    stored.RoomURL = roomtest::Wide(site.Url(folder));
    stored.ftpEnabled = false;
    stored.FTPServer = "nftp";
    stored.FTPLogin = kHostId;
    stored.FTPPassword = kHostCode;
    ASSERT_TRUE(stored.SaveSettings());
}

void MainFrmSiteTest::EnterRoom(int id)
{
    if (!frame)
        Build();
    frame->Initialize(true);
    const int index = frame->FindRoomIndex(id);
    // A negative index means that the id is not among the loaded rooms.
    ASSERT_GE(index, 0);
    frame->SelectRoom(index);
    ASSERT_TRUE(frame->EnterRoom(1));
    ASSERT_TRUE(frame->GetRoom(-1) && frame->GetRoom(-1)->entered);
}

std::string MainFrmSiteTest::TempFolder() const
{
    return GetTempFolder().utf8_string();
}

}  // namespace mainframetest
