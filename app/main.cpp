#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvo i Płace"));
    QApplication::setOrganizationName(QStringLiteral("Qir Software"));
    return 0;
}
