// Failed toolkit assertions as test failures; every test program starts with
// them so (ToolkitAssertions.cpp).
#pragma once

namespace testsupport {

// Makes every failed toolkit assertion fail the running test.
void FailOnToolkitAssertions();

}  // namespace testsupport
