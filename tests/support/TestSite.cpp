/*
 * Builds a folder of PHP scripts, serves it through php -S or Apache and, if asked, opens the same
 * tree over FTP. Start(Options) stops what ran before, settles the document root, deploys the
 * version folder and its stub, then starts the web server and last the FTP server; a step that
 * fails ends it with false. The URL, path and stub helpers work from the options and servers that
 * Start set. On a routed site a generated router rereads a text file of rules at each request, so
 * DelayPaths, FailPaths and ClearRoutes change a running site just by rewriting that file.
 */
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

}  // namespace

std::string MeetingHostScript(const std::string& hostId, const std::string& extra)
{
    // extra is pasted in as PHP source, so it must end its own statements with ";". The id goes
    // into a single-quoted literal unescaped and must hold no quote.
    return "<?php $hostId='" + hostId + "'; $keyCode='" + kTestMeetingKey + "'; " + (extra.empty() ? "" : extra + " ") +
           "?>";
}

TestSiteOptions ScriptsOnly(WebServer server)
{
    TestSiteOptions options;
    options.ftp = false;
    options.server = server;
    return options;
}

const char* WebServerName(WebServer server) { return server == WebServer::Apache ? "apache" : "php"; }

// The servers end before the members are destroyed, so nothing still serves the folders while
// root_ and private_ remove them.
TestSite::~TestSite() { Stop(); }

std::string TestSite::Path(const std::string& relative) const
{
    return relative.empty() ? Root() : Root() + "/" + relative;
}

std::string TestSite::Url(const std::string& relative) const
{
    // relative comes without a leading "/", since one is put here; an empty text gives the root's
    // address with its closing "/".
    return "http://127.0.0.1:" + std::to_string(HttpPort()) + "/" + relative;
}

std::string TestSite::FtpUrl() const
{
    return ftp_ ? "ftp://127.0.0.1:" + std::to_string(ftp_->Port()) : std::string();
}

std::string TestSite::StubName() const
{
    std::string name = options_.version == "2.0.24.0" ? "nscript" : "nscript" + VersionWithoutDots(options_.version);
    return name + "." + options_.phpExt;
}

bool TestSite::Start(bool withFtp)
{
    // Every other option takes its default, not the value of an earlier Start.
    Options o;
    o.ftp = withFtp;
    return Start(o);
}

