// Elvarin desktop program.
#include <QApplication>
#include <QLabel>

// Shows one label window and returns the event loop's exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("Elvarin");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
