// The program's settings besides the StartFile, which keeps its role: the
// files used lately (File > Open Recent) and the main window's size and
// place. They live in Morvane1.conf beside the StartFile
// ($XDG_CONFIG_HOME/Morvane1/Morvane1.conf), so that a configuration
// folder of its own (each test has one) holds them too.
//
// Limits: the list keeps whole paths, newest first, each once, at most
// kMaxRecentFiles; a settings file that cannot be written loses the change
// without a message (nothing the user did depends on it).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int kMaxRecentFiles = 8;

QString SettingsFilePath();

QStringList RecentFiles();
// `path` first; an older entry of the same path goes, and so does the
// oldest beyond the limit.
void AddRecentFile(const QString& path);
void ClearRecentFiles();

// As QWidget::saveGeometry gives it; empty when none was saved.
QByteArray SavedWindowGeometry();
void SaveWindowGeometry(const QByteArray& geometry);
