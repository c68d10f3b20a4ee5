// The toolkit and the transfer layer, started once for the whole site test program.
#include "SiteTestSupport.h"

#include <memory>
#include <wx/init.h>

namespace sitetest {
namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        init_ = std::make_unique<wxInitializer>();
        UrlTransfer::GlobalInit("quorvex-test");
    }
    void TearDown() override
    {
        UrlTransfer::GlobalCleanup();
        init_.reset();
    }

private:
    std::unique_ptr<wxInitializer> init_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace
}  // namespace sitetest
