// A sharing frame with a real session: the meeting's event script and upload
// script under php -S, Tessrel and x11vnc on the desk's display, a meeting
// started by its host "42", and a stand-in for the main window that counts
// what the frame posts to it.
#pragma once

#include "SharingDesk.h"

#include "net/UrlTransfer.h"
#include "sharing/SharedFrm.h"
#include "support/TestSite.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace sharingtest {

class ParentRecorder : public wxFrame {
public:
    ParentRecorder();
    int started = 0, paused = 0, closed = 0;
};

class SharedFrmSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Starts the desk; by default a display of its own.
    virtual bool StartDesk() { return desk.Start("1280x1024x24"); }

    // The session's upload goes to script (relative to the meeting's folder)
    // as sender; movies are kept, as while recording.
    void Init(const std::string& script = "", const std::string& sender = "42");
    // Meeting events are posted as that sender.
    void UseSender(const std::string& id);
    // The event types in the meeting's list, in order.
    std::vector<std::string> Events() const;
    void ExpectMenus(bool start, bool pause, bool resolution);

    // The uploaded movies' names in upload order, and one movie's bytes.
    std::vector<std::string> Movies() const;
    std::string Movie(const std::string& name) const;

    testsupport::TestSite site;
    SharingDesk desk;
    UrlTransfer http;
    ParentRecorder* parent = nullptr;
    NSharedFrm* frame = nullptr;
};

}  // namespace sharingtest
