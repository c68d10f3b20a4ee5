// The converter's work once its arguments are parsed: open the presentation,
// then for each slide export its image and write its text file.
#pragma once

#include "slideconv/ConverterArgs.h"
#include "slideconv/OfficeApplication.h"

namespace slideconv {

// Converts args.presentation into args.folder: "Slide<N>.<format>" and
// "slide<N>.xml" for each slide N from 1, the image before the text file. A
// failed step is skipped: a slide whose image cannot be made still gets its
// text file. False, with nothing written, when the presentation cannot be
// opened (or a stop was requested before anything was written).
bool ConvertSlides(const ConverterArgs& args, OfficeApplication& app);

}  // namespace slideconv
