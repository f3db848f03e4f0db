// The installer's resources as it ships them (its windows' layouts, the agreement text), for the tests
// of other layers that check them: the framework's tests take them from here instead of reaching up
// into the installer's folder.
#pragma once

#include <string>

namespace testing_support {

// The bytes of the installer's resource `name` ("license.txt", "Unit4.layout"); "" when there is none.
std::string InstallerResource(const std::string& name);

}  // namespace testing_support
