// slidovar: turns one presentation into one image and one text file per slide.
// Usage: slidovar <output folder>, <image format>, <width>, <height>, <presentation>
#include "slideconv/ConverterArgs.h"
#include "slideconv/OfficeApplication.h"
#include "slideconv/SlideConverter.h"
#include "slideconv/TimedProcess.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// A caller that ends us should not leave the office suite running: the
// handler only asks the running office process to be killed, and the program
// then ends through its normal path, removing its scratch folder.
void OnStopSignal(int) { slideconv::RequestStop(); }

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);
    slideconv::ConverterArgs args;
    std::string text = slideconv::JoinArguments(argc, argv);
    if (!slideconv::ParseConverterArgs(text, &args)) {
        std::fprintf(stderr, "Couldn't read the command line '%s'.\nUsage: slidovar <output folder>, <image format>, "
                             "<width>, <height>, <presentation>\n", text.c_str());
        return 2;
    }
    slideconv::OfficeApplication app;
    return slideconv::ConvertSlides(args, app) ? 0 : 1;
}
