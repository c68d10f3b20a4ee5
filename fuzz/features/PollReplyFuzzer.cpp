// The poll script's reply from arbitrary bytes, read as the poll results
// window reads it: a reply without "total=" changes nothing, and the bars and
// count lines drawn from any numbers stay within their range.
#include <cstdint>
#include <cstdlib>

#include "features/PollResults.h"
#include "util/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoded as the window decodes the reply.
    const wxString reply = TextFromUtf8(reinterpret_cast<const char*>(data), size);
    PollCounts numbers;
    numbers.total = 7;
    numbers.counts = {1, 2, 3, 4, 5};
    const PollCounts before = numbers;
    if (!ParsePollReply(reply, numbers)) {
        if (numbers.total != before.total || numbers.counts != before.counts)
            abort();
        return 0;
    }
    for (int range : {1, 100, 1000}) {
        for (int32_t count : numbers.counts) {
            const int bar = PollBarValue(count, numbers.total, range);
            if (bar < 0 || bar > range)
                abort();
            (void)PollCountLine(count, bar, range);
        }
    }
    return 0;
}
