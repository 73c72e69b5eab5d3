// Making a new history file whole: the tables and meta are written into a
// file under a temporary name in the same folder, which then takes the
// history's name in one step, so no program ever sees a history without its
// tables. A zero-byte file at the name counts as no history and is replaced.
// The temporary files of makers killed at work (".mrvh-new-*" no longer
// locked by their maker, and their companions) are removed whenever a
// history in that folder is next opened or made.
// Also the checks, made before anything is created, that the name leaves
// room for SQLite's -wal and -shm companions and that the full path fits
// SQLite's limit.
//
// `path` is the history's own file (symbolic links followed); errors name
// `shown`, the path as the user gave it.
#pragma once

#include <string>

// Throws HistoryError when the name with "-wal" does not fit the folder's
// longest name.
void CheckHistoryName(const std::string& path, const std::string& shown);

// Throws HistoryError when the full path of the file (its folder's links
// followed), or of the temporary file a new history is made under when
// `creating`, is longer than SQLite opens ("path too long for the history
// database, N bytes; limit M"). A folder that is not there passes (the open
// says so).
void CheckHistoryPathLength(const std::string& path, const std::string& shown, bool creating);

// Creates a history of the newest format unless another program made one
// at the name meanwhile (that one is then left as it is, and false is
// returned). Throws HistoryError.
bool CreateHistoryFile(const std::string& path, const std::string& shown);

// Removes from `folder` the temporary files (and their -journal, -wal and
// -shm) of history makers that were killed; files this process may not
// write or remove are left. Never throws.
void SweepDeadHistoryTemporaries(const std::string& folder);
