// plandrix: keeps the host's meetings in a per-user iCalendar file,
// $XDG_DATA_HOME/plandrix/calendar.ics (else ~/.local/share/plandrix/).
// Usage:  plandrix add "<YYYY-MM-DD HH:MM>" <minutes> <title> <note>
//         plandrix remove "<YYYY-MM-DD HH:MM>" <title>
// An entry is found again by its start and title. The file is written whole
// (a temporary file renamed over it) under a lock. Exit code 0 on success,
// 1 on bad arguments, 2 when remove finds no entry, 3 when the file cannot be
// read, locked or written.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBadArguments = 1;
constexpr int kNotFound = 2;
constexpr int kFileError = 3;
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr int kLockAttempts = 100;  // 10 ms apart

// The bounds check inside the loop makes a range that runs past the end count as false rather than
// read outside the text.
bool IsDigits(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    return true;
}

// "YYYY-MM-DD HH:MM" as the iCalendar local time "YYYYMMDDTHHMM00".
bool ParseStart(const std::string& text, std::string& out)
{
    // Fixing the length at 16 keeps every substr below in range, and the digit checks mean atoi
    // never meets a sign, a space or an empty field.
    if (text.size() != 16 || !IsDigits(text, 0, 4) || text[4] != '-' || !IsDigits(text, 5, 2) || text[7] != '-' ||
        !IsDigits(text, 8, 2) || text[10] != ' ' || !IsDigits(text, 11, 2) || text[13] != ':' ||
        !IsDigits(text, 14, 2))
        return false;
    const int month = std::atoi(text.substr(5, 2).c_str());
    const int day = std::atoi(text.substr(8, 2).c_str());
    const int hour = std::atoi(text.substr(11, 2).c_str());
    const int minute = std::atoi(text.substr(14, 2).c_str());
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return false;
    // For example "2031-04-09 08:05" becomes "20310409T080500". There is no trailing Z, so the
    // time is local and not UTC.
    out = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "T" + text.substr(11, 2) + text.substr(14, 2) +
          "00";
    return true;
}

bool ParseMinutes(const std::string& text, long& minutes)
{
    // Nine digits reach at most 999999999, which fits a long even where that has 32 bits. Signs
    // and spaces fail the digit check; 0 is accepted.
    if (text.empty() || text.size() > 9 || !IsDigits(text, 0, text.size())) return false;
    minutes = std::atol(text.c_str());
    return true;
}

// TEXT value escaping: backslash, semicolon, comma and line breaks (a carriage
// return, a line feed or the pair becomes one "\n").
std::string EscapeText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            // Steps over the line feed of a pair, so the two bytes give one escaped break and not
            // two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            // Other control characters are dropped; a tab falls through and is kept.
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Content lines are folded after 75 octets, never inside a UTF-8 sequence.
std::string Fold(const std::string& line)
{
    std::string out;
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // The top bits of the lead byte give the length of the sequence: 0xC3 >> 5 is 6, so two
        // bytes. A byte that fits no pattern counts as one, so the loop still moves forward.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the line is clipped to the bytes that are left.
        length = std::min(length, line.size() - i);
        if (width + length > 75) {
            out += "\r\n ";
            // The space that opens a continuation counts towards its 75 octets, leaving 74 for
            // content. An ASCII line of 80 octets becomes one of 75 and one of a space plus 5.
            width = 1;
        }
        out.append(line, i, length);
        width += length;
        i += length - 1;
    }
    return out + "\r\n";
}

// Undoes Fold. A line is held in current until the next one shows that it does not continue it, so
// the last is pushed after the loop. Empty text gives no lines, which main takes as a new
// calendar.
std::vector<std::string> Unfold(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    bool have = false;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        // Files with bare line feeds are read too; Fold writes them back with CR LF.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t') && have) {
            current += raw.substr(1);
            continue;
        }
        if (have) lines.push_back(current);
        current = raw;
        have = true;
    }
    if (have) lines.push_back(current);
    return lines;
}

// The value of a property line "NAME;params:value" for the name, or false.
bool PropertyValue(const std::string& line, const std::string& name, std::string& value)
{
    if (line.compare(0, name.size(), name) != 0 || line.size() <= name.size()) return false;
    const char next = line[name.size()];
    // The name must end here, so a longer property name that merely starts the same way does not
    // match.
    if (next != ':' && next != ';') return false;
    const size_t colon = line.find(':', name.size());
    if (colon == std::string::npos) return false;
    value = line.substr(colon + 1);
    return true;
}

// Returns an empty path when neither variable holds an absolute path; folder is then left unset.
std::string CalendarPath(std::string& folder)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        folder = std::string(data) + "/plandrix";
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        folder = std::string(home) + "/.local/share/plandrix";
    }
    return folder + "/calendar.ics";
}

