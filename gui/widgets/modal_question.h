#pragma once
// Asking a question in a modal dialog that may outlive its parent: made on
// the heap, so should the parent go away during the wait it takes the dialog
// with it, and the answer is the one given for that case.
#include <QPointer>

namespace elvarin {

template <typename Dialog, typename Answer>
Answer ask_modal(Dialog* dialog, Answer (Dialog::*answer)() const, Answer if_gone) {
    QPointer<Dialog> dlg = dialog;
    dlg->raise();
    dlg->activateWindow();
    dlg->exec();
    if (!dlg) return if_gone;
    const Answer given = (dlg->*answer)();
    delete dlg;
    return given;
}

}  // namespace elvarin
