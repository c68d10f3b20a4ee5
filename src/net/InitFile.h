// The product initialisation file "init.xml": brand texts, feature switches,
// preset site profiles, service and server lists, page templates, a preset
// user and the web addresses one deployment of the program is tailored with.
// The application object owns one for the whole run; everyone else reads it.
#pragma once

#include "net/FtpProfile.h"
#include "net/XmlFile.h"

#include <cstdint>
#include <vector>
#include <wx/string.h>

// An audio-conference vendor offered to the host.
struct AudioVendor {
    wxString name;
    wxString description;
    wxString getUrl;
};

struct RelayServer {
    wxString name;
    wxString serverUrl;
    wxString clientUrl;
    wxString password;
};

struct VideoServer {
    wxString name;
    wxString url;
    wxString type;
    int32_t bandwidth = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t maxWindows = 0;
};

class InitFile : public XmlFile {
public:
    explicit InitFile(const wxString& path) : XmlFile(path, nullptr, false) {}

    // Fills the fields from the first "dravoInit" element met depth-first. The
    // four lists start empty again; every other field whose attribute is
    // missing keeps its value. False, logged as "Invalid init file", when there
    // is no such element; the object is then unchanged.
    bool Read(XmlNode& root) override;

    // Makes the addresses of the pages the program opens here (help, FAQ,
    // feedback, problem report) that name a file without a scheme
    // ("index.html") into "file://" addresses of that file in folder, the
    // shipped manual. Addresses with a scheme or absolute paths stay.
    void ResolveManualPages(const wxString& folder);

    // Attributes of "dravoInit".
    wxString vendor;
    wxString vendorId;            // the reseller id of the report-a-problem link
    wxString productName1;        // "drleName"
    wxString productName2;        // "drName"
    wxString productName3;        // "drpName"
    int32_t maxMeetingTime = 0;
    bool autoInvite = false;
    bool useOwnSite = true;       // also "allowEdit" of "ftpProfile"
    bool relayAllowOwn = true;
    bool videoAllowOwn = true;
    bool videoEnabled = false;
    bool singleRoom = false;
    bool canRecord = true;
    bool relayEnabled = false;
    bool canAudio = true;
    bool canVoip = true;
    bool canRegister = true;
    bool shareMedia = false;
    wxString welcomeUrl;
    wxString roomName;

    std::vector<FtpProfile> profiles;      // presets, each marked fromInit
    std::vector<AudioVendor> audioVendors;
    std::vector<RelayServer> relayServers;
    std::vector<VideoServer> videoServers;

    // Default page templates.
    wxString roomTemplate;
    wxString meetingTemplate;
    wxString registrationTemplate;

    // The attendee viewer.
    wxString endPage;
    wxString logo;
    wxString aboutUrl;
    wxString helpUrl;

    // Web addresses of the maker's service.
    wxString purchaseUrl;
    wxString getHelpUrl;
    wxString reportProblemUrl;
    wxString getVersionUrl;
    wxString checkUpdateUrl;
    wxString signupUrl;
    wxString feedbackUrl;
    wxString faqUrl;
    wxString downloadUrl;
    wxString invitationUrl;
    wxString startUrl;

    // The preset user.
    wxString userRegName;
    wxString userFullName;
    wxString userTitle;
    wxString userCompany;
    wxString userEmail;
    wxString userPhone;
    wxString acNumber;            // audio-conference number
    wxString acModeratorCode;
    wxString acAttendeeCode;
};
