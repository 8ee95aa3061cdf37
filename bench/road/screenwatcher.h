#pragma once

#include <QRect>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Watches an Xvfb screen through the frame buffer file Xvfb keeps with -fbdir: every 10 ms it
// sums each 32 x 32 tile of the picture and notes when any tile changed. A change that fits in
// one tile's width and two tiles' height is a text cursor's blink, and one within an ignored
// area (a clock) is no answer to a press either.
//
//     ScreenWatcher watcher(fbdir + "/Xvfb_screen0");
//     watcher.start();
//     const auto pressed = ScreenWatcher::Clock::now();
//     ... send the key ...
//     const auto last = watcher.lastChangeBeforeQuiet(pressed, std::chrono::milliseconds(1000));
class ScreenWatcher
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ScreenWatcher(const QString &frameBufferFile);
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher &) = delete;
    ScreenWatcher &operator=(const ScreenWatcher &) = delete;

    // Before start: changes of the tiles the area touches are left out.
    void ignore(const QRect &area);
    bool start();
    // Waits until the screen has not changed for quiet since `since` and returns the time of
    // the last change after since (since itself when nothing changed); waits at most limit.
    Clock::time_point lastChangeBeforeQuiet(Clock::time_point since, Clock::duration quiet,
                                            Clock::duration limit = std::chrono::seconds(60));
    // The times of the changes after since, in milliseconds after it.
    std::vector<int> changesAfter(Clock::time_point since);
    // The screen as it is now, as a PNG file.
    bool savePicture(const QString &fileName) const;

private:
    void watch();
    std::vector<quint64> tileSums() const;
    int columns() const;
    bool isCursorBlink(const std::vector<quint64> &before, const std::vector<quint64> &after) const;

    QString m_fileName;
    const uchar *m_pixels = nullptr;
    size_t m_mappedSize = 0;
    const void *m_mapped = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerLine = 0;
    std::vector<QRect> m_ignored;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_changes;
};