bool TestSite::Start(const Options& options)
{
    // A site can be started again with other options. The temporary root is kept, so files written
    // during the earlier run are still there.
    Stop();
    options_ = options;
    // With ftpLoginFolder "web" the web server's root is <root>/web, while StartFtp still hands
    // the FTP server <root> itself.
    docRoot_ = options_.ftpLoginFolder.empty() ? root_->Path() : root_->File(options_.ftpLoginFolder);
    std::error_code made;
    fs::create_directories(docRoot_, made);
    if (made) {
        error_ = "cannot create " + docRoot_;
        return false;
    }
    // The files are in place before a server runs, so the first request already finds them.
    if (options_.deploy && !Deploy()) return false;
    if (options_.server == WebServer::Apache) {
        // The delay and fail rules are PHP code in the router script given to php -S, so they have
        // no effect under Apache.
        if (options_.routed) {
            error_ = "a routed site runs under php -S only";
            return false;
        }
        apache_ = std::make_unique<ApacheServer>(Root());
        apache_->SetScriptExtension(options_.phpExt);
        apache_->SetAllowOverride(options_.allowOverride);
        apache_->SetListenAddress(options_.listen);
        if (!options_.httpUser.empty() && !apache_->RequireLogin(options_.httpUser, options_.httpPassword)) {
            error_ = "htpasswd could not write the password file";
            apache_.reset();
            return false;
        }
        if (!apache_->Start()) {
            // The output is read before the reset, which destroys the server object. HttpPort,
            // PhpPid and HttpLog choose Apache whenever apache_ is set, so a failed start must not
            // leave it set.
            error_ = "apache2 did not start: " + apache_->Output();
            apache_.reset();
            return false;
        }
        return StartFtp();
    }

    if (!options_.httpUser.empty()) {
        error_ = "a site behind a login runs under Apache only";
        return false;
    }
    // Tests rewrite scripts between requests (an earlier build's, a broken
    // one): the opcode cache checks every script's time on every request
    // instead of every 2 seconds, which a busy machine lets pass between a
    // rewrite and the next request.
    const std::vector<std::string> limits = {"-d", "upload_max_filesize=64M", "-d", "post_max_size=80M",
                                             "-d", "opcache.revalidate_freq=0"};
    // The router the local site runs with (scripts/run); a generated one
    // runs it first where requests are delayed or the site's extension is
    // not ".php".
    const std::string siteRouter = SourceDir() + "/files/local-site-router.php";
    std::string router = siteRouter;
    // The generated router lies in private_, outside the document root, so that it can't be
    // requested as a page of the site.
    if (options_.phpExt != "php" || options_.routed) {
        router = private_.File("router.php");
        std::string text = "<?php\nrequire '" + siteRouter + "';\n";
        // The rules start empty at each Start, and the file exists before the router first reads
        // it.
        if (options_.routed) {
            // Lines of the routes file: "delay <ms> <text>" or "fail <text>".
            ClearRoutes();
            // "delay 300 =/a.php" splits into three parts and waits 300000 microseconds when the
            // path is exactly "/a.php"; without the "=" a path that contains the text is enough.
            // The loop goes on after a delay, so several matching delays add up, and one listed
            // before a "fail" holds back the 500.
            text += "$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);\n"
                    "foreach (file('" + RoutesFile() + "', FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $rule) {\n"
                    "  $part = explode(' ', $rule, 3);\n"
                    "  $text = $part[0] === 'delay' ? $part[2] : $part[1];\n"
                    "  $hit = $text[0] === '=' ? $path === substr($text, 1) : strpos($path, $text) !== false;\n"
                    "  if ($hit && $part[0] === 'delay') usleep((int)$part[1] * 1000);\n"
                    "  if ($hit && $part[0] === 'fail') {\n"
                    "    http_response_code(500); echo 'ERROR'; return true;\n"
                    "  }\n"
                    "}\n";
        }
        // For "php5" the last 5 characters must be ".php5"; a missing file or another ending
        // returns false, which leaves the request to php -S itself. The chdir comes before the
        // require because PHP resolves the "../" steps of a stub against the current folder.
        if (options_.phpExt != "php") {
            // The built-in server runs only .php files; the router stands in for
            // a server configured for the site's own extension.
            text += "$file = realpath($_SERVER['DOCUMENT_ROOT'] . parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH));\n"
                    "if ($file === false || !is_file($file) || substr($file, -" +
                    std::to_string(options_.phpExt.size() + 1) + ") !== '." + options_.phpExt +
                    "') return false;\n"
                    "$_SERVER['SCRIPT_FILENAME'] = $file;\n"
                    "chdir(dirname($file));\n"
                    "require $file;\n";
        } else {
            text += "return false;\n";
        }
        WriteBytes(router, text);
    }
    // The port is known only when http_.Start calls this. An IPv6 listen address needs its
    // brackets, as ":" and the port are simply appended.
    const auto phpCommand = [&](int port) {
        std::vector<std::string> argv = {"php"};
        argv.insert(argv.end(), limits.begin(), limits.end());
        argv.insert(argv.end(), {"-S", options_.listen + ":" + std::to_string(port), "-t", Root()});
        argv.push_back(router);
        return argv;
    };
    std::vector<std::string> environment;
    // With one worker the variable stays unset and php -S answers one request at a time, so a
    // delayed request also holds up those queued behind it.
    if (options_.workers > 1) environment.push_back("PHP_CLI_SERVER_WORKERS=" + std::to_string(options_.workers));
    if (!http_.Start(phpCommand, Root(), environment)) {
        error_ = "php -S did not start: " + http_.Output();
        return false;
    }
    return StartFtp();
}

bool TestSite::StartFtp()
{
    // When this fails, the web server started before it keeps running until Stop or the destructor
    // ends it.
    if (options_.ftp) {
        ftp_ = std::make_unique<FtpServer>(root_->Path(), options_.ftpUser, options_.ftpPassword);
        ftp_->SetLoginFolder(options_.ftpLoginFolder);
        ftp_->RefusePassive(options_.ftpRefusesPassive);
        ftp_->LimitDataRate(options_.ftpDataRate);
        if (!ftp_->Start()) {
            error_ = "pyftpdlib did not start: " + ftp_->Output();
            ftp_.reset();
            return false;
        }
    }
    return true;
}

