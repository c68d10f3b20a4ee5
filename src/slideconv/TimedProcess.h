// Runs outside programs (the office suite, the PDF rasteriser) from argument
// arrays, each in a process group of its own, within a time limit, and makes
// sure nothing they started outlives them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace slideconv {

// Runs every command at once and waits for all of them. Standard input, output
// and error go to /dev/null. A command that outlives the limit, or any command
// still running when a stop is requested, has its whole process group killed;
// each group is killed in any case once its leader has ended, so helpers it
// left behind go too. True when every command ran and exited with status 0.
bool RunTimed(const std::vector<std::vector<std::string>>& commands, std::chrono::milliseconds limit);

// Asks running and future RunTimed calls to kill their processes and fail.
// Safe to call from a signal handler.
void RequestStop();
bool StopRequested();

}  // namespace slideconv
