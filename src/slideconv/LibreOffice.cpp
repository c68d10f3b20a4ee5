#include "slideconv/LibreOffice.h"

#include "slideconv/TimedProcess.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace slideconv {

namespace {

// A file URL for an absolute path, every byte but the unreserved ones and "/"
// percent-encoded.
std::string FileUrl(const std::string& path)
{
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

}  // namespace

bool LibreOffice::Convert(const std::string& input, const std::string& target, const std::string& extension,
                          std::string* output)
{
    if (profileUrl_.empty()) {
        std::string profile = work_.NewFolder("profile");
        if (profile.empty())
            return false;
        profileUrl_ = FileUrl(profile);
    }
    std::string outDir = work_.NewFolder("convert");
    std::error_code error;
    // An absolute path can never be taken for one of the office's options.
    std::string source = fs::absolute(input, error).string();
    if (outDir.empty() || error)
        return false;
    std::vector<std::string> argv = {"soffice", "-env:UserInstallation=" + profileUrl_, "--headless",
                                     "--invisible", "--nologo", "--norestore", "--nolockcheck",
                                     "--convert-to", target, "--outdir", outDir, source};
    if (!RunTimed({argv}, limit_))
        return false;
    // The office names its output after the input; take the one file it wrote.
    for (const auto& entry : fs::directory_iterator(outDir, error)) {
        if (entry.path().extension() == "." + extension && entry.is_regular_file(error)) {
            *output = entry.path().string();
            return true;
        }
    }
    return false;
}

}  // namespace slideconv
