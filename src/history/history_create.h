// Making a new history file whole: the tables and meta are written into a
// file under a temporary name in the same folder, which then takes the
// history's name in one step, so no program ever sees a history without its
// tables. A zero-byte file at the name counts as no history and is replaced.
// The temporary files of makers killed at work (".mrvh-new-*", more than 10 s
// old and no longer locked by their maker) are removed by the next maker in
// the folder.
// Also the check that the name leaves room for SQLite's -wal and -shm
// companions, made before anything is created.
#pragma once

#include <string>

// Throws HistoryError when the name with "-wal" does not fit the folder's
// longest name.
void CheckHistoryName(const std::string& path);

// Creates a history of the newest format unless another program made one
// at the name meanwhile (that one is then left as it is). Throws
// HistoryError.
void CreateHistoryFile(const std::string& path);
