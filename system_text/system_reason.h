// The system's reason for a failed call, said in German for the user.
#pragma once

#include <string>

namespace stellpult {

std::string SystemReason(int error);

}  // namespace stellpult
