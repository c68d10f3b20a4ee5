// A meeting's "nmeeting.xml" from arbitrary bytes, read into the meeting's
// record: what it accepts writes back to a file that reads back the same.
#include <cstdint>

#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "support/FuzzGui.h"
#include "support/XmlFileCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgui::StartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        NMeetingInfoDlg meeting(nullptr);
        MeetingFile file(wxString(), nullptr, &meeting);
        if (!file.Read(root))
            return;
        NMeetingInfoDlg again(nullptr);
        MeetingFile back(wxString(), nullptr, &again);
        fuzzfiles::CheckReadsBack(fuzzfiles::WrittenText(file), back);
    });
}
