// The Undo and Redo lists of the document: each entry is the label of a
// command and the whole state it replaced, stored compactly (undo_snapshot.h).
// Undo hands back the state before the newest command and keeps the state
// it replaces for Redo; a new command clears the Redo list. The lists hold
// at most `levels` entries together; beyond that the oldest goes.
//
// Memory: an entry takes about 4.0 kB when the per-step copies equal the
// positions (after a step, a load or an edit) and its record is shared
// with its neighbour's, and at most about 13.3 kB when every copy differs
// and it has a 3,784-byte record of its own: 1,000 levels take 4 to 13 MB
// (a state as it lies in memory would take 18.8 kB). Bytes() gives the
// total.
//
// Limits: no Qt, no threads; knows nothing of the document, which takes
// the snapshots and puts them back.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "app/undo_snapshot.h"

inline constexpr std::size_t kUndoLevels = 1000;

class UndoStack {
public:
    explicit UndoStack(std::size_t levels = kUndoLevels);

    // A command is done: `before` is the state it replaced, `label` what
    // the menu calls it ("Open 'cube.mrv1'"). Clears the Redo list.
    void Push(const std::string& label, const DocumentSnapshot& before);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The command Undo takes back and the one Redo does again; empty when
    // there is none.
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    // `now` is the state in place, which the opposite list keeps; the
    // result is the state to put in place. Only when CanUndo / CanRedo.
    DocumentSnapshot Undo(const DocumentSnapshot& now);
    DocumentSnapshot Redo(const DocumentSnapshot& now);

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    std::size_t Levels() const { return levels_; }
    // The memory the stored entries take.
    std::size_t Bytes() const;
    void Clear();

private:
    struct Entry {
        std::string label;
        PackedSnapshot state;
    };
    using List = std::deque<Entry>;
    // Moves the newest entry of `from` onto `to`, with `now` in its place.
    DocumentSnapshot Swap(List& from, List& to, const DocumentSnapshot& now);
    Entry Pack(const std::string& label, const DocumentSnapshot& s) const;

    std::size_t levels_;
    List undo_, redo_;  // newest at the back
};
