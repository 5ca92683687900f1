/*
 * Runs the program under test as a child process inside a temporary root folder holding its home,
 * temporary and runtime folders. It lets the cases write settings, set the environment, signal it,
 * wait for it, read its merged output and ask its in-process probe for its windows. The root is a
 * shared_ptr, so launches made with sameProfile() reuse the folders, which go away with the last
 * owner. With KIVANO_E2E_VALGRIND=1, start() wraps the executable in memcheck and patience()
 * multiplies waits by 20. Output is collected as it arrives, so it can still be read after the
 * process ends.
 */
#include "kivanoprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace e2e {

namespace {

const QString kHome = QStringLiteral("/home");
const QString kTemporary = QStringLiteral("/tmp");
const QString kRuntime = QStringLiteral("/runtime");
// start() fills %1 with valgrind's %p, which valgrind turns into the process id, and report()
// fills it with pid(), so report() opens the log of the started process.
const QString kValgrindLog = QStringLiteral("/valgrind-%1.log"); // per process

} // namespace

bool underValgrind() {
    return qEnvironmentVariableIntValue("KIVANO_E2E_VALGRIND") == 1;
}

int patience(int milliseconds) {
    // Example: patience(5000) gives 100000 under valgrind and 5000 otherwise.
    return underValgrind() ? milliseconds * 20 : milliseconds;
}

KivanoProcess::KivanoProcess()
    : KivanoProcess(std::make_shared<QTemporaryDir>()) {
    for (const QString& folder : {kHome, kTemporary, kRuntime})
        QDir().mkpath(rootPath() + folder);
    // The runtime folder is made owner-only, the mode XDG_RUNTIME_DIR users expect.
    QFile::setPermissions(rootPath() + kRuntime,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

KivanoProcess::KivanoProcess(std::shared_ptr<QTemporaryDir> folders)
    : root(std::move(folders)) {}

std::unique_ptr<KivanoProcess> KivanoProcess::sameProfile() const {
    // The copy shares root but starts with no process, no output and an empty extra environment.
    return std::unique_ptr<KivanoProcess>(new KivanoProcess(root));
}

KivanoProcess::~KivanoProcess() {
    // The program is killed and waited for in the destructor body, which runs before the members,
    // root among them, are destroyed.
    if (isRunning()) {
        process->kill();
        process->waitForFinished(10000);
    }
}

void KivanoProcess::setSetting(const QString& key, const QVariant& value) {
    editSettings([&](QSettings& ini) { ini.setValue(key, value); });
}

void KivanoProcess::editSettings(const std::function<void(QSettings&)>& edit) {
    // QSettings writes the file back when ini goes out of scope, so the edit is on disk when this
    // returns.
    QSettings ini(homePath() + QStringLiteral("/.Kivano/Kivano.ini"), QSettings::IniFormat);
    edit(ini);
}

QString KivanoProcess::homePath() const {
    return rootPath() + kHome;
}

QString KivanoProcess::temporaryPath() const {
    return rootPath() + kTemporary;
}

void KivanoProcess::setEnvironment(const QString& name, const QString& value) {
    extraEnvironment.insert(name, value);
}

bool KivanoProcess::start(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), homePath());
    environment.insert(QStringLiteral("TMPDIR"), temporaryPath());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), rootPath() + kRuntime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The probe that lets the cases read the windows, listening in the launch's own folder.
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KIVANO_PROBE_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kivanoprobe"));
    environment.insert(QStringLiteral("KIVANO_E2E_PROBE"), rootPath());
    // The tray is the XEmbed one of the test desktop, never a session bus of the machine.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "WAYLAND_DISPLAY",
                             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        environment.remove(QLatin1String(name));
    // Inserted last, so variables a case set override any value above, HOME included.
    environment.insert(extraEnvironment);

    QString program = QStringLiteral(KIVANO_EXECUTABLE);
    QStringList programArguments = arguments;
    if (underValgrind()) {
        // Valgrind gets its options, then the executable, then the case's arguments.
        programArguments =
            QStringList{
                QStringLiteral("--tool=memcheck"),
                QStringLiteral("--error-exitcode=%1").arg(memoryErrorStatus),
                QStringLiteral("--leak-check=no"),
                QStringLiteral("--num-callers=40"),
                QStringLiteral("--suppressions=" KIVANO_VALGRIND_SUPPRESSIONS),
                QStringLiteral("--log-file=") + rootPath() + kValgrindLog.arg(QStringLiteral("%p")),
                program,
            } +
            arguments;
        program = QStringLiteral("valgrind");
    }

    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before exec: if the test program dies, the kernel kills the child too.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Draining on each readyRead keeps the output in printed after the process ends; output() adds
    // bytes not yet drained with peek.
    QObject::connect(process.get(), &QProcess::readyRead, process.get(),
                     [this] { printed += process->readAll(); });
    process->start(program, programArguments);
    if (!process->waitForStarted(10000))
        return false;
    // Kept so pid(), signal and report still name the process after it has ended.
    startedPid = process->processId();
    return true;
}

bool KivanoProcess::isRunning() const {
    return process && process->state() != QProcess::NotRunning;
}

qint64 KivanoProcess::pid() const {
    return startedPid;
}

void KivanoProcess::signal(int number) {
    if (isRunning())
        ::kill(pid_t(startedPid), number);
}

bool KivanoProcess::waitForExit(int milliseconds) {
    return QTest::qWaitFor([this] { return !isRunning(); }, patience(milliseconds));
}

bool KivanoProcess::exitedNormally() const {
    return process && !isRunning() && process->exitStatus() == QProcess::NormalExit;
}

int KivanoProcess::exitCode() const {
    // -1 when the program was never started.
    return process ? process->exitCode() : -1;
}

QString KivanoProcess::output() const {
    QByteArray all = printed;
    if (process)
        all += process->peek(process->bytesAvailable());
    return QString::fromUtf8(all);
}

QString KivanoProcess::report() const {
    QString text = QStringLiteral("--- output of kivano\n") + output();
    // Without valgrind no such log opens, and the report holds only the output.
    QFile log(rootPath() + kValgrindLog.arg(pid()));
    if (log.open(QIODevice::ReadOnly))
        text += QStringLiteral("--- valgrind\n") + QString::fromUtf8(log.readAll());
    return text;
}

QString KivanoProcess::probeSocket() const {
    // The probe learns the root through KIVANO_E2E_PROBE; the pid in the name keeps launches
    // sharing one root apart.
    return rootPath() + QStringLiteral("/probe-%1").arg(startedPid);
}

ProgramView KivanoProcess::view() const {
    // A program not running gives an empty view at once instead of waiting on the socket.
    if (!isRunning())
        return ProgramView();
    return ProgramView::read(probeSocket(), patience(5000));
}

QString KivanoProcess::demoProfile() const {
    // Captures the word with no spaces between the announcing text and a dot ending its line;
    // output without such a line gives an empty string.
    static const QRegularExpression announced(QStringLiteral("profil jetable (\\S+)\\.\\n"));
    const QRegularExpressionMatch match = announced.match(output());
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList KivanoProcess::leftovers() const {
    QStringList found;
    // Not recursive: only the folder's own entries, hidden ones included.
    QDirIterator it(temporaryPath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace e2e
