// A second run of the program as far as its options go: builds the options
// dialog on the settings file named first (and the initialisation file named
// second, if any) and prints the members and getters as "name=value" lines.
#include "net/InitFile.h"
#include "options/OptionsDlg.h"
#include "options/OptionsHost.h"
#include "platform/SettingsStore.h"

#include <cstdio>
#include <memory>
#include <wx/app.h>
#include <wx/init.h>

namespace {

class FileHost : public OptionsHost {
public:
    const InitFile* GetInitFile() const override { return init.get(); }
    void OpenHelp(const wxString&) override {}
    // Stays empty when no second file is named, so GetInitFile returns null and the dialog starts
    // as it would without an initialisation file.
    std::unique_ptr<InitFile> init;
};

void Print(const char* name, const wxString& value)
{
    std::printf("%s=%s\n", name, value.utf8_str().data());
}

}  // namespace

int main(int argc, char** argv)
{
    // Each failure has its own exit code: 2 for a missing settings path, 3 for a toolkit that does
    // not start, 4 for an initialisation file that does not load.
    if (argc < 2)
        return 2;
    // Set by hand because no application macro is used here; it must come before wxEntryStart so
    // that wxTheApp is this object.
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;  // the toolkit would refuse the file names
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
        return 3;
    {
        const wxString path = wxString::FromUTF8(argv[1]);
        SettingsStore store("dravo", "Olvessa", path, path + ".system");
        wxConfigBase::Set(&store);
        FileHost host;
        if (argc > 2) {
            host.init = std::make_unique<InitFile>(wxString::FromUTF8(argv[2]));
            if (!host.init->Load())
                return 4;
        }
        // The host has to be in place before the dialog is built, since the members are printed
        // straight after construction with no further loading call.
        SetOptionsHost(&host);
        auto* dialog = new NOptionsDlg(nullptr, 10500, "Options");
        const NOptionsDlg& d = *dialog;
        auto number = [](long value) { return wxString::Format("%ld", value); };
        Print("AttendeeSound", d.AttendeeSound);
        Print("MessageSound", d.MessageSound);
        Print("RaiseHandSound", d.RaiseHandSound);
        Print("AttendeeSoundIndex", number(d.AttendeeSoundIndex));
        Print("MessageSoundIndex", number(d.MessageSoundIndex));
        Print("RaiseHandSoundIndex", number(d.RaiseHandSoundIndex));
        Print("DefAudioConf", number(d.DefAudioConf));
        Print("OtherAudioConf", number(d.OtherAudioConf));
        Print("PhoneNumber", d.PhoneNumber);
        Print("HostCode", d.HostCode);
        Print("AttendeeCode", d.AttendeeCode);
        Print("DefPhoneNumber", d.DefPhoneNumber);
        Print("DefHostCode", d.DefHostCode);
        Print("DefAttendeeCode", d.DefAttendeeCode);
        Print("EnableVideoChoice", number(d.EnableVideoChoice));
        Print("VideoHost", number(d.VideoHost));
        Print("VideoHostChoice", number(d.VideoHostChoice));
        Print("VideoServer", number(d.VideoServer));
        Print("VideoServerUrl", d.VideoServerUrl);
        Print("VideoConfType", number(d.VideoConfType));
        Print("RelayServer", d.RelayServer);
        Print("RelayClient", d.RelayClient);
        Print("RelayPwd", d.RelayPwd);
        Print("DefRelay", number(d.DefRelay));
        Print("OtherRelay", number(d.OtherRelay));
        Print("DefRelayChoice", number(d.DefRelayChoice));
        // The getters are printed beside the raw members because the two can differ: with
        // RaiseHandSoundIndex 0 the member still names the user's file while GetRaiseHandSound
        // gives "res/raise_hand.wav".
        Print("GetAttendeeSound", d.GetAttendeeSound());
        Print("GetMessageSound", d.GetMessageSound());
        Print("GetRaiseHandSound", d.GetRaiseHandSound());
        Print("GetRelayServer", d.GetRelayServer());
        Print("GetVideoServerUrl", d.GetVideoServerUrl());
        dialog->Destroy();
        SetOptionsHost(nullptr);
        // The store lives on this stack, and wxApp::OnExit deletes whatever configuration object
        // is still set. Taking it out here keeps OnExit from deleting a local object that has
        // already gone.
        wxConfigBase::Set(nullptr);
    }
    // No wxEntry call runs the program, so the end of the toolkit is spelled out too: OnExit
    // answers CallOnInit and wxEntryCleanup answers wxEntryStart.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
