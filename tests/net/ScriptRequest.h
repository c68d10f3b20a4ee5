// One request to a site script through curl, as a browser or an attacker
// would send it: the status and the body of the reply; and everything an
// outsider can read of a room. Header-only; needs qv_net.
#pragma once

#include "net/HiddenSiteFile.h"
#include "net/RequestSecrets.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

struct Reply {
    int status = 0;
    std::string body;
};

// A curl command line as the program's transfer layer would send it: the
// secrets named in the query of its addresses (the list RequestSecrets.h
// shares with the scripts) leave the query for the body. They become form
// fields beside what the command sends; a raw body ("--data-binary") then
// goes as the form field "body", as the program sends one.
inline std::vector<std::string> WithSecretsInBody(std::vector<std::string> argv)
{
    std::vector<FormField> secrets;
    for (std::string& arg : argv) {
        if (arg.rfind("http://", 0) != 0 && arg.rfind("https://", 0) != 0) continue;
        std::vector<FormField> found;
        arg = TakeSecretFields(arg, found);
        if (secrets.empty()) secrets = found;  // a command's addresses carry the same secrets
    }
    if (secrets.empty()) return argv;
    bool form = false;
    for (size_t i = 1; i < argv.size(); ++i) {
        if (argv[i].rfind("-F", 0) == 0 || argv[i] == "--form" || argv[i] == "--form-string") form = true;
        if (argv[i] == "--data-binary" && i + 1 < argv.size()) {
            const std::string body = argv[i + 1];
            argv[i] = body.rfind('@', 0) == 0 ? "-F" : "--form-string";
            argv[i + 1] = body.rfind('@', 0) == 0 ? "body=<" + body.substr(1) : "body=" + body;
            form = true;
        }
    }
    if (form) {
        for (size_t i = 1; i + 1 < argv.size(); ++i) {
            if (argv[i] == "-H" && argv[i + 1].rfind("Content-Type:", 0) == 0) {
                argv.erase(argv.begin() + long(i), argv.begin() + long(i) + 2);
                break;
            }
        }
    }
    size_t at = 1;
    while (at < argv.size() && argv[at].rfind("http", 0) != 0) ++at;
    for (const FormField& field : secrets) {
        argv.insert(argv.begin() + long(at), {form ? "--form-string" : "--data-urlencode", field.first + "=" + field.second});
        at += 2;
    }
    return argv;
}

// Runs a curl command line with its secrets in the body (WithSecretsInBody).
inline int RunCurl(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    return RunCommand(WithSecretsInBody(argv), output);
}

// extra holds curl options such as "-F". The address's secrets go in the
// body (WithSecretsInBody), unless asGiven.
inline Reply Request(const std::string& url, const std::vector<std::string>& extra = {}, bool asGiven = false)
{
    std::vector<std::string> argv = {"curl", "-s", "-g", "-w", "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    std::string out;
    RunCommand(asGiven ? argv : WithSecretsInBody(argv), &out);
    Reply r;
    const auto cut = out.rfind('\n');
    if (cut != std::string::npos) {
        r.status = std::atoi(out.c_str() + cut + 1);
        r.body = out.substr(0, cut);
    }
    return r;
}

// A query value with every byte but letters and digits as "%XX".
inline std::string EncodeQueryValue(const std::string& value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A password meeting's password file "pas<sum>.php" as the program writes it,
// holding the lines ("dir=...\nsalt=...\ncheck=..."). Needs qv_net.
inline std::string PasswordFileText(const std::string& lines)
{
    return "<?php /*\n" + lines + "\n*/ ?>" + kHostFileAnswer;
}

// A fixed block other than the one the scripts and the program share (the
// built-in server's 404 page for every method, which builds before that one
// source wrote): a host or password file ending in it is refused.
inline const std::string kOtherHostFileAnswer =
    R"(<?php header_remove('X-Powered-By'); if (PHP_SAPI === 'cli-server') { $page = "<!doctype html><html><head><title>404 Not Found</title><style>\nbody { background-color: #fcfcfc; color: #333333; margin: 0; padding:0; }\nh1 { font-size: 1.5em; font-weight: normal; background-color: #9999cc; min-height:2em; line-height:2em; border-bottom: 1px inset black; margin: 0; }\nh1, p { padding-left: 10px; }\ncode.url { background-color: #eeeeee; font-family:monospace; padding:0 2px;}\n</style>\n</head><body><h1>Not Found</h1><p>The requested resource <code class=\"url\">" . htmlspecialchars($_SERVER['REQUEST_URI'], ENT_QUOTES, 'UTF-8', false) . "</code> was not found on this server.</p></body></html>"; header('Content-Type: text/html; charset=UTF-8', true, 404); header('Content-Length: ' . ($_SERVER['REQUEST_METHOD'] === 'HEAD' ? 0 : strlen($page))); if ($_SERVER['REQUEST_METHOD'] !== 'HEAD') echo $page; exit; } header('Content-Type: text/html; charset=iso-8859-1', true, 404); echo "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n<html><head>\n<title>404 Not Found</title>\n</head><body>\n<h1>Not Found</h1>\n<p>The requested URL was not found on this server.</p>\n", empty($_SERVER['SERVER_SIGNATURE']) ? '' : "<hr>\n" . $_SERVER['SERVER_SIGNATURE'], "</body></html>\n"; ?>)";

// What an outsider sees of a room: every file the server hands out when
// asked for by its address, every folder's page, and every listing the file
// service gives without the room's code; not what lies in a password
// meeting's event folder, whose name he would need to ask for it.
inline std::string EverythingPublic(const TestSite& site, const std::string& room)
{
    std::string seen;
    const std::string stub = site.Url(room + "/" + site.StubName() + "?s=nftp&cmd=listdir&arg2=&arg3=2&arg1=");
    seen += Request(stub).body;
    const std::regex secretFolder("(^|/)evt[^/]+(/|$)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Path(room))) {
        const std::string relative = std::filesystem::relative(entry.path(), site.Root()).string();
        if (std::regex_search(relative, secretFolder)) continue;
        const std::string inRoom = std::filesystem::relative(entry.path(), site.Path(room)).string();
        const Reply r =
            Request(site.Url(entry.is_directory() ? relative + "/" : relative));
        if (r.status == 200) seen += r.body;
        if (entry.is_directory()) seen += Request(stub + inRoom).body;
    }
    return seen;
}

}  // namespace testsupport
