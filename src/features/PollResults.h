// The numbers of a running poll as the site's poll script reports them, and
// how they are drawn: the reply "total=%d&a=%d&b=%d&c=%d&d=%d&e=%d" and the
// bar value and percentage of one answer. No windows.
#pragma once

#include <array>
#include <cstdint>
#include <wx/string.h>

struct PollCounts {
    static constexpr int kAnswers = 5;
    int32_t total = 0;
    std::array<int32_t, kAnswers> counts{};
};

// Reads a reply into numbers as a scan of the pattern from its first
// character would: the fields before the first mismatch are stored, the
// others keep their values. A number too large for 32 bits is held at the
// limit. False when the reply does not contain "total=" anywhere (it is then
// not a reply of the poll script and nothing is stored).
bool ParsePollReply(const wxString& reply, PollCounts& numbers);

// The bar value of an answer: range x count / total in 64 bits, truncated,
// held to 0..range; 0 when nobody responded.
int PollBarValue(int32_t count, int32_t total, int range);
// The count line of an answer: the count above the bar's share in whole per cent.
wxString PollCountLine(int32_t count, int barValue, int range);
