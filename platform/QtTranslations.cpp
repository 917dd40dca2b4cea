/*
 * Keeps at most one of Qt's own translators installed, held in a function-local static. Each call
 * first removes and destroys the one installed before, so switching languages never stacks
 * translators. After English or a failed load, none stays installed.
 */
#include "platform/QtTranslations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator>& installedTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool installQtTranslations(UiLanguage language)
{
    std::unique_ptr<QTranslator>& installed = installedTranslator();
    // The old translator is taken out of Qt before it is destroyed, so Qt never holds a deleted
    // one.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    QString code;
    switch (language) {
        case UiLanguage::Korean:
            code = QStringLiteral("ko");
            break;
        case UiLanguage::Japanese:
            code = QStringLiteral("ja");
            break;
        case UiLanguage::English:
            return true;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the widgets' texts, the choosers' included.
    if (!translator->load(QStringLiteral("qtbase_") + code,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The static takes ownership only after installation succeeds. On an earlier return, the
    // unique_ptr deletes the translator.
    installed = std::move(translator);
    return true;
}
