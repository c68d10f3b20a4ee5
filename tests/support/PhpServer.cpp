/*
 * Settings gathered in ini_ and router_ take effect only when Start turns them into a php command
 * line, which ServerProcess runs; root_ is fixed at construction, so AddFile works before Start
 * too.
 */
#include "PhpServer.h"

#include <filesystem>

namespace testsupport {

PhpServer::PhpServer(const std::string& docRoot)
{
    if (docRoot.empty()) {
        ownRoot_ = std::make_unique<TempDir>();
        root_ = ownRoot_->Path();
    } else {
        root_ = docRoot;
    }
}

PhpServer::~PhpServer() { Stop(); }

void PhpServer::SetIni(const std::string& name, const std::string& value)
{
    ini_.emplace_back(name, value);
}

bool PhpServer::Start()
{
    // Built anew for each port, as ServerProcess may try up to five; captured members are read
    // during Start only.
    const auto commandLine = [this](int port) {
        std::vector<std::string> argv{"php"};
        for (const auto& [name, value] : ini_) {
            argv.push_back("-d");
            argv.push_back(name + "=" + value);
        }
        argv.insert(argv.end(), {"-S", "127.0.0.1:" + std::to_string(port), "-t", root_});
        if (!router_.empty())
            argv.push_back(root_ + "/" + router_);
        return argv;
    };
    // Several workers, so a slow script does not hold up every other request.
    return server_.Start(commandLine, root_, {"PHP_CLI_SERVER_WORKERS=4"});
}

void PhpServer::Stop() { server_.Stop(); }

std::string PhpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

bool PhpServer::AddFile(const std::string& relativePath, const std::string& content) const
{
    // An absolute relativePath would replace root_ here, not extend it.
    const std::filesystem::path path = std::filesystem::path(root_) / relativePath;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return WriteBytes(path.string(), content);
}

}  // namespace testsupport
