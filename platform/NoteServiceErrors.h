#pragma once

#include <exception>
#include <string>

// Name and reason of an exception raised by a note-service call, for log lines. Neither ever
// holds an argument of the call (no password, no token).
std::string noteServiceExceptionName(const std::exception& e);
std::string noteServiceExceptionReason(const std::exception& e);
