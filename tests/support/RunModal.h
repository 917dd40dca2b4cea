#pragma once
// Runs a dialog as the program would, with a script that plays the user:
//
//     kcvtest::UiScript ui;
//     ui.answerMessageBox(IDYES);
//     EXPECT_EQ(kcvtest::runModal(dialog, [&] { QTest::mouseClick(okButton, Qt::LeftButton); }), IDOK);
//
// The script is queued on the dialog's event loop, so it runs once the modal loop has started and the
// dialog is shown; what it does not answer (message boxes, choosers) the test's UiScript answers. A
// dialog still open after the time limit fails the test and is ended with kModalTimedOut, so that a
// test never waits for a person.

#include <functional>

class CDialogEx;

namespace kcvtest {

inline constexpr int kModalTimedOut = -100;

// DoModal with script queued; returns the dialog's end code.
int runModal(CDialogEx& dialog, const std::function<void()>& script = {}, int timeLimitMs = 120000);

}  // namespace kcvtest
