// The anchor of a site benchmark that sends what ours sent: the requests the
// test site's server logged, replayed by the in-process curl (CurlAnchors.h). Header-only.
#pragma once

#include <wx/string.h>
#include <wx/uri.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CurlAnchors.h"
#include "support/TestSite.h"

namespace bench {

// A form field that our client sent in the body of its POSTs. The log keeps
// no bodies, and the transfer moves the room's code (and the id, where the
// address named none) out of the address into the body.
using BodyField = std::pair<std::string, std::string>;

// The fields of bodyFields that the request's query does not name already.
inline std::vector<BodyField> FieldsNotInQuery(const std::string& target, const std::vector<BodyField>& bodyFields)
{
    std::vector<BodyField> fields;
    const size_t query = target.find('?');
    const std::string text = query == std::string::npos ? std::string() : "&" + target.substr(query + 1);
    for (const BodyField& field : bodyFields)
        if (text.find("&" + field.first + "=") == std::string::npos) fields.push_back(field);
    return fields;
}

// The requests in the server's log, for the in-process curl: GETs as they were,
// uploads as forms carrying the file that the site now holds below
// uploadFolder; each reply is checked (CurlRequests). A POST also carries the
// bodyFields its address does not name, as form fields beside an upload's
// file or as the urlencoded body of any other POST, so that the scripts do
// the work they did for ours. output, when given, names the file each
// request's reply goes to by its index (none: standard output).
using ReplyFile = std::function<std::string(size_t)>;
inline void CurlReplay(const testsupport::TestSite& site, const std::string& log, const std::string& uploadFolder,
                       CurlRequests& requests, const std::vector<BodyField>& bodyFields = {},
                       const ReplyFile& output = {})
{
    const std::regex line(R"((GET|POST) (/\S+))");
    const std::regex upload(R"([?&]cmd=mpost&arg1=([^&]*))");
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);) {
        std::smatch found;
        if (!std::regex_search(text, found, line)) continue;
        const std::string target = found[2];
        std::vector<std::string> options;
        std::smatch file;
        const std::vector<BodyField> fields =
            found[1] == "POST" ? FieldsNotInQuery(target, bodyFields) : std::vector<BodyField>();
        if (found[1] == "POST" && std::regex_search(target, file, upload)) {
            for (const BodyField& field : fields)
                options.insert(options.end(), {"--form-string", field.first + "=" + field.second});
            const wxString relative = wxURI::Unescape(wxString::FromUTF8(file[1].str()));
            options.push_back("-F");
            options.push_back("userfile=@" + site.Path(uploadFolder + "/" + relative.utf8_string()) +
                              ";type=application/octet-stream");
        } else {
            for (const BodyField& field : fields)
                options.insert(options.end(), {"--data-urlencode", field.first + "=" + field.second});
        }
        const std::string replyFile = output ? output(requests.Count()) : std::string();
        if (!replyFile.empty()) options.insert(options.end(), {"-o", replyFile});
        requests.Add(options, site.Url(target.substr(1)));
    }
}

// CurlReplay of what the server logged after mark, once it has logged at
// least `least` requests (its log can trail the replies by a moment); false
// when it never logs that many.
inline bool LoggedRequests(const testsupport::TestSite& site, size_t mark, const std::string& uploadFolder,
                           size_t least, CurlRequests& requests, const std::vector<BodyField>& bodyFields = {},
                           const ReplyFile& output = {})
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        requests.Clear();
        CurlReplay(site, site.HttpLog().substr(mark), uploadFolder, requests, bodyFields, output);
        if (requests.Count() >= least) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (requests.Count() < least) {
        std::fprintf(stderr, "only %zu requests in the server's log\n", requests.Count());
        return false;
    }
    return true;
}

}  // namespace bench
