// The scripted messenger client (fake_messenger.py) for the tests: started on
// the socket the link looks for, stopped on destruction, its record read back.
#pragma once

#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeMessenger {
public:
    FakeMessenger() = default;
    ~FakeMessenger() { Stop(); }
    FakeMessenger(const FakeMessenger&) = delete;
    FakeMessenger& operator=(const FakeMessenger&) = delete;

    // Serves socketPath following script (the JSON the script's header
    // describes); false when the socket does not appear.
    bool Start(const std::string& socketPath, const std::string& script);
    void Stop();

    // Every text received so far, in order, over all connections.
    std::vector<std::string> Texts() const;
    // The number of connections accepted so far.
    int Connections() const;

private:
    TempDir dir_;
    ChildProcess process_;
    std::string socketPath_;
};

}  // namespace testsupport
