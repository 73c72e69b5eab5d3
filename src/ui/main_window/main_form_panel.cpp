// The parameter panel: the time step typed into EditDT, with its key filter
// and the conversion when the focus leaves the box. The ten parameter boxes
// are only written (ShowParameters, main_form_create.cpp).
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "core/number_text.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/event_hook.h"
#include "ui/main_window/main_form.h"

namespace {

constexpr char16_t kEscape = 27;

// A typed character, as opposed to an editing or navigation key: a printable
// character or the backspace.
bool IsTypedCharacter(QChar c) { return c.unicode() == 8 || (c.isPrint() && c.unicode() != 127); }

}  // namespace

char16_t TMainForm::EditDTKeyPress(char16_t key) {
    const bool digit = key >= u'0' && key <= u'9';
    const bool allowed = digit || key == 8 || key == u',' || key == u'-' || key == u'.';
    return allowed ? key : kEscape;
}

void TMainForm::ConnectPanelHandlers() {
    new EventHook(EditDT, [this](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl with a letter types a control character (paste, cut,
            // undo ...), which the filter replaces like any other.
            if ((k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z) return true;
            // The box inserts nothing for a character the filter replaces
            // with Escape: the key is swallowed.
            for (const QChar c : k->text())
                if (IsTypedCharacter(c) && EditDTKeyPress(c.unicode()) == kEscape) return true;
        } else if (e->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(e);
            QString kept;
            for (const QChar c : im->commitString())
                if (!IsTypedCharacter(c) || EditDTKeyPress(c.unicode()) != kEscape) kept += c;
            if (kept != im->commitString()) im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        } else if (IsControlExit(e)) {
            TakeTimeStep();  // EditDTExit
        }
        return false;
    });
    connect(Null00, &QToolButton::clicked, this, [this] { Null00Click(); });
}


bool TMainForm::TakeTimeStep() {
    bool taken = false;
    Guard([&] {
        g_.SetDt(TextToFloat(EditDT->text().toLocal8Bit().toStdString(), DecimalSeparator()));
        taken = true;
    });
    return taken;
}
