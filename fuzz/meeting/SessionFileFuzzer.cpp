// The session file a presenter's copy of the program joins a meeting with,
// from arbitrary bytes: what it accepts names an http(s) meeting folder, and
// a complete session writes back to a file that reads back the same.
#include <cstdint>

#include "meeting/SessionFile.h"
#include "support/XmlFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        SessionFile file(wxString(), nullptr);
        if (!file.Read(root))
            return;
        if (!file.meetingDir.empty() && !file.meetingDir.Lower().StartsWith("http://") &&
            !file.meetingDir.Lower().StartsWith("https://"))
            fuzzfiles::Fail("a meeting folder that is no web address was taken", file.meetingDir.utf8_string());
        // The program writes a session file for a running meeting: with its
        // folder and both scripts (an empty one is refused as no web address).
        if (file.meetingDir.empty() || file.uploadScript.empty() || file.eventScript.empty())
            return;
        const std::string text = fuzzfiles::WrittenText(file);
        SessionFile again(wxString(), nullptr);
        fuzzfiles::CheckReadsBack(text, again);
    });
}
