/*
 * Works out where the program's files lie from the folder of its executable. Around tries to strip
 * a known program folder from the end of that path to get the prefix, and falls back to the build
 * layout when this fails. One shared layout serves Own, SetOwn and FindHelperProgram.
 */
#include "platform/ProgramLayout.h"

#include "platform/ExecutableSearch.h"

#include <sys/stat.h>

namespace {

// The tree's folders relative to its prefix, as the build installs them.
const char kBinFolder[] = QUORVEX_INSTALL_BINDIR;
const char kHelperFolder[] = QUORVEX_INSTALL_HELPERDIR;
const char kDataFolder[] = QUORVEX_INSTALL_DATADIR;
const char kLocaleFolder[] = QUORVEX_INSTALL_LOCALEDIR;
const char kManualFolder[] = QUORVEX_INSTALL_MANUALDIR;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The prefix of folder when it ends with "/" + tail, else empty.
std::string PrefixBefore(const std::string& folder, const std::string& tail)
{
    const std::string end = "/" + tail;
    // The <= also refuses a folder that is nothing but the tail, so an empty result can only mean
    // "no match": for the tail "bin", "/opt/q/bin" gives "/opt/q" and "/bin" gives empty.
    if (folder.size() <= end.size() || folder.compare(folder.size() - end.size(), end.size(), end) != 0)
        return {};
    return folder.substr(0, folder.size() - end.size());
}

ProgramLayout& OwnLayout()
{
    // Built on the first call, which C++ makes safe between threads. SetOwn later assigns to this
    // same object without a lock, so references handed out by Own() see the change.
    static ProgramLayout layout = ProgramLayout::Around(ExecutableSearch::OwnFolder());
    return layout;
}

}  // namespace

ProgramLayout ProgramLayout::Around(const std::string& executableFolder)
{
    ProgramLayout layout;
    std::string prefix = PrefixBefore(executableFolder, kBinFolder);
    if (prefix.empty())
        prefix = PrefixBefore(executableFolder, kHelperFolder);
    // The folder's name alone proves nothing, since a build folder may also be called bin; the res
    // folder decides.
    if (!prefix.empty() && IsFolder(prefix + "/" + kDataFolder + "/res")) {
        layout.installed = true;
        layout.programs = prefix + "/" + kBinFolder;
        layout.helpers = prefix + "/" + kHelperFolder;
        layout.data = prefix + "/" + kDataFolder;
        layout.locale = prefix + "/" + kLocaleFolder;
        layout.manual = prefix + "/" + kManualFolder;
        return layout;
    }
    layout.programs = layout.helpers = layout.data = executableFolder;
    layout.locale = executableFolder + "/locale";
    layout.manual = executableFolder + "/doc";
    return layout;
}

const ProgramLayout& ProgramLayout::Own()
{
    return OwnLayout();
}

void ProgramLayout::SetOwn(const ProgramLayout& layout)
{
    OwnLayout() = layout;
}

std::string FindHelperProgram(const std::string& name)
{
    const ProgramLayout& own = ProgramLayout::Own();
    return ExecutableSearch::Find(name, {own.helpers, own.programs});
}
