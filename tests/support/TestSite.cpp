#include "support/TestSite.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string ScriptsSource() { return SourceDir() + "/files/scripts"; }

std::string VersionWithoutDots(const std::string& version)
{
    std::string out;
    for (char c : version)
        if (c != '.') out += c;
    return out;
}

// Debian's interpreter carries python3-pyftpdlib; another python3 first on PATH may not.
std::string Python()
{
    return FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

}  // namespace

TestSite::~TestSite() { Stop(); }

std::string TestSite::Path(const std::string& relative) const
{
    return relative.empty() ? Root() : Root() + "/" + relative;
}

std::string TestSite::Url(const std::string& relative) const
{
    return "http://127.0.0.1:" + std::to_string(httpPort_) + "/" + relative;
}

std::string TestSite::FtpUrl() const
{
    return ftpPort_ ? "ftp://127.0.0.1:" + std::to_string(ftpPort_) : std::string();
}

std::string TestSite::StubName() const
{
    std::string name = options_.version == "2.0.24.0" ? "nscript" : "nscript" + VersionWithoutDots(options_.version);
    return name + "." + options_.phpExt;
}

bool TestSite::Start(bool withFtp)
{
    Options o;
    o.ftp = withFtp;
    return Start(o);
}

bool TestSite::Start(const Options& options)
{
    Stop();
    options_ = options;
    if (!Deploy()) return false;

    httpPort_ = FreeLoopbackPort();
    std::vector<std::string> argv = {"php", "-d", "upload_max_filesize=64M", "-d", "post_max_size=80M",
                                     "-S", "127.0.0.1:" + std::to_string(httpPort_), "-t", Root()};
    if (options_.phpExt != "php") {
        // The built-in server runs only .php files; a router stands in for a
        // server configured for the site's own extension.
        const std::string router = private_.File("router.php");
        WriteBytes(router, "<?php\n"
                           "$file = realpath($_SERVER['DOCUMENT_ROOT'] . parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH));\n"
                           "if ($file === false || !is_file($file) || substr($file, -" +
                               std::to_string(options_.phpExt.size() + 1) + ") !== '." + options_.phpExt +
                               "') return false;\n"
                               "$_SERVER['SCRIPT_FILENAME'] = $file;\n"
                               "chdir(dirname($file));\n"
                               "require $file;\n");
        argv.push_back(router);
    }
    if (!http_.Start(argv, Root()) ||
        !WaitForPort(httpPort_)) {
        error_ = "php -S did not start: " + http_.Output();
        return false;
    }
    if (options_.ftp) {
        ftpPort_ = FreeLoopbackPort();
        if (!ftp_.Start({Python(), "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(ftpPort_), "-w",
                         "-d", Root(), "-u", options_.ftpUser, "-P", options_.ftpPassword},
                        Root()) ||
            !WaitForPort(ftpPort_)) {
            error_ = "pyftpdlib did not start: " + ftp_.Output();
            ftpPort_ = 0;
            return false;
        }
    }
    return true;
}

void TestSite::Stop()
{
    if (ftp_.Running()) ftp_.Stop();
    if (http_.Running()) http_.Stop();
    ftpPort_ = 0;
}

bool TestSite::Deploy()
{
    // The version folder gets every script, .php renamed to the site's extension
    // except the shared include, as the program's own deployment does.
    const std::string versionDir = Path(options_.version);
    std::error_code ec;
    fs::create_directories(versionDir, ec);
    if (ec) {
        error_ = "cannot create " + versionDir;
        return false;
    }
    for (const auto& entry : fs::directory_iterator(ScriptsSource(), ec)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '_' || entry.path().extension() != ".php") continue;
        if (options_.phpExt != "php" && name != "ninclude.php")
            name = name.substr(0, name.size() - 3) + options_.phpExt;
        fs::copy_file(entry.path(), versionDir + "/" + name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error_ = "cannot copy " + entry.path().string();
            return false;
        }
    }
    if (ec) {
        error_ = "cannot read " + ScriptsSource();
        return false;
    }
    return WriteStub("");
}

bool TestSite::WriteStub(const std::string& folder) const
{
    // A stub below the root reaches the version folder through "../" steps.
    std::string up;
    for (const auto& part : fs::path(folder))
        if (!part.empty() && part != "." && part != "/") up += "../";
    const std::string dir = up + options_.version + "/";
    const std::string text = "<?php $ext='." + options_.phpExt + "'; $gScriptDir='" + dir + "'; require '" + dir +
                             "nscript." + options_.phpExt + "'; ?>";
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    return WriteBytes(Path(folder) + "/" + StubName(), text);
}

bool TestSite::WriteHostFile(const std::string& folder, const std::string& id, const std::string& code) const
{
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    return WriteBytes(Path(folder) + "/nh" + id + ".php", "<?php $code='" + code + "'; ?>");
}

bool TestSite::CopyScripts(const std::string& folder) const
{
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    for (const auto& entry : fs::directory_iterator(ScriptsSource(), ec)) {
        if (entry.path().extension() != ".php") continue;
        fs::copy_file(entry.path(), Path(folder) + "/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return !ec;
}

}  // namespace testsupport
