#pragma once

#include <QString>

#include <memory>

class QProcess;

// The on-screen keyboard of touch workstations: a program named by the setting
// KEYBOARD/PROGRAM ("onboard" by default), started when it is installed and closed again by
// the program that started it.
class OnScreenKeyboard
{
public:
    virtual ~OnScreenKeyboard() = default;

    // Whether the keyboard this program started is running.
    virtual bool isUp() const = 0;
    // Starts the keyboard program; false when it is not installed or does not start.
    virtual bool open() = 0;
    // Ends the keyboard program this program started.
    virtual void close() = 0;

    // The layer in use: the real one unless a test installed another.
    static OnScreenKeyboard *instance();
    // Installs a stand-in; null restores the real layer.
    static void setInstance(std::unique_ptr<OnScreenKeyboard> keyboard);
};

// The keyboard as a program of this machine.
class ProcessKeyboard : public OnScreenKeyboard
{
public:
    ProcessKeyboard();
    ~ProcessKeyboard() override;

    bool isUp() const override;
    bool open() override;
    void close() override;

    // The installed keyboard program named by the settings; empty when it is not installed.
    static QString programPath();

private:
    std::unique_ptr<QProcess> m_process;
};

// Opens the keyboard unless it is up.
void showOnScreenKeyboard();
// Closes the keyboard when it is up; otherwise does nothing.
void hideOnScreenKeyboard();
