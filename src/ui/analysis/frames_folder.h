// The folder a movie's PNG frames go into: what it holds (frames of an
// earlier export, "frame_<digits>.png", and anything else), clearing the
// old frames, and writing one frame with a message that names the file and
// the reason it could not be written.
#pragma once

#include <QImage>
#include <QString>

struct FolderContents {
    int frames = 0;  // frame_<digits>.png files
    int others = 0;  // any other entry, hidden ones and folders included
    int Total() const { return frames + others; }
};

// What the folder holds; nothing for a folder that does not exist.
FolderContents LookInFolder(const QString& folder);

// Removes the frame files of the folder; false with *error (the file and
// the reason) when one could not be removed.
bool ClearFrames(const QString& folder, QString* error);

// Writes a frame as PNG to path (whole or not at all); false with *error:
// "The frame <path> could not be written: <reason>."
bool WriteFrame(const QImage& frame, const QString& path, QString* error);
