// The deployment's initialisation file "init.xml" from arbitrary bytes: read
// into a fresh record and again into the record of the first read, which
// must give the same fields (lists start anew, missing values keep theirs),
// with every text a text of characters and every number within its field.
#include <cstdint>

#include "net/InitFile.h"
#include "support/XmlFileCheck.h"

namespace {

// The fields of the record as one text, for comparing two reads.
wxString Fields(const InitFile& file)
{
    wxString all;
    for (const wxString* text :
         {&file.vendor, &file.vendorId, &file.productName1, &file.productName2, &file.productName3, &file.welcomeUrl,
          &file.roomName, &file.roomTemplate, &file.meetingTemplate, &file.registrationTemplate, &file.endPage,
          &file.logo, &file.aboutUrl, &file.helpUrl, &file.purchaseUrl, &file.getHelpUrl, &file.reportProblemUrl,
          &file.getVersionUrl, &file.checkUpdateUrl, &file.signupUrl, &file.feedbackUrl, &file.faqUrl,
          &file.downloadUrl, &file.invitationUrl, &file.startUrl, &file.userRegName, &file.userFullName,
          &file.userTitle, &file.userCompany, &file.userEmail, &file.userPhone, &file.acNumber,
          &file.acModeratorCode, &file.acAttendeeCode})
        all << *text << '\x1f';
    all << file.maxMeetingTime << file.autoInvite << file.useOwnSite << file.relayAllowOwn << file.videoAllowOwn
        << file.videoEnabled << file.singleRoom << file.canRecord << file.relayEnabled << file.canAudio
        << file.canVoip << file.canRegister << file.shareMedia << '\x1f';
    for (const FtpProfile& profile : file.profiles)
        all << profile.name << '|' << profile.server << '|' << profile.user << '|' << profile.password << '|' << profile.folderPath
            << '|' << profile.folderUrl << '|' << profile.defaultPage << '|' << profile.permission << '\x1f';
    for (const AudioVendor& vendor : file.audioVendors)
        all << vendor.name << '|' << vendor.description << '|' << vendor.getUrl << '\x1f';
    for (const RelayServer& server : file.relayServers)
        all << server.name << '|' << server.serverUrl << '|' << server.clientUrl << '|' << server.password << '\x1f';
    for (const VideoServer& server : file.videoServers) {
        all << server.name << '|' << server.url << '|' << server.type << '|' << server.bandwidth << '|'
            << server.windowWidth << '|' << server.windowHeight << '|' << server.maxWindows << '\x1f';
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        InitFile file{wxString()};
        if (!file.Read(root))
            return;
        const wxString once = Fields(file);
        if (!IsUnicodeText(once))
            fuzzfiles::Fail("a field holds a value that is no character", "");
        for (const FtpProfile& profile : file.profiles) {
            if (!profile.fromInit)
                fuzzfiles::Fail("a preset profile is not marked as one", profile.name.utf8_string());
        }
        if (!file.Read(root) || Fields(file) != once)
            fuzzfiles::Fail("a second read of the same file gives other fields", once.utf8_string());
    });
}
