// The settings file beside the StartFile: recent files and the window's place.
#include "ui/main_window/program_settings.h"

#include <QFileInfo>
#include <QSettings>

#include "persist/start_file.h"

namespace {

// Recent files are kept as one string list under this key, newest first.
const QString kRecentKey = QStringLiteral("RecentFiles");
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");

// The settings file, written back when it goes out of scope.
struct Settings : QSettings {
    // Each use builds a fresh QSettings on the file, so every call rereads it; a temporary one
    // writes its change back when the statement ends.
    Settings() : QSettings(SettingsFilePath(), QSettings::IniFormat) {}
};

}  // namespace

QString SettingsFilePath() {
    // The StartFile path is converted from local 8-bit text, and the settings file goes in the
    // same folder.
    const QFileInfo start(QString::fromLocal8Bit(StartFilePath().c_str()));
    return start.absolutePath() + QStringLiteral("/Morvane1.conf");
}

QStringList RecentFiles() {
    QStringList list = Settings().value(kRecentKey).toStringList();
    // Empty entries are dropped and the list is cut to kMaxRecentFiles, whatever the file holds.
    list.removeAll(QString());
    if (list.size() > kMaxRecentFiles) list = list.mid(0, kMaxRecentFiles);
    return list;
}

void AddRecentFile(const QString& path) {
    if (path.isEmpty()) return;
    // With [a, b, c] and b added, the result is [b, a, c]; with eight entries and a new path, the
    // eighth is dropped.
    QStringList list = RecentFiles();
    list.removeAll(path);
    list.prepend(path);
    Settings().setValue(kRecentKey, list.mid(0, kMaxRecentFiles));
}

void ClearRecentFiles() { Settings().remove(kRecentKey); }

QByteArray SavedWindowGeometry() { return Settings().value(kGeometryKey).toByteArray(); }

void SaveWindowGeometry(const QByteArray& geometry) { Settings().setValue(kGeometryKey, geometry); }
