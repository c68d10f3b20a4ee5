// Where a test program reads the program's shipped files (res/, img/, files/,
// dravo.swf). Test programs run from <build>/tests, apart from those files:
// every one reads them from the run-time folder, where the build puts them
// beside quorvex (ShippedFiles.cpp).
#pragma once

#include "platform/ProgramLayout.h"

#include <string>

namespace testsupport {

// While it lives, the shipped files are read from folder (a stand-in program
// folder of a test); the folder before comes back when it ends.
class ShippedFolder {
public:
    explicit ShippedFolder(const std::string& folder)
        : old_(ProgramLayout::Own())
    {
        ProgramLayout layout = old_;
        layout.data = folder;
        ProgramLayout::SetOwn(layout);
    }
    ~ShippedFolder() { ProgramLayout::SetOwn(old_); }
    ShippedFolder(const ShippedFolder&) = delete;
    ShippedFolder& operator=(const ShippedFolder&) = delete;

private:
    ProgramLayout old_;
};

}  // namespace testsupport
