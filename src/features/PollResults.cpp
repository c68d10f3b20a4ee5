/*
 * Reads the poll script's reply into counts and turns counts into bar lengths and label text.
 * ParsePollReply walks the text with ScanText and ScanNumber, which move the shared pointer only
 * when they match.
 */
#include "features/PollResults.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// One "%d": blanks, an optional sign and at least one digit; false on a mismatch.
bool ScanNumber(const char*& p, int32_t& value)
{
    const char* q = p;
    while (std::isspace(static_cast<unsigned char>(*q)))
        ++q;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    int64_t number = 0;
    // Capping at INT32_MAX + 1 in each round keeps a long run of digits from overflowing, yet
    // still lets a minus sign reach INT32_MIN exactly.
    for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
        number = std::min<int64_t>(number * 10 + (*q - '0'), int64_t(INT32_MAX) + 1);
    if (negative)
        number = -number;
    value = int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    p = q;
    return true;
}

bool ScanText(const char*& p, const char* text)
{
    const size_t length = std::strlen(text);
    if (std::strncmp(p, text, length) != 0)
        return false;
    p += length;
    return true;
}

}  // namespace

// Reads as far as the text matches: "total=12&a=5&b=7" sets the total, A and B, and leaves C to E
// as they were.
bool ParsePollReply(const wxString& reply, PollCounts& numbers)
{
    if (reply.Find("total=") == wxNOT_FOUND)
        return false;
    const std::string text = reply.utf8_string();
    const char* p = text.c_str();
    static const char* const kKeys[PollCounts::kAnswers] = {"&a=", "&b=", "&c=", "&d=", "&e="};
    if (!ScanText(p, "total=") || !ScanNumber(p, numbers.total))
        return true;
    for (int i = 0; i < PollCounts::kAnswers; ++i) {
        if (!ScanText(p, kKeys[i]) || !ScanNumber(p, numbers.counts[i]))
            break;
    }
    return true;
}

int PollBarValue(int32_t count, int32_t total, int range)
{
    if (total <= 0 || range <= 0)
        return 0;
    // Multiplies in 64 bits before dividing, rounding down: 1 of 3 with range 100 gives 33. A
    // count above the total is held at range.
    const int64_t value = int64_t(range) * std::max<int32_t>(count, 0) / total;
    return int(std::clamp<int64_t>(value, 0, range));
}

wxString PollCountLine(int32_t count, int barValue, int range)
{
    // Worked out from the bar value, so the percentage agrees with the bar beside it.
    const int percent = range > 0 ? barValue * 100 / range : 0;
    return wxString::Format("%d\n%d%%", count, percent);
}
