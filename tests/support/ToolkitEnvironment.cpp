// Initialises the toolkit once for a whole test program, as the program's
// start-up does, so settings and files find the application's traits.
#include <gtest/gtest.h>
#include <memory>
#include <wx/init.h>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { init_ = std::make_unique<wxInitializer>(); }
    void TearDown() override { init_.reset(); }

private:
    std::unique_ptr<wxInitializer> init_;
};

const auto* const kToolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
