// An HTML activity report over 50 logs of three-hour meetings (300 attendees,
// 20 polls answered by all of them) read from a test site (php -S with the real
// scripts, through the file service with the room's id and code). Anchor in the
// same run: libcurl in this process fetching the same logs the same way on one
// kept connection, each reply checked (a refusal at HTTP 200 included), plus
// libxml2 parsing each as it arrives. Prints the median of interleaved rounds of each (CurlAnchors.h)
// and ours / anchor (goal <= 2).
// Run under a display (xvfb-run): the toolkit is initialised as the program does.
#include "CurlAnchors.h"
#include "XmlAnchor.h"
#include "SiteBenchStart.h"
#include "meeting/HtmlReportWriter.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>


namespace {

constexpr int kLogs = 50;
constexpr int kAttendees = 300;
constexpr int kPolls = 20;
// The sides take about a second each and their shares (the server, the
// parsing, the report) move with the machine's load: many rounds steady
// the medians.
constexpr int kRounds = 20;
const char kRoom[] = "room";

// One meeting's log in the form the event script writes.
std::string MakeLog(int meeting)
{
    const long start = 1'700'000'000L + meeting * 86400L;
    std::string text = "<logs>\n\t<log time=\"" + std::to_string(start) + "\" type=\"meeting\" by=\"42\">\n";
    text += "\t\t<meeting title=\"Weekly review &amp; planning " + std::to_string(meeting) + "\" hostname=\"Host\"/>\n";
    for (int a = 0; a < kAttendees; ++a) {
        const std::string id = "u" + std::to_string(a);
        text += "\t\t<attendee userid=\"" + id + "\" userip=\"10.0." + std::to_string(a / 250) + "." +
                std::to_string(a % 250) + "\" startTime=\"" + std::to_string(start + a) + "\" endTime=\"" +
                std::to_string(start + 10800) + "\">\n\t\t\t<attendeeinfo email=\"" + id +
                "@example.org\" fullname=\"Attendee " + id + " O&apos;Brien\" title=\"Engineer\" company=\"Acme &amp; "
                "Sons\" phone=\"+1 555 0100\" ipphone=\"\" ipphoneID=\"\"/>\n\t\t</attendee>\n";
    }
    for (int p = 0; p < kPolls; ++p) {
        text += "\t\t<poll>\n\t\t\t<event time=\"" + std::to_string(start + 500 * p) +
                "\" type=\"SendQuestion\" id=\"1\" from=\"42\">\n\t\t\t\t<question id=\"" + std::to_string(p) +
                "\" text=\"Question " + std::to_string(p) + ": which &lt;option&gt;?\" correct=\"1\">\n";
        for (int c = 0; c < 4; ++c) text += "\t\t\t\t\t<choice text=\"Answer " + std::to_string(c) + "\"/>\n";
        text += "\t\t\t\t</question>\n\t\t\t</event>\n";
        for (int a = 0; a < kAttendees; ++a)
            text += "\t\t\t<event time=\"" + std::to_string(start + 500 * p + 30) + "\" type=\"SendAnswer\" id=\"2\" from=\"u" +
                    std::to_string(a) + "\">\n\t\t\t\t<answer questionid=\"" + std::to_string(p) + "\" choice=\"" +
                    std::to_string((a + p) % 4) + "\"/>\n\t\t\t</event>\n";
        text += "\t\t</poll>\n";
    }
    return text + "\t</log>\n</logs>\n";
}

std::string LogName(int meeting)
{
    char name[64];
    std::snprintf(name, sizeof name, "2026-01-%02d-00112233445566%02d_1.xml", 1 + meeting % 28, meeting);
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    if (!bench::StartSiteBench(argc, argv, "quorvex/bench (Linux)", site,
                               {{kRoom, "host1", "code1"}}))
        return 1;
    bench::CountedServer() = site.PhpPid();
    SiteConnection connection;
    connection.SetSiteUrl(wxString::FromUTF8(site.Url(kRoom)));
    connection.SetScriptLogin("host1", "code1");

    std::filesystem::create_directories(site.Path(std::string(kRoom) + "/nlogs"));
    size_t bytes = 0;
    for (int m = 0; m < kLogs; ++m) {
        const std::string log = MakeLog(m);
        bytes += log.size();
        testsupport::WriteBytes(site.Path(std::string(kRoom) + "/nlogs/" + LogName(m)), log);
    }
    testsupport::TempDir dir;
    const std::string reportPath = dir.File("report.html");
    const std::string nftp = site.Url(std::string(kRoom) + "/" + site.StubName()) + "?s=nftp&cmd=get&id=host1&arg1=nlogs%2F";
    bench::CurlRequests curl;
    std::vector<std::string> fetchedLogs;
    for (int m = 0; m < kLogs; ++m) {
        const std::string fetched = dir.File("fetched" + std::to_string(m) + ".xml");
        curl.Add({"-o", fetched, "-d", "code=code1"}, nftp + LogName(m));
        fetchedLogs.push_back(fetched);
    }
    const std::vector<bench::Side> sides = {
        {"HtmlReportWriter",
         [&] {
             wxFileOutputStream stream(wxString::FromUTF8(reportPath));
             HtmlReportWriter writer;
             writer.Begin(&stream, &connection, "Activity Report", "");
             // Every log must be read: a refused fetch adds nothing and would
             // only make the report quicker.
             bool whole = true;
             for (int m = 0; m < kLogs; ++m)
                 whole = writer.AddLog(wxString::FromUTF8("nlogs/" + LogName(m)), "log") && whole;
             writer.End();
             return stream.Close() && whole;
         },
         // Each side writes new files: a file cut to nothing and written again
         // is flushed to the disk when it is closed (ext4), a wait that would
         // follow the disk's load and fall on the side that writes more files.
         [&] { std::remove(reportPath.c_str()); },
         // The report names every meeting.
         [&] {
             const std::string report = testsupport::ReadBytes(reportPath);
             for (int m = 0; m < kLogs; ++m)
                 if (report.find("Weekly review &amp; planning " + std::to_string(m) + "'<") == std::string::npos) {
                     std::fprintf(stderr, "the report leaves out meeting %d\n", m);
                     return false;
                 }
             return true;
         }},
        // Each log is parsed as it arrives, as ours reads them: an anchor that
        // fetched all and then parsed all would run one long stretch without
        // a wait, which a machine far past its processors serves later than
        // short bursts between fetches, and its wall clock would follow the load.
        {"libcurl + libxml2, same fetches",
         [&] { return curl.Run([&](size_t n) { return bench::XmlWellFormed({fetchedLogs[n]}); }); },
         [&] {
             for (const std::string& fetched : fetchedLogs) std::remove(fetched.c_str());
         },
         // Every log arrived as the site holds it.
         [&] {
             if (!curl.Check()) return false;
             for (int m = 0; m < kLogs; ++m)
                 if (testsupport::ReadBytes(fetchedLogs[m]) !=
                     testsupport::ReadBytes(site.Path(std::string(kRoom) + "/nlogs/" + LogName(m)))) {
                     std::fprintf(stderr, "%s did not arrive whole\n", LogName(m).c_str());
                     return false;
                 }
             return true;
         }},
    };
    char title[200];
    std::snprintf(title, sizeof title, "HTML activity report over %d logs (%d attendees, %d polls each), %zu log bytes",
                  kLogs, kAttendees, kPolls, bytes);
    bench::PrintRow(title, sides, bench::RunRounds(sides, kRounds), {2.0});
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
