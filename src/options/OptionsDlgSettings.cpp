// The options dialog's settings: the group "/Options", the audio keys an
// earlier version kept in "/FtpProfiles", and the lists of the product
// initialisation file.
#include "options/OptionsDlg.h"

#include "net/InitFile.h"
#include "net/PasswordObscuring.h"
#include "options/OptionRules.h"
#include "options/OptionsHost.h"

#include <wx/choice.h>
#include <wx/config.h>

namespace {

// Both groups are given as absolute paths, so switching between them works from any current group.
const char kOptionsGroup[] = "/Options";
const char kProfilesGroup[] = "/FtpProfiles";

// The audio-conference keys, in the order they are read and written.
struct AudioKeys {
    const char* key;
    // Each row sets either text or flag and leaves the other null. The functions below test flag
    // first, because applying a null member pointer is undefined behaviour.
    wxString NOptionsDlg::*text;
    bool NOptionsDlg::*flag;
    // Has an effect only on text rows: these go through ReadStoredPassword and WritePassword
    // instead of plain Read and Write.
    bool obscured;  // the moderator codes rule a conference
};
// Reading, writing and removing the old copies all walk this table, so a new row is handled by all
// three.
const AudioKeys kAudioKeys[] = {
    {"PhoneNumber", &NOptionsDlg::PhoneNumber, nullptr, false},
    {"HostCode", &NOptionsDlg::HostCode, nullptr, true},
    {"AttendeeCode", &NOptionsDlg::AttendeeCode, nullptr, false},
    {"DefPhoneNumber", &NOptionsDlg::DefPhoneNumber, nullptr, false},
    {"DefHostCode", &NOptionsDlg::DefHostCode, nullptr, true},
    {"DefAttendeeCode", &NOptionsDlg::DefAttendeeCode, nullptr, false},
    {"DefAudioConf", nullptr, &NOptionsDlg::DefAudioConf, false},
    {"OtherAudioConf", nullptr, &NOptionsDlg::OtherAudioConf, false},
};

// Reads the audio keys of the current group; absent keys keep their members.
void ReadAudioKeys(wxConfigBase& config, NOptionsDlg& options)
{
    for (const AudioKeys& k : kAudioKeys) {
        if (k.flag)
            config.Read(k.key, &(options.*k.flag));
        else if (k.obscured)
            ReadStoredPassword(config, k.key, options.*k.text);
        else
            config.Read(k.key, &(options.*k.text));
    }
}

// Must choose the same form for each key as ReadAudioKeys, or a stored code could not be read
// back.
void WriteAudioKeys(wxConfigBase& config, const NOptionsDlg& options)
{
    for (const AudioKeys& k : kAudioKeys) {
        if (k.flag)
            config.Write(k.key, options.*k.flag);
        else if (k.obscured)
            WritePassword(config, k.key, options.*k.text);
        else
            config.Write(k.key, options.*k.text);
    }
}

// Removes the copies an earlier version kept under "/FtpProfiles"; "/Options" holds them now.
void ForgetLegacyAudioKeys(wxConfigBase& config)
{
    for (const AudioKeys& k : kAudioKeys) {
        // A full path, so the result does not depend on the current group.
        const wxString key = wxString(kProfilesGroup) + "/" + k.key;
        if (config.HasEntry(key))
            config.DeleteEntry(key, false);
        // Obscured keys may also have numbered entries. The loop removes "HostCode0", "HostCode1"
        // and so on, and stops at the first number that is absent. The false argument keeps the
        // group even if it becomes empty.
        for (int i = 0; k.obscured && config.HasEntry(key + wxString::Format("%d", i)); ++i)
            config.DeleteEntry(key + wxString::Format("%d", i), false);
    }
}

}  // namespace

