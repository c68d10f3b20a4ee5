#include "ApacheServer.h"

#include <filesystem>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const kModules = "/usr/lib/apache2/modules";

// Debian's mod_php carries the PHP version in its name (libphp8.2.so).
std::string PhpModule()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kModules, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("libphp", 0) == 0 && entry.path().extension() == ".so") return entry.path().string();
    }
    return std::string(kModules) + "/libphp.so";
}

}  // namespace

ApacheServer::ApacheServer(const std::string& docRoot) : root_(docRoot) {}

ApacheServer::~ApacheServer() { Stop(); }

std::string ApacheServer::Configuration(int port) const
{
    std::string text = "ServerRoot " + private_.Path() + "\n"
                       "ServerName 127.0.0.1\n"
                       "Listen 127.0.0.1:" + std::to_string(port) + "\n"
                       "PidFile " + private_.File("httpd.pid") + "\n"
                       "DefaultRuntimeDir " + private_.Path() + "\n"
                       "Mutex file:" + private_.Path() + "\n"
                       "ErrorLog /dev/stderr\n"
                       "LogLevel warn\n"
                       "LogFormat \"%r %>s\" plain\n"
                       "CustomLog /dev/stdout plain\n";
    for (const char* module : {"mpm_prefork", "authz_core", "authz_host", "authn_core", "authn_file", "authz_user",
                               "auth_basic", "mime", "dir"})
        text += std::string("LoadModule ") + module + "_module " + kModules + "/mod_" + module + ".so\n";
    text += "LoadModule php_module " + PhpModule() + "\n";
    // Several workers, so that posts really run side by side.
    text += "StartServers 4\nMinSpareServers 4\nMaxSpareServers 8\nMaxRequestWorkers 16\n"
            "TypesConfig /etc/mime.types\n"
            "DocumentRoot " + root_ + "\n"
            "<Directory />\n  AllowOverride None\n  Require all denied\n</Directory>\n"
            "<Directory " + root_ + ">\n  AllowOverride All\n" +
            (passwordFile_.empty() ? std::string("  Require all granted\n")
                                   : "  AuthType Basic\n  AuthName \"Meeting site\"\n  AuthUserFile " +
                                         passwordFile_ + "\n  Require valid-user\n") +
            "</Directory>\n"
            "DirectoryIndex index.html index.php\n"
            "<FilesMatch \"\\.(php|" + scriptExt_ + ")$\">\n  SetHandler application/x-httpd-php\n</FilesMatch>\n"
            "php_admin_value upload_max_filesize 64M\n"
            "php_admin_value post_max_size 80M\n";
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
