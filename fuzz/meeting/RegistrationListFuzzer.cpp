// A meeting's registration list from arbitrary bytes: the records read write
// back to a list that reads back the same, and every report form of them is
// text.
#include <cstdint>
#include <memory>
#include <vector>

#include "meeting/Registration.h"
#include "meeting/RegistrationListFile.h"
#include "support/XmlFileCheck.h"

namespace {

// Owns the raw record pointers a list read puts into the vector, and deletes them when the scope
// ends, also on the early return after a failed read. A copy would delete the same records twice.
struct OwnedRecords {
    ~OwnedRecords()
    {
        for (Registration* record : records)
            delete record;
    }
    std::vector<Registration*> records;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        OwnedRecords read;
        RegistrationListFile file(wxString(), nullptr, &read.records);
        if (!file.Read(root))
            return;
        for (size_t i = 0; i < read.records.size(); ++i) {
            const Registration& record = *read.records[i];
            if (record.names.size() != record.values.size())
                fuzzfiles::Fail("a record's names and values differ in number", "");
            // Relies on the format constants running without a gap from FormatHtml to FormatCsv.
            for (int format = Registration::FormatHtml; format <= Registration::FormatCsv; ++format) {
                // Row numbers count from 1, so the record at index 0 is reported as row 1.
                const wxString report = record.WriteReportHeader(format, "t") + record.WriteReportRow(format, int(i) + 1) +
                                        record.WriteReportFooter(format);
                if (!IsUnicodeText(report))
                    fuzzfiles::Fail("a report holds a value that is no character", "");
            }
        }
        // The file still points at read.records, so the text is written from the records just
        // checked; the second read fills its own vector.
        const std::string text = fuzzfiles::WrittenText(file);
        OwnedRecords again;
        RegistrationListFile back(wxString(), nullptr, &again.records);
        fuzzfiles::CheckReadsBack(text, back);
    });
}
