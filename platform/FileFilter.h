#pragma once
// File-chooser filters are kept in the "description|patterns|description|patterns|" form of the
// program's texts; the chooser takes Qt name filters.

#include <QtCore/QString>

// "Bitmap (*.bmp)|*.bmp;*.dib|PNG|*.png|" -> "Bitmap (*.bmp) (*.bmp *.dib);;PNG (*.png)". Patterns
// are passed on as written; a description without patterns is dropped.
QString QtNameFilters(const QString& filter);
