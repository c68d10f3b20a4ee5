/*
 * Creates a scratch folder on first use, hands out numbered sub-folders inside it and deletes the
 * whole tree on destruction, if one was made.
 */
#include "slideconv/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace slideconv {

WorkFolder::~WorkFolder()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

const std::string& WorkFolder::Path()
{
    if (path_.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/slidovar-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            path_ = std::filesystem::absolute(buffer.data()).string();
    }
    return path_;
}

std::string WorkFolder::NewFolder(const std::string& stem)
{
    if (Path().empty())
        return {};
    // The number rises even when mkdir fails, so no number is used twice.
    std::string folder = path_ + "/" + stem + std::to_string(++folders_);
    return mkdir(folder.c_str(), 0700) == 0 ? folder : std::string();
}

}  // namespace slideconv
