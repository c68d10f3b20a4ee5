// A meeting's event list "nevents.xml" from arbitrary bytes, read into the
// meeting's events: they write back to a list that reads back the same.
#include <cstdint>

#include "meeting/EventListFile.h"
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
    if (size > 65536)
        return 0;
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        NMeetingInfoDlg meeting(nullptr);
        EventListFile file(wxString(), nullptr, &meeting);
        if (!file.Read(root))
            return;
        NMeetingInfoDlg again(nullptr);
        EventListFile back(wxString(), nullptr, &again);
        fuzzfiles::CheckReadsBack(fuzzfiles::WrittenText(file), back);
    });
}
