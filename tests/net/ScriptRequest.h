// One request to a site script through curl, as a browser or an attacker
// would send it: the status and the body of the reply. Header-only.
#pragma once

#include "net/HiddenSiteFile.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

struct Reply {
    int status = 0;
    std::string body;
};

// extra holds curl options such as "-F".
inline Reply Request(const std::string& url, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> argv = {"curl", "-s", "-g", "-w", "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    std::string out;
    RunCommand(argv, &out);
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

}  // namespace testsupport
