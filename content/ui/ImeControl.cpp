/*
 * Keeps letter keys arriving as plain key events in a window. It turns composition off and adds
 * Latin-only hints on the window and on every child except text fields. If the focus lies inside
 * the window, the input method is then made to re-read it.
 */
#include "content/ui/ImeControl.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace {

void latinOnly(QWidget* widget)
{
    // The hints are OR'ed into the widget's existing ones, so hints set elsewhere stay.
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    widget->setInputMethodHints(widget->inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhPreferLatin);
}

}  // namespace

void SetImeAlphanumeric(QWidget* window)
{
    if (!window)
        return;
    latinOnly(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(child))
            latinOnly(child);
    }
    // The input method reads the focus widget's state again; a composition in progress is dropped.
    if (QWidget* focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus)) {
        QGuiApplication::inputMethod()->reset();
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
    }
}
