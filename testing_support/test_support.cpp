#include "test_support.h"

#include <stdlib.h>

#include <sstream>
#include <stdexcept>

namespace stellpult::testing {

// mkdtemp makes a folder no other test process can have: tests run in
// parallel, and a shared folder lets one test's files spoil another's.
ScratchDirectory::ScratchDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "stellpult-test-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("no scratch folder in " + name);
    path_ = name;
}

std::string ScratchDirectory::Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace stellpult::testing
