// Looking into, clearing and writing into a folder of movie frames.
#include "ui/analysis/frames_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The pattern is made once and reused. It is anchored at both ends, so "frame_7.png" matches,
// while "frame_.png" and "frame_7.png.bak" do not.
const QRegularExpression& FrameName() {
    static const QRegularExpression re(QStringLiteral("^frame_[0-9]+\\.png$"));
    return re;
}

// Hidden and system entries are included so that they count as others, which keeps a folder that
// only looks empty from being treated as empty.
QDir::Filters Everything() { return QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System; }

}  // namespace

FolderContents LookInFolder(const QString& folder) {
    FolderContents c;
    const QDir dir(folder);
    if (!dir.exists()) return c;
    for (const QFileInfo& e : dir.entryInfoList(Everything())) {
        // A directory whose name matches the pattern is not a file, so it counts among the others.
        if (e.isFile() && FrameName().match(e.fileName()).hasMatch()) ++c.frames;
        else ++c.others;
    }
    return c;
}

// Only matching files are removed. It stops at the first one that fails, and the frames removed
// before it stay removed.
bool ClearFrames(const QString& folder, QString* error) {
    const QDir dir(folder);
    for (const QFileInfo& e : dir.entryInfoList(Everything())) {
        if (!e.isFile() || !FrameName().match(e.fileName()).hasMatch()) continue;
        QFile f(e.absoluteFilePath());
        if (!f.remove()) {
            if (error)
                *error = QStringLiteral("The old frame %1 could not be removed: %2.")
                             .arg(QDir::toNativeSeparators(e.absoluteFilePath()), f.errorString());
            return false;
        }
    }
    return true;
}

bool WriteFrame(const QImage& frame, const QString& path, QString* error) {
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        // The frame is encoded in memory first, so an encoding failure (an empty buffer) is found
        // before the file is touched.
        frame.save(&buf, "PNG");
    }
    QSaveFile f(path);
    QString reason;
    if (png.isEmpty()) reason = QStringLiteral("the picture could not be encoded as PNG");
    else if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size() || !f.commit()) reason = f.errorString();
    if (reason.isEmpty()) return true;
    // Discards the temporary file, so a file already at `path` stays as it was.
    f.cancelWriting();
    if (error)
        *error = QStringLiteral("The frame %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason);
    return false;
}
