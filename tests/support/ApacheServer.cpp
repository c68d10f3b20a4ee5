#include "ApacheServer.h"

#include <filesystem>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const kModulesAvailable = "/etc/apache2/mods-available";

// Debian's PHP module configuration carries the PHP version in its name
// (php8.2.load, php8.2.conf).
std::string PhpModuleName()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kModulesAvailable, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("php", 0) == 0 && entry.path().extension() == ".load") return entry.path().stem().string();
    }
    return "php";
}

// A module as Debian enables it: its ".load" and, when there is one, its ".conf".
std::string EnableModule(const std::string& module)
{
    const std::string base = std::string(kModulesAvailable) + "/" + module;
    std::string text = "Include " + base + ".load\n";
    if (std::filesystem::exists(base + ".conf")) text += "Include " + base + ".conf\n";
    return text;
}

}  // namespace

ApacheServer::ApacheServer(const std::string& docRoot) : root_(docRoot) {}

ApacheServer::~ApacheServer() { Stop(); }

std::string ApacheServer::Configuration(int port) const
{
    std::string text = "ServerRoot " + private_.Path() + "\n"
                       "ServerName 127.0.0.1\n"
                       "Listen " + listen_ + ":" + std::to_string(port) + "\n"
                       "PidFile " + private_.File("httpd.pid") + "\n"
                       "DefaultRuntimeDir " + private_.Path() + "\n"
                       "Mutex file:" + private_.Path() + "\n"
                       "ErrorLog /dev/stderr\n"
                       "LogLevel warn\n"
                       "LogFormat \"%r %>s\" plain\n"
                       "CustomLog /dev/stdout plain\n";
    // The modules a Debian host has after installing apache2 and
    // libapache2-mod-php, with Debian's own configuration of each: PHP runs
    // ".php", ".phtml" and ".phar" through php8.2.conf, and folders without a
    // default page are listed by mod_autoindex.
    // Debian's own worker counts with it: spare workers, so that posts really
    // run side by side, and up to 150. A client that keeps its connection
    // open holds a worker between its requests; with few workers, a new
    // connection beyond them would wait until one of those ends (its idle
    // time out, or its hundredth request), which no Debian host shows.
    text += EnableModule("mpm_prefork");
    for (const char* module : {"access_compat", "alias", "auth_basic", "authn_core", "authn_file", "authz_core",
                               "authz_host", "authz_user", "autoindex", "deflate", "dir", "env", "filter", "mime",
                               "negotiation", "reqtimeout", "setenvif"})
        text += EnableModule(module);
    text += EnableModule(PhpModuleName());
    text += "DocumentRoot " + root_ + "\n"
            "<Directory />\n  Options FollowSymLinks\n  AllowOverride None\n  Require all denied\n</Directory>\n"
            "<Directory " + root_ + ">\n  Options Indexes FollowSymLinks\n  AllowOverride " + allowOverride_ + "\n" +
            (passwordFile_.empty() ? std::string("  Require all granted\n")
                                   : "  AuthType Basic\n  AuthName \"Meeting site\"\n  AuthUserFile " +
                                         passwordFile_ + "\n  Require valid-user\n") +
            "</Directory>\n"
            "AccessFileName .htaccess\n"
            "<FilesMatch \"^\\.ht\">\n  Require all denied\n</FilesMatch>\n";
    // A site whose scripts have an extension of their own: the host told the
    // server to run it as PHP, as Debian's configuration does for its three.
    if (scriptExt_ != "php" && scriptExt_ != "phtml" && scriptExt_ != "phar")
        text += "<FilesMatch \"\\." + scriptExt_ + "$\">\n  SetHandler application/x-httpd-php\n</FilesMatch>\n";
    // Scripts that a test rewrites are seen at the next request (see TestSite).
    text += "php_admin_value upload_max_filesize 64M\n"
            "php_admin_value post_max_size 80M\n"
            "php_admin_value opcache.revalidate_freq 0\n";
    return text;
}

bool ApacheServer::RequireLogin(const std::string& user, const std::string& password)
{
    passwordFile_ = private_.File("passwords");
    // bcrypt, as hosts' control panels write it.
    return RunCommand({"htpasswd", "-cbB", passwordFile_, user, password}) == 0;
}

bool ApacheServer::Start()
{
    const std::string config = private_.File("httpd.conf");
    const auto commandLine = [this, config](int port) {
        WriteBytes(config, Configuration(port));
        std::vector<std::string> argv;
        if (geteuid() == 0) {
            // Apache will not serve as root: it runs as "nobody", allowed to
            // read and write the files the test (root) made. The securebit
            // keeps that right for access(2) too (PHP's file_exists, is_writable).
            argv = {"setpriv", "--securebits=+no_setuid_fixup", "--reuid=65534", "--regid=65534", "--clear-groups",
                    "--inh-caps=+dac_override", "--ambient-caps=+dac_override"};
        }
        argv.insert(argv.end(), {"/usr/sbin/apache2", "-f", config, "-DFOREGROUND"});
        return argv;
    };
    return server_.Start(commandLine, private_.Path());
}

void ApacheServer::Stop() { server_.Stop(); }

std::string ApacheServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

}  // namespace testsupport
