// The hold every command of the document takes during a run: the worker
// stops between two steps and the document catches up with it; at the end
// the state, record, switches and recorder go back and the worker goes on.
// Nothing happens without a worker. For the document's own files only.
#pragma once

#include "app/document.h"

class Document::Between {
public:
    explicit Between(Document& d) : d_(d) { d_.HoldRun(); }
    ~Between() { d_.ReleaseRun(); }
    Between(const Between&) = delete;
    Between& operator=(const Between&) = delete;

private:
    Document& d_;
};

