// The benchmark's yardstick: the smallest Qt Widgets program that opens one window, Qt's own
// first example (one label with a line of text), at the dashboard's size. tarnwell-app-bench
// starts it the same way as the application.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Hello, world"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1120, 870);
    window.show();
    return QApplication::exec();
}