// Creates each missing level from the top down: "/a/b" tries "/a", then "/a/b". The search starts
// at 1 to pass over the root slash, and the last round, with no slash left, takes the whole path.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool ReadWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file is a success that leaves text as it was, so the first add can start a
    // calendar. Other open errors must fail, or main would replace a calendar it could not read.
    if (!in) return errno == ENOENT;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return text.size() <= kMaxFileBytes;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and swaps the file in one step.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the calendar's name
    // on an incomplete file.
    const bool ok = done == text.size() && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed; rename is reached only if all before it succeeded.
    if (close(fd) != 0 || !ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string NewEvent(const std::string& start, long minutes, const std::string& title, const std::string& note)
{
    unsigned char bytes[16];
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    char uid[40];
    // Each call writes two digits and a terminator that the next call overwrites: 32 digits and
    // one terminator, within the 40 bytes.
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(uid + 2 * i, 3, "%02x", bytes[i]);
    char stamp[20];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string event = Fold("BEGIN:VEVENT");
    event += Fold(std::string("UID:") + uid + "@plandrix");
    event += Fold(std::string("DTSTAMP:") + stamp);
    event += Fold("DTSTART:" + start);
    event += Fold("DURATION:PT" + std::to_string(minutes) + "M");
    // Escaping comes before folding, since a raw line break in the title would otherwise split the
    // property.
    event += Fold("SUMMARY:" + EscapeText(title));
    event += Fold("DESCRIPTION:" + EscapeText(note));
    event += Fold("END:VEVENT");
    return event;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: plandrix add \"YYYY-MM-DD HH:MM\" minutes title note\n"
                 "       plandrix remove \"YYYY-MM-DD HH:MM\" title\n");
    return kBadArguments;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool add = command == "add" && argc == 6;
    const bool remove = command == "remove" && argc == 4;
    if (!add && !remove) return Usage();
    std::string start;
    long minutes = 0;
    // The minutes are parsed only for add; for remove argv[3] is the title.
    if (!ParseStart(argv[2], start) || (add && !ParseMinutes(argv[3], minutes))) return Usage();
    const std::string title = add ? argv[4] : argv[3];
    const std::string note = add ? argv[5] : "";
    if (title.size() > kMaxTextBytes || note.size() > kMaxTextBytes) return Usage();

    std::string folder;
    const std::string path = CalendarPath(folder);
    if (path.empty() || !MakeFolders(folder)) {
        std::fprintf(stderr, "plandrix: no calendar folder\n");
        return kFileError;
    }
    // One writer at a time; a lock held for a second means something is stuck.
    const std::string lockPath = folder + "/.lock";
    // The lock has its own file because WriteWhole replaces the calendar, and a lock on that would
    // stay with the old file. It is held from before the read until the process exits, which
    // releases it on every return path.
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int attempt = 0;
    while (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0 && ++attempt < kLockAttempts) usleep(10000);
    // A lock won in time leaves attempt below the limit; the hundredth failure reaches it and ends
    // the loop.
    if (lock < 0 || attempt >= kLockAttempts) {
        std::fprintf(stderr, "plandrix: the calendar is locked\n");
        return kFileError;
    }

    std::string text;
    if (!ReadWhole(path, text)) {
        std::fprintf(stderr, "plandrix: cannot read %s\n", path.c_str());
        return kFileError;
    }
    std::vector<std::string> lines = Unfold(text);
    // A missing or empty file starts as a bare calendar, whose closing line gives the loop below
    // its place to insert.
    if (lines.empty()) lines = {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Olvessa//plandrix//EN", "END:VCALENDAR"};

    std::string out;
    bool found = false;
    bool closed = false;
    // Summaries in the file are still escaped, so the wanted title is compared in the same form.
    const std::string wantedTitle = EscapeText(title);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "BEGIN:VEVENT") {
            // Without an END:VEVENT, end becomes lines.size(); the event then swallows the rest,
            // closed stays false and nothing is written.
            size_t end = i;
            while (end < lines.size() && lines[end] != "END:VEVENT") ++end;
            std::string eventStart, summary, value;
            for (size_t k = i; k < end; ++k) {
                if (PropertyValue(lines[k], "DTSTART", value)) eventStart = value;
                if (PropertyValue(lines[k], "SUMMARY", value)) summary = value;
            }
            // Only the first match is dropped, by jumping to its end without copying; later
            // duplicates stay.
            if (remove && !found && eventStart == start && summary == wantedTitle) {
                found = true;
                i = end;
                continue;
            }
            for (size_t k = i; k <= end && k < lines.size(); ++k) out += Fold(lines[k]);
            i = end;
            continue;
        }
        if (lines[i] == "END:VCALENDAR" && !closed) {
            // The new event goes just before the first closing line, after the existing ones. No
            // check is made for an entry with the same start and title.
            if (add) out += NewEvent(start, minutes, title, note);
            closed = true;
        }
        out += Fold(lines[i]);
    }
    // Checked before writing, so a file that is not a complete calendar is left untouched.
    if (!closed) {
        std::fprintf(stderr, "plandrix: %s is not a calendar\n", path.c_str());
        return kFileError;
    }
    if (remove && !found) {
        std::fprintf(stderr, "plandrix: no entry at that start with that title\n");
        return kNotFound;
    }
    if (!WriteWhole(path, out)) {
        std::fprintf(stderr, "plandrix: cannot write %s\n", path.c_str());
        return kFileError;
    }
    return 0;
}
