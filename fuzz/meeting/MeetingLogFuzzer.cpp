// A meeting log of the room's "nlogs" folder from arbitrary bytes, read into
// the plain-text report as the report command does, with and without a
// filter: every report part it writes is text.
#include <cstdint>

#include "meeting/MeetingLogFile.h"
#include "meeting/TextReportWriter.h"
#include "support/XmlFileCheck.h"

namespace {

// Checks each log's part instead of writing it to a file.
class CheckedReport : public TextReportWriter {
public:
    void Flush() override
    {
        if (!IsUnicodeText(buffer_))
            fuzzfiles::Fail("the report holds a value that is no character", "");
        buffer_.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        for (const char* filter : {"", "meeting"}) {
            CheckedReport report;
            report.WriteHeader();
            MeetingLogFile file(wxString(), nullptr, &report, filter);
            file.Read(root);
            report.Flush();
        }
    });
}
