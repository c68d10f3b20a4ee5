// The options store: first runs with and without an initialisation file, the
// settings round trip through a second process, the keys an earlier version
// left in "/FtpProfiles", stored indices out of range, and the getters.
#include "OptionsFixture.h"

#include "net/PasswordObscuring.h"
#include "platform/WaveFile.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <map>
#include <wx/filename.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>

using namespace testsupport;

namespace {

const std::vector<std::string> kFourPages = {"Meeting Web Site", "Audio Conference", "Alert Sounds", "Network"};
const std::vector<std::string> kSixPages = {"Meeting Web Site", "Audio Conference", "Video Conference",
                                            "Alert Sounds",     "Network",          "Remote Control"};

// The videoServers element leaves out allowOwn, and the first-run test expects the own video
// server to be selectable then: a missing attribute counts as allowed.
const char kRelaysWithoutListInitFile[] = R"(<dravoInit>
  <relayServers allowOwn="false" enabled="true"/>
  <videoServers enabled="true"/>
</dravoInit>)";

// Each case gets a new settings file, so what the members hold comes from the initialisation file
// and the built-in defaults alone.
TEST(OptionsStore, FirstRunFollowsTheInitialisationFile)
{
    const struct {
        const char* name;
        const char* init;
        std::vector<std::string> pages;
        bool defAudio, remote, video;
        const char* phone;  // own number after the start
        bool serviceRadioEnabled, ownVideoEnabled, ownRelayEnabled;
        const char* serviceUrl;
        const char* relayServer;
    } cases[] = {
        {"no file", nullptr, kFourPages, false, false, false, "", true, true, true, "", ""},
        {"vendor only", kPlainInitFile, kFourPages, true, false, false, "", true, true, true, "", ""},
        {"everything", kFullInitFile, kSixPages, false, true, true, "555-0100", false, false, false,
         "http://telvaro.example/ac", "http://relay-a.example/s"},
        {"relays enabled, none listed, no own relay", kRelaysWithoutListInitFile,
         {"Meeting Web Site", "Audio Conference", "Video Conference", "Alert Sounds", "Network"}, false, true, true,
         "", true, true, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        TestOptionsHost host(c.init);
        // This is a global that outlives the dialog, so it is emptied to keep the address from one
        // case from satisfying the next.
        AudioServiceUrl.clear();
        NOptionsDlg* dialog = MakeOptionsDialog();
        EXPECT_EQ(PageTitles(*dialog), c.pages);
        EXPECT_EQ(dialog->DefAudioConf, c.defAudio);
        EXPECT_EQ(dialog->OtherAudioConf, !c.defAudio);
        // The flag follows the enabled switch and not the page. In the last case it is true
        // although "Remote Control" is missing, because no relay is listed and an own one is not
        // allowed.
        EXPECT_EQ(dialog->RemoteControlEnabled, c.remote);
        EXPECT_EQ(dialog->VideoEnabled, c.video);
        EXPECT_EQ(dialog->PhoneNumber, c.phone);
        EXPECT_EQ(dialog->GetPhoneNumber(), c.phone);
        EXPECT_EQ(dialog->audioServiceRadio->IsEnabled(), c.serviceRadioEnabled);
        EXPECT_EQ(dialog->videoServerRadio->IsEnabled(), c.ownVideoEnabled);
        EXPECT_EQ(dialog->otherRelayRadio->IsEnabled(), c.ownRelayEnabled);
        EXPECT_EQ(AudioServiceUrl, c.serviceUrl);
        // What every first run shares.
        EXPECT_TRUE(dialog->DefRelay);
        EXPECT_FALSE(dialog->OtherRelay);
        EXPECT_TRUE(dialog->VideoHost);
        EXPECT_FALSE(dialog->VideoServer);
        // No hosting service is listed and own sites are allowed: the own site is chosen.
        EXPECT_FALSE(dialog->ChooseService);
        EXPECT_TRUE(dialog->ChooseProfile);
        EXPECT_EQ(dialog->EnableVideoChoice, 0);
        // With no negative index among them, a sum of 0 means that all three sounds are at their
        // default.
        EXPECT_EQ(dialog->AttendeeSoundIndex + dialog->MessageSoundIndex + dialog->RaiseHandSoundIndex, 0);
        // A first run uses the first listed relay, so the full file gives Relay A; without a list
        // the result is empty.
        EXPECT_EQ(dialog->GetRelayServer(), c.relayServer);
        // Reading writes no option back; only the site-profile choice of a
        // first run (settings without "CurrentService") is recorded.
        settings.Store().Flush();
        // The store is flushed first, since a group held only in memory would not show up in the
        // file's bytes.
        EXPECT_EQ(ReadBytes(settings.FilePath()).find("[Options]"), std::string::npos);
        dialog->Destroy();
    }
}

TEST(OptionsStore, TheFileNumbersReplaceStoredOwnNumbersAtEveryStart)
{
    TempSettings settings;
    // Both values are stored before the dialog exists and both must lose: the file's number
    // replaces "stored", and having a number in the file turns DefAudioConf from true to false.
    settings.Store().Write("/Options/PhoneNumber", "stored");
    settings.Store().Write("/Options/DefAudioConf", true);
    TestOptionsHost host(kFullInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    EXPECT_EQ(dialog->PhoneNumber, "555-0100");
    EXPECT_EQ(dialog->HostCode, "1234");
    EXPECT_EQ(dialog->AttendeeCode, "5678");
    EXPECT_FALSE(dialog->DefAudioConf);
    EXPECT_EQ(dialog->GetAttendeeCode(), "5678");
    dialog->Destroy();
}

// Turns the output of the second process into a map. A name that occurs twice keeps its last
// value.
std::map<std::string, std::string> ParseDump(const std::string& text)
{
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts. For "a=1" end becomes 3, start becomes 4,
        // and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Only the first '=' separates name and value, so a value may contain more of them. Lines
        // without one are dropped.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

// Sets the members by hand, saves them, and lets a second process load the same two files. Nothing
// held in this process's memory can then hide a value that was not written.
TEST(OptionsStore, SettingsComeBackInAFreshProcessWithoutCodesInClear)
{
    TempSettings settings;
    // This file suits the round trip: it has no user numbers to replace the saved ones, and its
    // lists are long enough for relay 2 and video server 1 to stay in range.
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->AttendeeSound = "/home/host/sounds/ding.wav";
    dialog->AttendeeSoundIndex = 2;
    dialog->MessageSoundIndex = 1;
    dialog->RaiseHandSound = "/home/host/sounds/hand.wav";
    // A file is named but the index is 0. The file name must survive the save while the getter
    // still answers with the default sound.
    dialog->RaiseHandSoundIndex = 0;
    dialog->DefAudioConf = false;
    dialog->OtherAudioConf = true;
    dialog->PhoneNumber = "+1 555 0199";
    dialog->HostCode = "host-Code-2";
    dialog->AttendeeCode = "4711";
    dialog->DefPhoneNumber = "+1 555 0100";
    dialog->DefHostCode = "def-Host-3";
    dialog->DefAttendeeCode = "0815";
    dialog->EnableVideoChoice = 1;
    dialog->VideoHost = false;
    dialog->VideoServer = true;
    dialog->VideoHostChoice = 1;
    dialog->VideoServerUrl = "http://own-video.example/";
    dialog->VideoConfType = 3;
    dialog->RelayServer = "http://own-relay.example/s";
    dialog->RelayClient = "http://own-relay.example/c";
    dialog->RelayPwd = "relay-Secret-1";
    dialog->DefRelay = false;
    dialog->OtherRelay = true;
    dialog->DefRelayChoice = 2;
    // No flush follows, so the test relies on SaveSettings itself having brought the values to
    // disk before the second process starts.
    dialog->SaveSettings();
    dialog->Destroy();

    std::string output;
    // Fatal on failure, because the comparison below means nothing without a full dump. The
    // captured output is shown with the exit code.
    ASSERT_EQ(RunCommand({BinaryDir() + "/tests/options_dump", settings.FilePath(), host.InitPath()}, &output), 0)
        << output;
    // The maps are compared as a whole, so a line added to or taken from options_dump needs the
    // same change here.
    const std::map<std::string, std::string> expected = {
        {"AttendeeSound", "/home/host/sounds/ding.wav"},
        {"MessageSound", ""},
        {"RaiseHandSound", "/home/host/sounds/hand.wav"},
        {"AttendeeSoundIndex", "2"},
        {"MessageSoundIndex", "1"},
        {"RaiseHandSoundIndex", "0"},
        {"DefAudioConf", "0"},
        {"OtherAudioConf", "1"},
        {"PhoneNumber", "+1 555 0199"},
        {"HostCode", "host-Code-2"},
        {"AttendeeCode", "4711"},
        {"DefPhoneNumber", "+1 555 0100"},
        {"DefHostCode", "def-Host-3"},
        {"DefAttendeeCode", "0815"},
        {"EnableVideoChoice", "1"},
        {"VideoHost", "0"},
        {"VideoHostChoice", "1"},
        {"VideoServer", "1"},
        {"VideoServerUrl", "http://own-video.example/"},
        {"VideoConfType", "3"},
        {"RelayServer", "http://own-relay.example/s"},
        {"RelayClient", "http://own-relay.example/c"},
        {"RelayPwd", "relay-Secret-1"},
        {"DefRelay", "0"},
        {"OtherRelay", "1"},
        {"DefRelayChoice", "2"},
        {"GetAttendeeSound", "/home/host/sounds/ding.wav"},
        {"GetMessageSound", ""},
        {"GetRaiseHandSound", "res/raise_hand.wav"},
        {"GetRelayServer", "http://own-relay.example/s"},
        {"GetVideoServerUrl", "http://own-video.example/"},
    };
    EXPECT_EQ(ParseDump(output), expected);

    const std::string file = ReadBytes(settings.FilePath());
    // Covers the relay password and the two moderator codes. The attendee codes are not in this
    // list, so the test makes no demand on how they are stored.
    for (const char* secret : {"relay-Secret-1", "host-Code-2", "def-Host-3"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret << " stands in clear in\n" << file;
}

TEST(OptionsStore, AudioKeysOfAnEarlierVersionAreUsedAndMovedOnSave)
{
    TempSettings settings;
    SettingsStore& store = settings.Store();
    // Each value is distinct, so a key read into the wrong member shows up at once.
    const std::pair<const char*, const char*> legacy[] = {
        {"PhoneNumber", "111"},    {"HostCode", "222"},    {"AttendeeCode", "333"},
        {"DefPhoneNumber", "444"}, {"DefHostCode", "555"}, {"DefAttendeeCode", "666"},
    };
    for (const auto& [key, value] : legacy)
        store.Write(wxString("/FtpProfiles/") + key, value);
    // With this initialisation file a first run would choose the service, DefAudioConf true.
    // Finding false afterwards proves that the old entry was read.
    store.Write("/FtpProfiles/DefAudioConf", false);
    store.Write("/FtpProfiles/OtherAudioConf", true);
    store.Write("/FtpProfiles/ProfileName", "stray");
    // "/Options" wins over the old place; a plain older code still reads.
    store.Write("/Options/AttendeeCode", "999");
    // Written unobscured under its plain name, and it must win over the 555 stored in the old
    // place.
    store.Write("/Options/DefHostCode", "plain-777");

    TestOptionsHost host(kPlainInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    EXPECT_EQ(dialog->PhoneNumber, "111");
    EXPECT_EQ(dialog->HostCode, "222");
    EXPECT_EQ(dialog->AttendeeCode, "999");
    EXPECT_EQ(dialog->DefPhoneNumber, "444");
    EXPECT_EQ(dialog->DefHostCode, "plain-777");
    EXPECT_EQ(dialog->DefAttendeeCode, "666");
    EXPECT_FALSE(dialog->DefAudioConf);
    EXPECT_TRUE(dialog->OtherAudioConf);
    dialog->SaveSettings();
    dialog->Destroy();

    // The checks use a store reopened after the save instead of the one the dialog worked on.
    std::unique_ptr<SettingsStore> reread = settings.Reopen();
    for (const char* key : {"PhoneNumber", "HostCode", "AttendeeCode", "DefPhoneNumber", "DefHostCode",
                            "DefAttendeeCode", "DefAudioConf", "OtherAudioConf"}) {
        EXPECT_FALSE(reread->HasEntry(wxString("/FtpProfiles/") + key)) << key;
        // The name with "0" appended is checked as well, for instance "HostCode0", so that neither
        // form of a key stays behind in the old group.
        EXPECT_FALSE(reread->HasEntry(wxString("/FtpProfiles/") + key + "0")) << key;
    }
    // Saving rewrites the profile group: a stray key goes with the older ones.
    EXPECT_FALSE(reread->HasEntry("/FtpProfiles/ProfileName"));
    EXPECT_TRUE(reread->HasEntry("/FtpProfiles/CurrentService"));
    EXPECT_EQ(reread->Read("/Options/PhoneNumber", ""), "111");
    EXPECT_EQ(reread->Read("/Options/AttendeeCode", ""), "999");
    // The default passed is the opposite of the expected value, so false can only come from a
    // stored entry.
    EXPECT_FALSE(reread->ReadBool("/Options/DefAudioConf", true));
    // The moderator codes are obscured like the relay password.
    reread->SetPath("/Options");
    // ReadPassword is given a bare key, so the store's path must already be "/Options". The plain
    // key must be absent while the code can still be read, which shows that it is kept under
    // another name.
    for (const auto& [key, value] : {std::pair{"HostCode", "222"}, std::pair{"DefHostCode", "plain-777"}}) {
        EXPECT_FALSE(reread->HasEntry(key)) << key;
        wxString code;
        ReadPassword(*reread, key, code);
        EXPECT_EQ(code, value);
    }
}

// Stored numbers may be too large, negative or left from a longer list. Each case stores one,
// builds the dialog, checks the corrected member, then opens and cancels the dialog to show that
// the corrected value can be displayed.
TEST(OptionsStore, StoredIndicesAreBroughtIntoTheirListsAndTheDialogOpens)
{
    const struct {
        const char* name;
        const char* init;
        std::vector<std::pair<const char*, long>> numbers;
        std::vector<std::pair<const char*, const char*>> texts;
        // A pointer to member lets one loop check a different field in each case.
        int NOptionsDlg::*member;
        // Server indices move to the nearest valid entry: relay 7 of three becomes 2, relay -4
        // becomes 0, and an empty list gives -1. Sound and video start choices fall back to 0
        // instead, so sound 7 becomes 0 and not 2. Sound 2 also needs a file name, otherwise it
        // becomes 0 too.
        int expected;
    } cases[] = {
        {"relay 7 of three", kServersInitFile, {{"DefRelayChoice", 7}}, {}, &NOptionsDlg::DefRelayChoice, 2},
        {"relay 7 of none", kRelaysWithoutListInitFile, {{"DefRelayChoice", 7}}, {}, &NOptionsDlg::DefRelayChoice,
         -1},
        {"relay -4", kServersInitFile, {{"DefRelayChoice", -4}}, {}, &NOptionsDlg::DefRelayChoice, 0},
        {"video 9 of two", kServersInitFile, {{"VideoHostChoice", 9}}, {}, &NOptionsDlg::VideoHostChoice, 1},
        {"user sound without file", nullptr, {{"AttendeeSoundIndex", 2}}, {}, &NOptionsDlg::AttendeeSoundIndex, 0},
        {"user sound with file", nullptr, {{"RaiseHandSoundIndex", 2}}, {{"RaiseHandSound", "/s/hand.wav"}},
         &NOptionsDlg::RaiseHandSoundIndex, 2},
        {"sound 7", nullptr, {{"MessageSoundIndex", 7}}, {{"MessageSound", "/s/msg.wav"}},
         &NOptionsDlg::MessageSoundIndex, 0},
        {"sound -1", nullptr, {{"MessageSoundIndex", -1}}, {}, &NOptionsDlg::MessageSoundIndex, 0},
        {"video start 5", kServersInitFile, {{"EnableVideoChoice", 5}}, {}, &NOptionsDlg::EnableVideoChoice, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        // The entries have to be there before the dialog is made, as the correction happens during
        // construction.
        for (const auto& [key, value] : c.numbers)
            settings.Store().Write(wxString("/Options/") + key, value);
        for (const auto& [key, value] : c.texts)
            settings.Store().Write(wxString("/Options/") + key, value);
        TestOptionsHost host(c.init);
        NOptionsDlg* dialog = MakeOptionsDialog();
        EXPECT_EQ(dialog->*c.member, c.expected);
        // Opening the dialog is part of the check, since an index outside its list could fail only
        // when the controls are filled. Cancel ends the modal loop.
        const int answer = ShowAndAct(dialog, [dialog] { Click(dialog->cancelButton, wxEVT_BUTTON); });
        EXPECT_EQ(answer, wxID_CANCEL);
        // Checked again because neither showing the dialog nor cancelling it may change the
        // corrected index.
        EXPECT_EQ(dialog->*c.member, c.expected);
        dialog->Destroy();
    }
}

// The sound getters have two sources. While the choice control has no selection they use the
// stored index; once something is selected, that selection decides.
TEST(OptionsStore, SoundGettersFollowTheChoiceElseTheStoredIndex)
{
    TempSettings settings;
    settings.Store().Write("/Options/AttendeeSound", "/home/host/ding.wav");
    settings.Store().Write("/Options/MessageSound", "/home/host/message.wav");
    settings.Store().Write("/Options/RaiseHandSound", "/home/host/hand.wav");
    // No index is stored for the attendee sound, so it starts at 0. The three alerts thereby cover
    // default, silent and user file before anything is selected.
    settings.Store().Write("/Options/MessageSoundIndex", 1L);
    settings.Store().Write("/Options/RaiseHandSoundIndex", 2L);
    TestOptionsHost host;
    NOptionsDlg* dialog = MakeOptionsDialog();
    using Getter = wxString (NOptionsDlg::*)() const;
    const struct {
        wxChoice* choice;
        wxString NOptionsDlg::*userFile;
        Getter get;
        const char* defaultFile;
        // What the getter gives while the stored index still decides: the default file for 0, an
        // empty name for 1 and the user's file for 2.
        const char* beforeShowing;
    } alerts[] = {
        {dialog->attendeeSoundChoice, &NOptionsDlg::AttendeeSound, &NOptionsDlg::GetAttendeeSound,
         "res/attend_meeting.wav", "res/attend_meeting.wav"},
        {dialog->messageSoundChoice, &NOptionsDlg::MessageSound, &NOptionsDlg::GetMessageSound,
         "res/receive_message.wav", ""},
        {dialog->raiseHandSoundChoice, &NOptionsDlg::RaiseHandSound, &NOptionsDlg::GetRaiseHandSound,
         "res/raise_hand.wav", "/home/host/hand.wav"},
    };
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.defaultFile);
        ASSERT_EQ(alert.choice->GetCount(), 3u);
        // The choices are filled during construction but get no selection until the dialog is
        // shown, and this is what sends the getter to the stored index.
        EXPECT_EQ(alert.choice->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ((dialog->*alert.get)(), alert.beforeShowing);
        // Copied before the cases below overwrite the member, because the label check at the end
        // needs the original name.
        const wxString userFile = dialog->*alert.userFile;
        // Selection 0 is the default sound, 1 is none and 2 is the user's file. With 2 and an
        // empty file name the default is used again.
        const struct {
            int selection;
            const char* userFile;
            wxString expected;
        } cases[] = {
            {0, "/u.wav", alert.defaultFile},
            {1, "/u.wav", ""},
            {2, "/u.wav", "/u.wav"},
            {2, "", alert.defaultFile},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.selection);
            // From here on the stored index no longer counts: the message sound, stored as 1,
            // gives its default file when 0 is selected.
            alert.choice->SetSelection(c.selection);
            dialog->*alert.userFile = c.userFile;
            EXPECT_EQ((dialog->*alert.get)(), c.expected);
        }
        // The label was made from the file stored at the start and does not follow later changes
        // of the member. "/home/host/ding.wav" gives "ding (user-defined)".
        EXPECT_EQ(alert.choice->GetString(2), wxFileName(userFile).GetName() + " (user-defined)");
    }
    dialog->Destroy();
}

// Checks the sound files themselves, since a getter can return a correct name for a file that is
// missing, silent or in another format.
TEST(OptionsStore, DefaultAlertSoundsArePlayableTones)
{
    for (const char* name : {"res/attend_meeting.wav", "res/receive_message.wav", "res/raise_hand.wav"}) {
        SCOPED_TRACE(name);
        WaveSound sound;
        std::string error;
        ASSERT_TRUE(ParseWave(ReadBytes(RuntimeDir() + "/" + name), sound, error)) << error;
        EXPECT_EQ(sound.channels, 1u);
        EXPECT_EQ(sound.rate, 22050u);
        EXPECT_EQ(sound.bitsPerSample, 16u);
        // The samples are held as bytes, two for each mono sample, so 44100 bytes at 22050 Hz last
        // one second. The limits below therefore allow between 4410 and 44100 bytes.
        const double seconds = double(sound.samples.size()) / 2 / sound.rate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
        int loudest = 0;
        // The bound on i + 1 keeps a single trailing byte from being read as half a sample.
        for (size_t i = 0; i + 1 < sound.samples.size(); i += 2) {
            // Joins low byte and high byte. The casts to uint8_t prevent sign extension of a char:
            // F0 and D8 give D8F0, which is -10000 as a signed sample.
            const int16_t sample = int16_t(uint8_t(sound.samples[i]) | (uint8_t(sound.samples[i + 1]) << 8));
            // Widened to int before taking the absolute value, since 32768, the magnitude of the
            // lowest sample, does not fit into 16 bits.
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        // About an eighth of full scale, so a file that is silent or barely audible does not pass.
        EXPECT_GT(loudest, 4000);
    }
}

TEST(OptionsStore, NumbersFollowTheChosenConference)
{
    TempSettings settings;
    TestOptionsHost host(kPlainInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->DefPhoneNumber = "service phone";
    dialog->DefAttendeeCode = "service code";
    dialog->PhoneNumber = "own phone";
    dialog->AttendeeCode = "own code";
    // Only DefAudioConf is switched and OtherAudioConf is left alone, so the result has to follow
    // the first flag by itself.
    for (bool service : {true, false}) {
        dialog->DefAudioConf = service;
        EXPECT_EQ(dialog->GetPhoneNumber(), service ? "service phone" : "own phone");
        EXPECT_EQ(dialog->GetAttendeeCode(), service ? "service code" : "own code");
    }
    dialog->Destroy();
}

// The members are set directly and the getters called without showing the dialog, so they have to
// work from the members and the host's list alone.
TEST(OptionsStore, RelayGettersTakeTheListedServerThenTheOwnOne)
{
    TempSettings settings;
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->RelayServer = "own-s";
    dialog->RelayClient = "own-c";
    dialog->RelayPwd = "own-p";
    // The listed server is taken when listed is set and choice lies within 0 to 2. Otherwise the
    // own server is used if own is set, and failing that the result is empty. Choice -1 with both
    // flags gives "own-s", while choice 3 without own gives nothing. With enabled off the flags do
    // not matter.
    const struct {
        bool enabled, listed, own;
        int choice;
        const char* server;
        const char* client;
        const char* password;
    } cases[] = {
        {true, true, false, 1, "http://relay-b.example/s", "http://relay-b.example/c", "pw-b"},
        {true, true, true, 2, "http://relay-c.example/s", "http://relay-c.example/c", "pw-c"},
        {true, false, true, 1, "own-s", "own-c", "own-p"},
        {true, false, false, 1, "", "", ""},
        {true, true, true, -1, "own-s", "own-c", "own-p"},
        {true, true, false, 3, "", "", ""},
        {false, true, false, 0, "", "", ""},
        {false, false, true, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.listed << c.own << c.choice);
        dialog->RemoteControlEnabled = c.enabled;
        dialog->DefRelay = c.listed;
        dialog->OtherRelay = c.own;
        dialog->DefRelayChoice = c.choice;
        // Address, client address and password must come from the same source in each case; a mix
        // would pair one relay with another's password.
        EXPECT_EQ(dialog->GetRelayServer(), c.server);
        EXPECT_EQ(dialog->GetRelayClient(), c.client);
        EXPECT_EQ(dialog->GetRelayPwd(), c.password);
    }
    dialog->Destroy();
}

// The address and the record follow different rules, so both are checked for each combination.
TEST(OptionsStore, VideoGettersTakeTheListedServerThenTheOwnAddress)
{
    TempSettings settings;
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->VideoServerUrl = "http://own-video.example/";
    // The address falls back to the own one whenever the listed server cannot be used, even with
    // listed still set, as for choice 7. The record ignores listed and depends on enabled and a
    // valid choice, so the second case gives the own address together with "Video B".
    const struct {
        bool enabled, listed;
        int choice;
        const char* url;
        const char* record;  // name of GetVideoServer's record, null for none
    } cases[] = {
        {true, true, 0, "http://video-a.example/", "Video A"},
        {true, false, 1, "http://own-video.example/", "Video B"},
        {true, true, 7, "http://own-video.example/", nullptr},
        {true, true, -1, "http://own-video.example/", nullptr},
        {false, true, 0, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.listed << c.choice);
        dialog->VideoEnabled = c.enabled;
        dialog->VideoHost = c.listed;
        dialog->VideoHostChoice = c.choice;
        EXPECT_EQ(dialog->GetVideoServerUrl(), c.url);
        const ::VideoServer* record = dialog->GetVideoServer();
        if (c.record) {
            // Fatal, because the next line reads through the pointer.
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->name, c.record);
        } else {
            EXPECT_EQ(record, nullptr);
        }
    }
    dialog->Destroy();
}

TEST(OptionsStore, ProfileButtonPicturesAreBuiltIn)
{
    // The heights are not all equal: the open and save pictures are 15 pixels high and the others
    // 16.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        {"img/add.xpm", 16, 16}, {"img/edit.xpm", 16, 16},      {"img/open.xpm", 16, 15},
        {"img/save.xpm", 16, 15}, {"img/trashcan2.xpm", 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called on the class, so the pictures can be had without building a dialog or setting up
        // a host.
        const wxBitmap picture = NOptionsDlg::GetBitmapResource(c.name);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetWidth(), c.width);
        EXPECT_EQ(picture.GetHeight(), c.height);
    }
    // An unknown name gives an invalid bitmap instead of a substitute. The name must match in
    // full, so "add.xpm" without its "img/" prefix is not found either.
    EXPECT_FALSE(NOptionsDlg::GetBitmapResource("img/other.xpm").IsOk());
    EXPECT_FALSE(NOptionsDlg::GetBitmapResource("add.xpm").IsOk());
}

}  // namespace
