// One undoable command of the document: the state before it is taken when
// the command begins; Done puts it on the Undo list under the command's
// label if anything changed, and so does the end of the scope when the
// command stopped half way (what it changed before a failure stays changed
// and can be undone). For the document's own files only.
#pragma once

#include <string>

#include "app/document.h"

class Document::UndoStep {
public:
    UndoStep(Document& d, std::string label);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    // The label, when the command knows it only at its end.
    void SetLabel(std::string label) { label_ = std::move(label); }
    // True when an entry was made.
    bool Done();

private:
    Document& d_;
    std::string label_;
    DocumentSnapshot before_;
    bool done_ = false;
};
