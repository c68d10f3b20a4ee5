// The converter's work once its arguments are parsed: open the presentation,
// then for each slide export its image and write its text file.
#pragma once

#include "slideconv/ConverterArgs.h"
#include "slideconv/OfficeApplication.h"

#include <functional>
#include <string>

namespace slideconv {

// Receives one line for each failure: what could not be done and why.
using FailureReport = std::function<void(const std::string& line)>;

// Converts args.presentation into args.folder: "Slide<N>.<format>" and
// "slide<N>.xml" for each slide N from 1, the image before the text file. A
// failed step is skipped: a slide whose image cannot be made still gets its
// text file, since the importer reads the texts on their own. Nothing is
// written when the presentation cannot be opened. True when every file was
// made (a stop requested before the end also answers false).
bool ConvertSlides(const ConverterArgs& args, OfficeApplication& app, const FailureReport& report);

}  // namespace slideconv
