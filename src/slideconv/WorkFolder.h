// A private scratch folder for one conversion (office profile, intermediate
// files), removed with everything in it when the object goes.
#pragma once

#include <string>

namespace slideconv {

class WorkFolder {
public:
    WorkFolder() = default;
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Creates the folder (mode 0700) under $TMPDIR, else /tmp, on the first
    // call and returns its path; empty when it cannot be made.
    const std::string& Path();
    // A new, empty sub-folder with a name starting with stem; empty on failure.
    std::string NewFolder(const std::string& stem);

private:
    std::string path_;
    int folders_ = 0;
};

}  // namespace slideconv
