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

}  // namespace testsupport
