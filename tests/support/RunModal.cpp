/*
 * Queues the script and arms a single-shot limit timer before DoModal, so both fire inside the
 * modal loop; on timeout the test is marked failed and the dialog is ended with kModalTimedOut.
 */
#include "support/RunModal.h"

#include "platform/ui/DialogEx.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

namespace kcvtest {

int runModal(CDialogEx& dialog, const std::function<void()>& script, int timeLimitMs)
{
    if (script)
        QTimer::singleShot(0, &dialog, script);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog, timeLimitMs] {
        ADD_FAILURE() << "the dialog was still open after " << timeLimitMs << " ms";
        dialog.EndDialog(kModalTimedOut);
    });
    limit.start(timeLimitMs);
    return dialog.DoModal();
}

}  // namespace kcvtest
