// Whether this Windows program runs under Wine, for tests that skip where Wine differs from Windows.
// Test support only; not in the installer.
#pragma once

namespace testing_support {

bool UnderWine();

}  // namespace testing_support
