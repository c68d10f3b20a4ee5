// What the publishing tests share: a meeting host with values the test sets,
// installed for its lifetime, and the page checker run on built pages.
#pragma once

#include "meeting/MeetingHost.h"
#include "net/InitFile.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace publishingtest {

// The process's local time zone set to a POSIX TZ text for the object's
// lifetime, so that local times read the same on every machine.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    std::string old_;
    bool hadOld_ = false;
};

// Central European time with its summer time, as the zone database has it.
constexpr const char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class TestMeetingHost : public MeetingHost {
public:
    TestMeetingHost() { SetMeetingHost(this); }
    ~TestMeetingHost() override { SetMeetingHost(nullptr); }
    TestMeetingHost(const TestMeetingHost&) = delete;
    TestMeetingHost& operator=(const TestMeetingHost&) = delete;

    wxString GetUserID() const override { return userId; }
    wxString GetProfileFullName() const override { return {}; }
    wxWindow* GetParentWindow() const override { return nullptr; }
    MeetingHostOptions GetOptions() const override { return options; }
    wxString GetProfilePicturePath() const override { return picture; }
    const InitFile* GetInitFile() const override { return init.get(); }
    wxString GetDisplayName() const override { return "Quorvex Test"; }
    wxString GetVersionText() const override { return "2.0.31.0"; }
    wxString GetLocaleName() const override { return locale; }
    wxString GetCreatedWithFooter() const override { return footer; }
    AttendeeInfo GetProfileCard() const override { return profile; }

    // A loaded initialisation file with every field at its default.
    InitFile& UseInitFile()
    {
        init = std::make_unique<InitFile>(wxString());
        return *init;
    }

    wxString userId = "u77";
    MeetingHostOptions options;
    wxString picture;
    std::unique_ptr<InitFile> init;
    wxString locale;
    AttendeeInfo profile;
    wxString footer = "<p class=\"footer\">Created with <a href=\"http://example.org/\">Quorvex Test</a></p>";
};

// Runs the page checker (python3-html5lib) on a page file; empty when it
// passed, else its complaints. mode: meeting, open or closed. expect holds
// "NAME=value" entries the checker compares with.
inline std::string CheckPage(const std::string& page, const std::string& mode, const std::vector<std::string>& expect)
{
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : expect) argv.push_back("EXPECT_" + entry);
    argv.insert(argv.end(), {"/usr/bin/python3", testsupport::SourceDir() + "/tests/meeting/check_page.py", page, mode,
                             testsupport::SourceDir() + "/tests/meeting/fixtures/region_options.txt"});
    std::string output;
    const int code = testsupport::RunCommand(argv, &output);
    return code == 0 ? std::string() : "checker exit " + std::to_string(code) + ": " + output;
}

// Runs the checker of what every page attendees read must be (valid HTML5,
// language, character set, viewport, labelled fields, the viewer notice, no
// plugin link) on a page file; empty when it passed. Each of shown must be
// among the page's texts.
inline std::string CheckAttendeePage(const std::string& page, const std::vector<std::string>& shown = {})
{
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     testsupport::SourceDir() + "/tests/meeting/check_attendee_page.py", page};
    argv.insert(argv.end(), shown.begin(), shown.end());
    std::string output;
    const int code = testsupport::RunCommand(argv, &output);
    return code == 0 ? std::string() : "checker exit " + std::to_string(code) + ": " + output;
}

}  // namespace publishingtest
