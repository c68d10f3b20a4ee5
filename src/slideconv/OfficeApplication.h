// The application object of the presentation model: opens presentation files
// and owns everything their conversion needs (scratch folder, office runs).
#pragma once

#include "slideconv/LibreOffice.h"
#include "slideconv/Presentation.h"
#include "slideconv/WorkFolder.h"

#include <memory>
#include <string>

namespace slideconv {

class OfficeApplication {
public:
    explicit OfficeApplication(std::chrono::milliseconds officeLimit = LibreOffice::kTimeLimit)
        : office_(work_, officeLimit) {}

    // Opens the presentation at path. Presentation packages (.pptx and the
    // like) are read directly; any other format the office suite can read is
    // converted to one first. nullptr when it cannot be opened, with the
    // reason in why when given. The presentation must not outlive the
    // application.
    std::unique_ptr<Presentation> Open(const std::string& path, std::string* why = nullptr);

private:
    WorkFolder work_;  // declared first: removed last, after the office is done with it
    LibreOffice office_;
};

}  // namespace slideconv
