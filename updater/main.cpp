#include <QtWidgets/QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    // Started without the five fields, the update program has nothing to do.
    if (argc < 2)
        return 0;
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}
