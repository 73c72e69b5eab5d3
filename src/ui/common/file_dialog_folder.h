// The folder a file dialog starts in: that of the current state file, else
// that of the path kept for the StartFile; none (the dialog's own choice)
// when neither names an existing folder.
#pragma once

#include <QString>
#include <string>

QString FileDialogFolder(const std::string& currentFileName, const std::string& startLine);
