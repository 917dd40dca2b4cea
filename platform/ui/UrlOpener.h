#pragma once
// Opening an address in the user's web browser. Only http and https addresses are ever opened: an
// address from outside could otherwise start a program or open a local path. Tests set an opener
// so that no browser starts.

#include <QtCore/QUrl>

#include <functional>

using UrlOpener = std::function<bool(const QUrl&)>;

// Replaces the opener (QDesktopServices::openUrl); an empty function restores it.
void setUrlOpener(UrlOpener opener);

// Opens an absolute http or https address with a host; anything else, or an empty text, does
// nothing. TRUE when the opener took it.
bool openWebAddress(const QString& address);
