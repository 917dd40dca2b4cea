// The floor of the start row: a Qt widget window of the player's size, shown, and ended as soon as its
// first picture is painted, as the player's test driver ends it.
// Usage: bench_empty_window [WIDTH HEIGHT]   (the player's window size; 1062 x 700 when not given)

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace {

class FirstPaintWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintWindow window;
    const int width = argc > 2 ? std::atoi(argv[1]) : 0;
    const int height = argc > 2 ? std::atoi(argv[2]) : 0;
    window.resize(width > 0 ? width : 1062, height > 0 ? height : 700);
    window.show();
    return app.exec();
}
