/*
 * Runs the scripted messenger client as a child process and reads back its record. Start writes
 * the script to dir_ and waits for the socket to appear; Texts and Connections read the record
 * file afresh at each call, so they can be polled while the client runs.
 */
#include "FakeMessenger.h"

#include <chrono>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Turns digit pairs into bytes, so "4f4b" becomes "OK". A single digit left at the end is dropped;
// std::stoi throws on a pair that is no number.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

bool FakeMessenger::Start(const std::string& socketPath, const std::string& script)
{
    socketPath_ = socketPath;
    // A socket file left from an earlier run would end the wait below before the new process
    // listens.
    unlink(socketPath.c_str());
    WriteBytes(dir_.File("script.json"), script);
    const std::string program = SourceDir() + "/tests/features/fake_messenger.py";
    if (!process_.Start({"python3", program, socketPath, dir_.File("script.json"), dir_.File("record")}))
        return false;
    // The bound only ends a wait for a client that will never listen; a busy
    // machine may take long to start python.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (process_.Running() && std::chrono::steady_clock::now() < giveUp) {
        if (FileExists(socketPath))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void FakeMessenger::Stop()
{
    if (process_.Running())
        process_.Stop();
    // The path is empty if Start was not called. Calling Stop twice does no harm, as the
    // destructor does after an explicit Stop.
    if (!socketPath_.empty())
        unlink(socketPath_.c_str());
}

std::vector<std::string> FakeMessenger::Texts() const
{
    std::vector<std::string> texts;
    std::istringstream lines(ReadBytes(dir_.File("record")));
    std::string kind, session, hex;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        // Reading past the end of a line leaves the string as it was, so a text with no hex digits
        // would otherwise repeat the previous one.
        hex.clear();
        words >> kind >> session >> hex;
        if (kind == "T")
            texts.push_back(FromHex(hex));
    }
    return texts;
}

int FakeMessenger::Connections() const
{
    int count = 0;
    std::istringstream lines(ReadBytes(dir_.File("record")));
    for (std::string line; std::getline(lines, line);)
        count += line.rfind("C ", 0) == 0;
    return count;
}

}  // namespace testsupport
