/*
 * Runs the program in demo mode only: it parses the command line, starts the DemoEnvironment
 * simulator with its throw-away profile, prints the console address and profile path, then runs
 * the event loop.
 */
#include "demo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTime>

#include <cstdlib>

int main(int argc, char* argv[]) {
    // A QApplication rather than a bare QCoreApplication, since the text-document helpers need a
    // GUI application object.
    QApplication app(argc, argv);
    // rand() is seeded with the seconds since midnight, so runs started within the same second
    // share a sequence.
    std::srand(static_cast<unsigned>(QTime(0, 0, 0, 0).secsTo(QTime::currentTime())));
    QCoreApplication::setOrganizationName(QStringLiteral("Dovrel"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("dovrel.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kivano"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0"));
    // Closing a window must not end the run; the loop goes on until the process is stopped.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kivano, le compagnon des abonnés Orvane."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Démarre sur un simulateur intégré, avec un profil "
                                               "jetable (aucun compte Orvane nécessaire)."));
    parser.addOption(demo);
    parser.process(app);

    QTextStream out(stdout);
    // Without --demo the program only prints a notice and exits with status 0; a failed start
    // exits with 1.
    if (!parser.isSet(demo)) {
        out << "Kivano : seule la démonstration est disponible pour l'instant (kivano --demo).\n";
        return 0;
    }

    DemoEnvironment environment;
    if (!environment.start())
        return 1;
    out << "Kivano : démonstration, simulateur démarré.\n"
        << "  console : " << environment.simulator()->consoleBase().toString() << '\n'
        << "  profil jetable : " << environment.profilePath() << '\n'
        << "La fenêtre principale n'existe pas encore ; le simulateur tourne jusqu'à Ctrl+C.\n";
    out.flush();
    return app.exec();
}
