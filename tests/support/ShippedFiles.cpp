// Linked into every test program and every benchmark on the test helpers: the
// program's shipped files are read from the run-time folder, whatever the
// working folder. Helper programs are still looked for beside the test
// program and along the path, as the tests arrange them.
#include "support/ShippedFiles.h"
#include "support/TestSupport.h"

namespace {

const bool kShipped = [] {
    ProgramLayout layout = ProgramLayout::Own();
    layout.data = testsupport::RuntimeDir();
    ProgramLayout::SetOwn(layout);
    return true;
}();

}  // namespace
