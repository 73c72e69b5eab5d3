// The Undo and Redo lists: entries moved between them, the oldest dropped
// beyond the limit, records shared between neighbours.
#include "app/undo_stack.h"

#include <algorithm>

namespace {
const std::string kNone;
}

UndoStack::UndoStack(std::size_t levels) : levels_(std::max<std::size_t>(levels, 1)) {}

UndoStack::Entry UndoStack::Pack(const std::string& label, const DocumentSnapshot& s) const {
    // The record changes only when a file is read or written: the entries
    // next to this one most likely hold the same.
    std::shared_ptr<const TaonFileRecord> share;
    for (const List* l : {&undo_, &redo_})
        if (!share && !l->empty() && l->back().state.record && l->back().state.record->bytes == s.record.bytes)
            share = l->back().state.record;
    return Entry{label, PackSnapshot(s, share)};
}

void UndoStack::Push(const std::string& label, const DocumentSnapshot& before) {
    redo_.clear();
    undo_.push_back(Pack(label, before));
    while (undo_.size() > levels_) undo_.pop_front();
}

const std::string& UndoStack::UndoLabel() const { return undo_.empty() ? kNone : undo_.back().label; }
const std::string& UndoStack::RedoLabel() const { return redo_.empty() ? kNone : redo_.back().label; }

DocumentSnapshot UndoStack::Swap(List& from, List& to, const DocumentSnapshot& now) {
    Entry e = std::move(from.back());
    from.pop_back();
    DocumentSnapshot out = UnpackSnapshot(e.state);
    to.push_back(Pack(e.label, now));
    return out;
}

DocumentSnapshot UndoStack::Undo(const DocumentSnapshot& now) { return Swap(undo_, redo_, now); }
DocumentSnapshot UndoStack::Redo(const DocumentSnapshot& now) { return Swap(redo_, undo_, now); }

std::size_t UndoStack::Bytes() const {
    std::size_t n = 0;
    const TaonFileRecord* last = nullptr;
    for (const List* l : {&undo_, &redo_})
        for (const Entry& e : *l) {
            n += sizeof(Entry) + e.label.size() + e.state.Bytes();
            // A record shared with the entry before is counted once.
            if (e.state.record.get() == last) n -= sizeof(TaonFileRecord);
            last = e.state.record.get();
        }
    return n;
}

void UndoStack::Clear() {
    undo_.clear();
    redo_.clear();
}
