#include "common/CountryStartup.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include <clocale>

namespace {

// The text after the program's name: the five fields joined by '/'.
QString fieldText(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    return parts.join(' ');
}

}  // namespace

int main(int argc, char** argv)
{
    applySystemCountry(QLocale::system());
    // Started without fields there is nothing to do; checked before any window system is needed.
    if (fieldText(argc, argv).isEmpty())
        return 0;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}
