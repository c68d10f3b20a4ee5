// The office suite run headless as a converter: each run gets a private
// profile, an argument array and a time limit, and leaves no process behind.
#pragma once

#include "slideconv/WorkFolder.h"

#include <chrono>
#include <string>

namespace slideconv {

class LibreOffice {
public:
    // How long one conversion may take before its processes are killed.
    static constexpr std::chrono::minutes kTimeLimit{10};

    // work receives the profile and the converted files; it must outlive this.
    explicit LibreOffice(WorkFolder& work, std::chrono::milliseconds limit = kTimeLimit)
        : work_(work), limit_(limit) {}

    // Converts input with the office's --convert-to target ("pptx",
    // "pdf:impress_pdf_Export:{...}") into a new folder of the work folder and
    // returns the path of the file it wrote, which ends in "." + extension.
    // False when the office is missing, fails, runs out of time or writes nothing.
    bool Convert(const std::string& input, const std::string& target, const std::string& extension,
                 std::string* output);

private:
    WorkFolder& work_;
    std::chrono::milliseconds limit_;
    std::string profileUrl_;
};

}  // namespace slideconv
