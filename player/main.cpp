#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestrova Carvault PC Player"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
