// slidovar: turns one presentation into one image and one text file per slide.
// Usage: slidovar <output folder>, <image format>, <width>, <height>, <presentation>
//
// Every failure is told on standard error, one line each. Exit status: 0 when
// every file was made, 1 when something could not be made (the text files are
// still written wherever the presentation could be read), 2 for a command line
// that cannot be read.
#include "slideconv/ConverterArgs.h"
#include "slideconv/OfficeApplication.h"
#include "slideconv/SlideConverter.h"
#include "slideconv/TimedProcess.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char kUsage[] =
    "Usage: slidovar <output folder>, <image format>, <width>, <height>, <presentation>\n"
    "Writes Slide<N>.<format> and slide<N>.xml into the output folder for each slide N.\n"
    "Image formats: JPG, JPEG, PNG, TIF, TIFF.\n";

// A caller that ends us should not leave the office suite running: the
// handler only asks the running office process to be killed, and the program
// then ends through its normal path, removing its scratch folder.
void OnStopSignal(int) { slideconv::RequestStop(); }

void Report(const std::string& line)
{
    std::fprintf(stderr, "slidovar: %s\n", line.c_str());
}

// Makes the output folder when it is missing; false, told, when there is none.
bool EnsureOutputFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (folder.empty()) {
        Report("Couldn't use the output folder: none was given.");
        return false;
    }
    if (fs::is_directory(folder, error))
        return true;
    if (fs::exists(folder, error)) {
        Report("Couldn't use the output folder '" + folder + "': it is not a folder.");
        return false;
    }
    if (!fs::create_directories(folder, error) && !fs::is_directory(folder)) {
        Report("Couldn't create the output folder '" + folder + "': " + error.message() + ".");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);
    std::string text = slideconv::JoinArguments(argc, argv);
    if (text == "-h" || text == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (text == "--version") {
        std::fputs("slidovar " QUORVEX_VERSION "\n", stdout);
        return 0;
    }
    slideconv::ConverterArgs args;
    if (!slideconv::ParseConverterArgs(text, &args)) {
        Report("Couldn't read the command line '" + text + "'.");
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!EnsureOutputFolder(args.folder))
        return 1;
    slideconv::OfficeApplication app;
    return slideconv::ConvertSlides(args, app, Report) ? 0 : 1;
}
