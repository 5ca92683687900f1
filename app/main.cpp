#include "applicationicon.h"
#include "consolesimulator.h"
#include "demo.h"
#include "extractcommand.h"
#include "options.h"
#include "qttexts.h"
#include "singleinstance.h"
#include "startup.h"
#include "terminationsignals.h"
#include "toolcommands.h"
#include "uialert.h"
#include "uimain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QTextStream>
#include <QTime>

#include <cstdlib>
#include <memory>

namespace {

void nameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Dovrel"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("dovrel.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kivano"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0"));
}

// Reads the command line under a plain application object, so that --help and --version answer
// on a machine without a display too. Returns whether --demo was given.
bool parseCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kivano, le compagnon des abonnés Orvane."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Démarre sur un simulateur intégré, avec un profil "
                                               "jetable (aucun compte Orvane nécessaire)."));
    parser.addOption(demo);
    parser.addOption(extractHelpOption()); // handled before the application starts
    for (const QCommandLineOption& option : toolHelpOptions())
        parser.addOption(option); // the same
    // Options the parser does not know may be Qt's own (-platform, -style...): the widget
    // application takes those, so they are not an error here.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return parser.isSet(demo);
}

} // namespace

int main(int argc, char* argv[]) {
    if (isExtractCommand(argc, argv)) // no window, no settings, no display
        return runExtractCommand(argc, argv);
    if (isToolCommand(argc, argv)) // no display, no window shown
        return runToolCommand(argc, argv);
    const bool demoWanted = parseCommandLine(argc, argv);
    QApplication app(argc, argv);
    std::srand(static_cast<unsigned>(QTime(0, 0, 0, 0).secsTo(QTime::currentTime())));
    nameApplication();
    installFrenchQtTexts(&app);
    // The launcher's name links the windows to it (Wayland's app id), and its icon is theirs.
    QGuiApplication::setDesktopFileName(QStringLiteral("kivano"));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // Every way of leaving ends the event loop; what follows it is the one shutdown.
    platform::quitOnTerminationSignals(&app);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [] { Options::instance()->sync(); }); // the desktop session is ending
    // Settings may be written from any thread; the message is shown on the GUI thread.
    setSettingsFailureReporter([&app](const QString& message) {
        QMetaObject::invokeMethod(
            &app, [message] { UIAlert::alert(nullptr, message); }, Qt::QueuedConnection);
    });

    std::unique_ptr<DemoEnvironment> demo;
    if (demoWanted) {
        demo = std::make_unique<DemoEnvironment>();
        if (!demo->start())
            return 1;
        QTextStream(stdout) << "Kivano : démonstration sur le simulateur intégré ("
                            << demo->simulator()->consoleBase().toString() << "), profil jetable "
                            << demo->profilePath() << ".\n";
    }

    SingleInstance single(userDataPath());
    if (!single.acquire()) {
        QTextStream(stdout) << "Kivano est déjà lancé : sa fenêtre vient d'être affichée.\n";
        return 0;
    }

    const QPointer<UIMain> window = startKivano();
    QObject::connect(&single, &SingleInstance::raiseRequested, window, &UIMain::bringToFront);

    startBackgroundWork(window);

    const int code = app.exec();
    finishKivano(window);
    return code; // then the lock is released and the demo profile removed
}
