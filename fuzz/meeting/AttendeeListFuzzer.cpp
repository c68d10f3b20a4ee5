// The attendee list of a running meeting from arbitrary bytes, as the
// attendee script's reply: every listed attendee becomes one record, whose
// icon is one of the lists' nine.
#include <cstdint>
#include <vector>

#include "meeting/Attendee.h"
#include "meeting/AttendeeListFile.h"
#include "support/XmlFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzfiles::ReadInput(data, size, [](XmlNode& root) {
        std::vector<Attendee*> attendees;
        AttendeeListFile file(wxString(), nullptr, &attendees, "Dravo");
        file.Read(root);
        for (Attendee* attendee : attendees) {
            const int icon = attendee->GetImageIndex();
            if (icon < 0 || icon > 8)
                fuzzfiles::Fail("an attendee's icon is out of range", attendee->userId.utf8_string());
            if (!IsUnicodeText(attendee->userId))
                fuzzfiles::Fail("an attendee's id holds a value that is no character", "");
            delete attendee;
        }
    });
}
