// What the publishing tests share: a meeting host with values the test sets,
// installed for its lifetime, and the page checker run on built pages.
#pragma once

#include "meeting/MeetingHost.h"
#include "net/InitFile.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace publishingtest {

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

}  // namespace publishingtest
