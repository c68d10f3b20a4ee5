// Where the program's own files lie, found from the running executable
// (/proc/self/exe) and never from the caller's working folder. Two layouts:
// the build folder, with everything beside the binaries, and an installed
// tree, with the programs in bin/, the helper programs in libexec/quorvex/,
// data in share/quorvex/, catalogs in share/locale/ and the manual in
// share/doc/quorvex/.
#pragma once

#include <string>

struct ProgramLayout {
    std::string programs;  // quorvex and slidovar
    std::string helpers;   // Tessrel, trovamel, plandrix, Fennigrab
    std::string data;      // res/, img/, files/, dravo.swf, init.xml
    std::string locale;    // <language>/dravo.mo, or <language>/LC_MESSAGES/dravo.mo installed
    std::string manual;    // the HTML manual
    bool installed = false;

    // The layout around the folder of an executable (no trailing "/"). The
    // installed layout is taken when that folder is the tree's bin/ or
    // libexec/quorvex/ and the tree's data folder holds res/; otherwise
    // everything lies in that folder (the build layout).
    static ProgramLayout Around(const std::string& executableFolder);

    // The layout of the running program, found once. Any thread.
    static const ProgramLayout& Own();

    // Takes layout as the running program's own from now on, for programs
    // that run apart from the files they read (the test programs). Call it
    // before other threads ask Own().
    static void SetOwn(const ProgramLayout& layout);
};

// The path of a helper program (Tessrel, trovamel, plandrix, Fennigrab,
// slidovar) of this program, else the one found along $PATH, else empty.
std::string FindHelperProgram(const std::string& name);