void TestSite::Stop()
{
    // The reset also makes FtpUrl and FtpLog empty and FtpPort 0, so a test must read the FTP log
    // before it stops the site.
    ftp_.reset();
    apache_.reset();
    http_.Stop();
}

bool TestSite::Deploy()
{
    // The version folder gets every file, .php renamed to the site's extension
    // except the shared include, as the program's own deployment does.
    const std::string versionDir = Path(options_.version);
    std::error_code ec;
    fs::create_directories(versionDir, ec);
    if (ec) {
        error_ = "cannot create " + versionDir;
        return false;
    }
    // If the source folder can't be opened, ec is set and the loop has no entries; the check after
    // the loop reports it.
    for (const auto& entry : fs::recursive_directory_iterator(ScriptsSource(), ec)) {
        if (!entry.is_regular_file()) continue;
        // Every file but the notes, as the program's own deployment sends them,
        // so that the stub check finds the program's scripts.
        const std::string leaf = entry.path().filename().string();
        if (leaf.empty() || leaf[0] == '_' || leaf == "README.md") continue;
        std::string name = fs::relative(entry.path(), ScriptsSource()).string();
        // For "php5", "nmhost.php" loses its last 3 characters and becomes "nmhost.php5". Files
        // whose name starts with "ninclude" keep ".php".
        if (options_.phpExt != "php" && entry.path().extension() == ".php" && leaf.rfind("ninclude", 0) != 0)
            name = name.substr(0, name.size() - 3) + options_.phpExt;
        // The walk skips folder entries, so each file makes its own parent folder. A failure here
        // skips the copy, and the one check below covers both steps.
        fs::create_directories(fs::path(versionDir + "/" + name).parent_path(), ec);
        if (!ec) fs::copy_file(entry.path(), versionDir + "/" + name, fs::copy_options::overwrite_existing, ec);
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
    // ec only keeps this from throwing; a folder that can't be made shows when WriteBytes fails.
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    return WriteBytes(Path(folder) + "/" + StubName(), text);
}

bool TestSite::WriteHostFile(const std::string& folder, const std::string& id, const std::string& code) const
{
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    // The host file ends in ".php" even where phpExt is something else.
    return WriteBytes(Path(folder) + "/nh" + id + ".php", "<?php $code='" + code + "'; ?>");
}

bool TestSite::MakeRoomFolder(const std::string& folder, const std::string& id, const std::string& code) const
{
    return WriteHostFile(folder, id, code) && WriteStub(folder);
}

bool TestSite::AddRoute(const std::string& line)
{
    if (!options_.routed) return false;
    // The rule goes after the existing ones, and order matters: the first matching "fail" ends the
    // request. It holds from the next request on.
    std::string text = ReadBytes(RoutesFile());
    return WriteBytes(RoutesFile(), text + line + "\n");
}

bool TestSite::DelayPaths(const std::string& text, int ms)
{
    return AddRoute("delay " + std::to_string(ms) + " " + text);
}

bool TestSite::FailPaths(const std::string& text) { return AddRoute("fail " + text); }

bool TestSite::ClearRoutes() { return options_.routed && WriteBytes(RoutesFile(), ""); }

std::string TestSite::FtpLog() const { return ftp_ ? ftp_->Output() : std::string(); }

bool TestSite::CopyScripts(const std::string& folder) const
{
    std::error_code ec;
    fs::create_directories(Path(folder), ec);
    // Only the top level is copied, without subfolders, and names keep ".php" whatever phpExt
    // says.
    for (const auto& entry : fs::directory_iterator(ScriptsSource(), ec)) {
        // The scripts and the fixed answer of hidden files, which they read.
        if (entry.path().extension() != ".php" && entry.path().filename() != "nnotfound.txt") continue;
        fs::copy_file(entry.path(), Path(folder) + "/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return !ec;
}

}  // namespace testsupport
