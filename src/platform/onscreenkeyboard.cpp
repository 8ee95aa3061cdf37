/*
 * Keeps one keyboard object for the whole program and runs an external keyboard program through
 * it. The show and hide functions fetch that object, made on first use, and ask isUp before they
 * act, so repeated calls start no second process. The running state lives in the QProcess that
 * open creates and close gives away.
 */
#include "onscreenkeyboard.h"

#include "util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

const int KeyboardStopWaitMs = 2000;

std::unique_ptr<OnScreenKeyboard> &installedKeyboard()
{
    static std::unique_ptr<OnScreenKeyboard> keyboard;
    return keyboard;
}

} // namespace

OnScreenKeyboard *OnScreenKeyboard::instance()
{
    std::unique_ptr<OnScreenKeyboard> &keyboard = installedKeyboard();
    if (!keyboard)
        keyboard = std::make_unique<ProcessKeyboard>();
    return keyboard.get();
}

void OnScreenKeyboard::setInstance(std::unique_ptr<OnScreenKeyboard> keyboard)
{
    installedKeyboard() = std::move(keyboard);
}

ProcessKeyboard::ProcessKeyboard() = default;

ProcessKeyboard::~ProcessKeyboard()
{
    close();
}

QString ProcessKeyboard::programPath()
{
    // An empty setting gives an empty path, and open() then returns false without trying a start.
    const QString program
        = programSetting(QStringLiteral("KEYBOARD/PROGRAM"), QStringLiteral("onboard")).toString();
    return program.isEmpty() ? QString() : QStandardPaths::findExecutable(program);
}

bool ProcessKeyboard::isUp() const
{
    // A program the user closed leaves m_process set but not running, so the state is asked too;
    // one still starting counts as up.
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool ProcessKeyboard::open()
{
    const QString program = programPath();
    if (program.isEmpty())
        return false;
    // Replaces the QProcess of an earlier run. Destroying one that still runs would kill its
    // program, so callers check isUp() first.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->start();
    if (m_process->waitForStarted())
        return true;
    qWarning() << "ProcessKeyboard::open()" << program << m_process->errorString();
    m_process.reset();
    return false;
}

// The window never waits for the program: one that ignores SIGTERM is killed a little later.
// Owned by the application meanwhile, whose end kills it too.
void ProcessKeyboard::close()
{
    if (!isUp())
        return;
    // Given up at once: isUp() is false from here on, and open() may start a new program while the
    // old one is ending.
    QProcess *process = m_process.release();
    // The keyboard object is a static and may outlive the application object. Without an event
    // loop neither the timer nor deleteLater would work, so the program is killed here and waited
    // for.
    if (!QCoreApplication::instance()) {
        process->kill();
        process->waitForFinished(KeyboardStopWaitMs);
        delete process;
        return;
    }
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     &QObject::deleteLater);
    // With the process as context, the timer is dropped when the program ends in time and the
    // object is deleted.
    QTimer::singleShot(KeyboardStopWaitMs, process, &QProcess::kill);
    process->terminate();
}

void showOnScreenKeyboard()
{
    OnScreenKeyboard *keyboard = OnScreenKeyboard::instance();
    if (!keyboard->isUp())
        keyboard->open();
}

void hideOnScreenKeyboard()
{
    OnScreenKeyboard *keyboard = OnScreenKeyboard::instance();
    if (keyboard->isUp())
        keyboard->close();
}
