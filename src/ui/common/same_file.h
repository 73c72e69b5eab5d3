// Whether two paths name one file: the same file after links are followed,
// or, for files that do not exist, the same absolute path. Two empty paths
// name no file.
#pragma once

#include <QFileInfo>
#include <QString>

inline bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : fa.absoluteFilePath() == fb.absoluteFilePath();
}
