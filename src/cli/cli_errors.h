// The command-line tool's one way to report an error on standard error:
// "morvane1-cli: " and the error's text, "path: message" for an error
// about a file (ErrorText), with a lead and a tail the caller adds.
#pragma once

#include <exception>
#include <string>

void SayError(const std::exception& e, const std::string& lead = {}, const std::string& tail = {});
