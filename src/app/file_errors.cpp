// Showing an error about a file.
#include "app/file_errors.h"

std::string ErrorText(const std::exception& e) {
    if (const auto* io = dynamic_cast<const PathError*>(&e)) return PathMessage(*io);
    return e.what();
}
