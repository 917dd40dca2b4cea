// The floor of the start row: a Qt widget window of the player's size, shown, and ended as soon as its
// first picture is painted, as the player's test driver ends it.
// Usage: bench_empty_window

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
    window.resize(1062, 700);
    window.show();
    return app.exec();
}
