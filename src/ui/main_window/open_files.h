// Files handed to the program from outside its File menu: named on the
// command line or dropped on the main window. A state file (*.mrv1) is
// opened as File > Open opens it; a run history (*.mrvh) opens its state
// file, when there is one beside it, and the History window over it.
// Other files are refused with a message (command line) or not taken
// (drop). The extensions are compared without regard to case.
#pragma once

#include <QString>

class QMimeData;
class TMainForm;

enum class GivenFileKind { State, History, Other };

GivenFileKind KindOfFile(const QString& path);

// The state file a history goes with: run.mrvh -> run.mrv1.
QString StateFileOfHistory(const QString& historyPath);

// Opens a file given on the command line or dropped; errors go to the
// window's error box, and the window goes on as before.
void OpenGivenFile(TMainForm& form, const QString& path);

// The one state or history file a drag carries, or an empty text when it
// carries anything else (several files, a folder's URL, text).
QString DroppableFile(const QMimeData* mime);

// Lets the main window take a state or history file dropped anywhere on it,
// the edit boxes and the memo included; it is opened once the drop is over.
void AcceptFileDrops(TMainForm& form);
