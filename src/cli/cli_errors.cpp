// Reporting an error of the command-line tool.
#include "cli/cli_errors.h"

#include <iostream>

#include "app/file_errors.h"

void SayError(const std::exception& e, const std::string& lead, const std::string& tail) {
    std::cerr << "morvane1-cli: " << lead << ErrorText(e) << tail << "\n";
}
