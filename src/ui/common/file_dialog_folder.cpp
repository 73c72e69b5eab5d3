// The folder a file dialog starts in.
#include "ui/common/file_dialog_folder.h"

#include <QDir>
#include <QFileInfo>

QString FileDialogFolder(const std::string& currentFileName, const std::string& startLine) {
    for (const std::string& name : {currentFileName, startLine}) {
        if (name.empty()) continue;
        const QFileInfo file(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
        // A bare name, such as the spiral's "ZezozeDedezi", names no folder.
        if (file.path() == QStringLiteral(".")) continue;
        if (file.dir().exists()) return file.absolutePath();
    }
    return QString();
}
