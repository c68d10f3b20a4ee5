/*
 * Finds the program that opens a file type on a freedesktop-style system. An extension is turned
 * into a MIME type, the type into the id of a desktop entry, and the entry into the path of an
 * installed program; ProgramForExtension runs the three steps in a row. Each step reads its text
 * files afresh on every call, so nothing is cached and changed settings show at once. Folders are
 * searched from the user's own to the system's, and an empty string means that nothing was found.
 */
#include "platform/FileAssociations.h"

#include "platform/ExecutableSearch.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

std::string Lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Empty parts are dropped: "a;;b;" gives "a" and "b". Callers may therefore look at the first
// character of a part without a check.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Home()
{
    const char* home = getenv("HOME");
    return home ? home : "";
}

// The XDG base folder named by variable (a single folder), else home + fallback.
std::string UserFolder(const char* variable, const char* fallback)
{
    const char* value = getenv(variable);
    // A value that is not an absolute path is ignored and the fallback below the home folder is
    // used.
    if (value && *value == '/')
        return value;
    std::string home = Home();
    return home.empty() ? std::string() : home + fallback;
}

// The user's folder first, then the system folders of the list variable.
std::vector<std::string> Folders(const char* userVariable, const char* userFallback,
                                 const char* listVariable, const char* listFallback)
{
    // The order of this list is the order of precedence for the lookups below.
    std::vector<std::string> folders;
    std::string user = UserFolder(userVariable, userFallback);
    if (!user.empty())
        folders.push_back(user);
    const char* list = getenv(listVariable);
    for (const auto& folder : Split(list && *list ? list : listFallback, ':'))
        if (folder[0] == '/')
            folders.push_back(folder);
    return folders;
}

std::vector<std::string> DataFolders()
{
    return Folders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::vector<std::string> ConfigFolders()
{
    return Folders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
}

// The value of key in [group] of a desktop-style key file, or empty.
std::string KeyFileValue(const std::string& path, const std::string& group, const std::string& key)
{
    // A file that cannot be opened yields no lines and so an empty result, the same as a missing
    // key.
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == "[" + group + "]";
            continue;
        }
        size_t eq = line.find('=');
        // The key must match exactly, and the first match wins. Only the first "=" separates, so a
        // value may contain more of them.
        if (inGroup && eq != std::string::npos && Trim(line.substr(0, eq)) == key)
            return Trim(line.substr(eq + 1));
    }
    return {};
}

std::vector<std::string> KeyFileList(const std::string& path, const std::string& group, const std::string& key)
{
    return Split(KeyFileValue(path, group, key), ';');
}

// The first word of a desktop entry's Exec line, with its quoting removed.
std::string FirstExecWord(const std::string& exec)
{
    std::string word;
    size_t i = 0;
    // For "/opt/my app/run" in quotes followed by %f the result is /opt/my app/run. Inside the
    // quotes a backslash is dropped and the character after it is kept.
    if (!exec.empty() && exec[0] == '"') {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            word += exec[i];
        }
        return word;
    }
    size_t end = exec.find_first_of(" \t");
    return exec.substr(0, end);
}

}  // namespace

std::string FileAssociations::MimeTypeForExtension(const std::string& extension)
{
    // The spelling as given is kept beside the lower-case one, because globs flagged "cs" are
    // compared with it: "*.C" then matches "C" but not "c".
    std::string exact = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
    std::string ext = Lower(exact);
    if (ext.empty())
        return {};
    std::string best;
    int bestWeight = -1;
    for (const auto& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // weight:type:glob[:flags]
            auto fields = Split(line, ':');
            if (fields.size() < 3)
                continue;
            bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            const std::string& glob = fields[2];
            // Only globs of the form "*." plus the extension can match; an extension such as
            // "tar.gz" matches "*.tar.gz" as a whole.
            bool matches = caseSensitive ? glob == "*." + exact
                                         : Lower(glob) == "*." + ext;
            int weight = atoi(fields[0].c_str());
            // The highest weight over all folders wins. At equal weight the earlier match stays,
            // so the user's folder goes before the system's.
            if (matches && weight > bestWeight) {
                best = fields[1];
                bestWeight = weight;
            }
        }
    }
    if (!best.empty())
        return best;
    // Read only when no glob matched. A line is a type followed by its extensions, so the search
    // starts at the second word and returns the first.
    std::ifstream types("/etc/mime.types");
    std::string line;
    while (std::getline(types, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> words;
        for (auto& part : Split(line, '\t'))
            for (auto& word : Split(part, ' '))
                words.push_back(word);
        for (size_t i = 1; i < words.size(); ++i)
            if (Lower(words[i]) == ext)
                return words[0];
    }
    return {};
}

// An id counts only if DesktopEntryProgram finds a program for it, so a default left behind by a
// removed application is passed over for the next candidate.
std::string FileAssociations::DefaultApplication(const std::string& mimeType)
{
    if (mimeType.empty())
        return {};
    std::vector<std::string> lists;
    for (const auto& folder : ConfigFolders())
        lists.push_back(folder + "/mimeapps.list");
    for (const auto& folder : DataFolders()) {
        lists.push_back(folder + "/applications/mimeapps.list");
        lists.push_back(folder + "/applications/defaults.list");
    }
    // The group is the outer loop: a default in any list goes before an added association, even
    // one in the user's own list.
    for (const char* group : {"Default Applications", "Added Associations"})
        for (const auto& list : lists)
            for (const auto& id : KeyFileList(list, group, mimeType))
                if (!DesktopEntryProgram(id).empty())
                    return id;
    // The last resort: the applications that declare the type, taken in the order of the cache.
    for (const auto& folder : DataFolders())
        for (const auto& id : KeyFileList(folder + "/applications/mimeinfo.cache", "MIME Cache", mimeType))
            if (!DesktopEntryProgram(id).empty())
                return id;
    return {};
}

std::string FileAssociations::DesktopEntryProgram(const std::string& desktopId)
{
    // The id is joined to folder paths below, so it must be a plain file name without a slash or a
    // leading dot.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId[0] == '.')
        return {};
    std::vector<std::string> names{desktopId};
    // "vendor-app.desktop" may live at "vendor/app.desktop".
    size_t dash = desktopId.find('-');
    // Only the first dash is turned into a slash: "org-kde-x.desktop" is also tried as
    // "org/kde-x.desktop".
    if (dash != std::string::npos)
        names.push_back(desktopId.substr(0, dash) + "/" + desktopId.substr(dash + 1));
    for (const auto& folder : DataFolders()) {
        for (const auto& name : names) {
            std::string path = folder + "/applications/" + name;
            std::string exec = KeyFileValue(path, "Desktop Entry", "Exec");
            if (exec.empty())
                continue;
            // The first entry found with an Exec line decides. Marked as hidden, or with a program
            // that is not installed, it ends the search, so a user's entry covers a system entry
            // of the same id.
            if (KeyFileValue(path, "Desktop Entry", "Hidden") == "true")
                return {};
            return ExecutableSearch::Find(FirstExecWord(exec));
        }
    }
    return {};
}

std::string FileAssociations::ProgramForExtension(const std::string& extension)
{
    if (extension.empty())
        return {};
    // Each step returns empty for empty input, so a failure at any stage passes through without
    // checks in between.
    return DesktopEntryProgram(DefaultApplication(MimeTypeForExtension(extension)));
}