// Read leaves a member as it is when its key is absent, so the values held before the call serve
// as defaults. The caller's config group is put back at the end.
void NOptionsDlg::LoadSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString previousPath = config->GetPath();
    config->SetPath(kOptionsGroup);
    config->Read("AttendeeSound", &AttendeeSound);
    config->Read("MessageSound", &MessageSound);
    config->Read("RaiseHandSound", &RaiseHandSound);
    config->Read("AttendeeSoundIndex", &AttendeeSoundIndex);
    config->Read("MessageSoundIndex", &MessageSoundIndex);
    config->Read("RaiseHandSoundIndex", &RaiseHandSoundIndex);
    LoadProfiles();
    config->SetPath(kOptionsGroup);

    audioServiceChoice->Clear();
    if (const InitFile* init = GetOptionsHost().GetInitFile()) {
        for (const AudioVendor& vendor : init->audioVendors) {
            // The entry points into the init file's own vendor record. The list does not own it,
            // so Clear needs no deletes here, but the init file has to live as long as the entries
            // are used.
            audioServiceChoice->Append(vendor.description, const_cast<AudioVendor*>(&vendor));
            if (IsServiceVendor(vendor.name))
                AudioServiceUrl = vendor.getUrl;
        }
    }
    if (audioServiceChoice->IsEmpty()) {
        // Set before the audio keys are read, so stored values still replace it.
        OtherAudioConf = true;
        DefAudioConf = false;
    }

    // The order decides which copy wins. A PhoneNumber in both groups ends up with the value from
    // "/Options"; one found only in "/FtpProfiles" is taken over from there.
    config->SetPath(kProfilesGroup);
    ReadAudioKeys(*config, *this);
    config->SetPath(kOptionsGroup);
    ReadAudioKeys(*config, *this);
    config->Read("EnableVideoChoice", &EnableVideoChoice);
    config->Read("VideoHost", &VideoHost);
    config->Read("VideoHostChoice", &VideoHostChoice);
    config->Read("VideoServer", &VideoServer);
    config->Read("VideoServerUrl", &VideoServerUrl);
    config->Read("VideoConfType", &VideoConfType);
    config->Read("RelayServer", &RelayServer);
    config->Read("RelayClient", &RelayClient);
    ReadStoredPassword(*config, "RelayPwd", RelayPwd);
    config->Read("DefRelay", &DefRelay);
    config->Read("OtherRelay", &OtherRelay);
    config->Read("DefRelayChoice", &DefRelayChoice);

    // Has to follow the reads of DefRelayChoice and VideoHostChoice, which it adjusts to the
    // lists.
    FillServerChoices();
    config->SetPath(previousPath);
}

// The relay and video-server lists; the stored choices are brought into them.
void NOptionsDlg::FillServerChoices()
{
    const InitFile* init = GetOptionsHost().GetInitFile();
    // Unlike the profile lists, these two hold pointers into the init file's records, so they are
    // cleared without deleting anything.
    relayChoice->Clear();
    videoServerChoice->Clear();
    if (init) {
        // The leading :: names the global type; inside the class, the member RelayServer hides it.
        // The same holds for VideoServer.
        for (const ::RelayServer& relay : init->relayServers)
            relayChoice->Append(relay.name, const_cast<::RelayServer*>(&relay));
        for (const ::VideoServer& server : init->videoServers)
            videoServerChoice->Append(server.name, const_cast<::VideoServer*>(&server));
    }
    // The init file may list fewer servers than when the choice was stored. The relay choice is
    // also selected here, the video choice only adjusted.
    DefRelayChoice = ClampToLastEntry(DefRelayChoice, relayChoice->GetCount());
    relayChoice->SetSelection(DefRelayChoice);
    VideoHostChoice = ClampToLastEntry(VideoHostChoice, videoServerChoice->GetCount());
}

// Writes the members whether or not they were loaded, and SaveProfiles replaces the stored
// profiles with the listed ones. LoadSettings therefore has to run first, or initial values would
// overwrite the user's settings.
void NOptionsDlg::SaveSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString previousPath = config->GetPath();
    config->SetPath(kOptionsGroup);
    config->Write("AttendeeSound", AttendeeSound);
    config->Write("MessageSound", MessageSound);
    config->Write("RaiseHandSound", RaiseHandSound);
    config->Write("AttendeeSoundIndex", AttendeeSoundIndex);
    config->Write("MessageSoundIndex", MessageSoundIndex);
    config->Write("RaiseHandSoundIndex", RaiseHandSoundIndex);
    // Deletes and rewrites "/FtpProfiles". The audio values are not lost with it: the members hold
    // them, and they are written to "/Options" below.
    SaveProfiles();
    ForgetLegacyAudioKeys(*config);
    // The keys that follow are relative names, so "/Options" must be the current group.
    config->SetPath(kOptionsGroup);
    WriteAudioKeys(*config, *this);
    config->Write("EnableVideoChoice", EnableVideoChoice);
    config->Write("VideoHost", VideoHost);
    config->Write("VideoHostChoice", VideoHostChoice);
    config->Write("VideoServer", VideoServer);
    config->Write("VideoServerUrl", VideoServerUrl);
    config->Write("VideoConfType", VideoConfType);
    config->Write("RelayServer", RelayServer);
    config->Write("RelayClient", RelayClient);
    // The counterpart of ReadStoredPassword in LoadSettings; the two calls must stay paired.
    WritePassword(*config, "RelayPwd", RelayPwd);
    config->Write("DefRelay", DefRelay);
    config->Write("OtherRelay", OtherRelay);
    config->Write("DefRelayChoice", DefRelayChoice);
    config->SetPath(previousPath);
}
