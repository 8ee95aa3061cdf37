/*
 * Turns the frame buffer file of a running X server into a list of the times at which its picture
 * changed. Starting the watcher maps the file and launches a thread that sums the picture tile by
 * tile and compares each sample with the one before. The times it notes are the only data both
 * threads write or read under the mutex; callers poll them until the screen has been quiet long
 * enough. The picture's sizes, its pixels' address and the ignored areas are read without a lock,
 * so they must stay unchanged once the thread runs.
 */
#include "screenwatcher.h"

#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const int Tile = 32;
const auto SamplePeriod = std::chrono::milliseconds(10);

// A field of the XWD header, big-endian 32-bit words.
quint32 headerWord(const uchar *file, int index)
{
    const uchar *p = file + 4 * index;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

ScreenWatcher::ScreenWatcher(const QString &frameBufferFile) : m_fileName(frameBufferFile) { }

ScreenWatcher::~ScreenWatcher()
{
    // The thread reads the mapped pixels, so it has to end before they are unmapped.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_mapped)
        munmap(const_cast<void *>(m_mapped), m_mappedSize);
}

void ScreenWatcher::ignore(const QRect &area)
{
    m_ignored.push_back(area);
}

int ScreenWatcher::columns() const
{
    return (m_width + Tile - 1) / Tile;
}

bool ScreenWatcher::start()
{
    const int fd = open(QFile::encodeName(m_fileName).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    m_mappedSize = size_t(lseek(fd, 0, SEEK_END));
    void *mapped = mmap(nullptr, m_mappedSize, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives the descriptor.
    close(fd);
    if (mapped == MAP_FAILED)
        return false;
    m_mapped = mapped;
    const auto *file = static_cast<const uchar *>(mapped);
    // XWD: header_size, ..., pixmap_width (4), pixmap_height (5), bytes_per_line (12),
    // ncolors (19); the colours (12 bytes each) follow the header, then the pixels.
    m_width = int(headerWord(file, 4));
    m_height = int(headerWord(file, 5));
    m_bytesPerLine = int(headerWord(file, 12));
    m_pixels = file + headerWord(file, 0) + 12 * headerWord(file, 19);
    // A file too short for the picture its header describes is refused before the thread starts;
    // the destructor still unmaps it.
    if (m_pixels + size_t(m_bytesPerLine) * size_t(m_height) > file + m_mappedSize)
        return false;
    m_thread = std::thread(&ScreenWatcher::watch, this);
    return true;
}

std::vector<quint64> ScreenWatcher::tileSums() const
{
    const int rows = (m_height + Tile - 1) / Tile;
    std::vector<quint64> sums(size_t(columns() * rows), 0);
    const int pixelBytes = m_bytesPerLine / m_width;
    for (int y = 0; y < m_height; ++y) {
        const uchar *line = m_pixels + size_t(y) * size_t(m_bytesPerLine);
        quint64 *row = sums.data() + size_t((y / Tile) * columns());
        for (int x = 0; x < m_width; x += Tile) {
            const int bytes = std::min(Tile, m_width - x) * pixelBytes;
            quint64 sum = row[x / Tile];
            const uchar *p = line + x * pixelBytes;
            for (int i = 0; i + 8 <= bytes; i += 8) {
                quint64 word;
                std::memcpy(&word, p + i, sizeof word);
                // Each sum carries on from the tile's previous line, and the multiplication makes
                // it depend on the order of the words as well as their values.
                sum = (sum ^ word) * 1099511628211ULL;
            }
            row[x / Tile] = sum;
        }
    }
    // Whole tiles are zeroed in every sample, so they always compare equal: a 128 x 64 area at the
    // corner drops columns 0 to 3 of rows 0 and 1.
    for (const QRect &area : m_ignored) {
        for (int y = area.top() / Tile; y <= area.bottom() / Tile && y < rows; ++y) {
            for (int x = area.left() / Tile; x <= area.right() / Tile && x < columns(); ++x)
                sums[size_t(y * columns() + x)] = 0;
        }
    }
    return sums;
}

bool ScreenWatcher::isCursorBlink(const std::vector<quint64> &before,
                                  const std::vector<quint64> &after) const
{
    int left = columns(), right = -1, top = INT_MAX, bottom = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const int column = int(i) % columns();
        const int row = int(i) / columns();
        left = std::min(left, column);
        right = std::max(right, column);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    // Changes in column 5, rows 3 and 4, count as a blink; columns 5 and 6 of one row do not.
    return right - left < 1 && bottom - top < 2;
}

void ScreenWatcher::watch()
{
    std::vector<quint64> last = tileSums();
    auto next = Clock::now();
    while (!m_stop) {
        next += SamplePeriod;
        std::this_thread::sleep_until(next);
        // Taken before the summing, whose duration would otherwise be added to the change's time.
        const auto at = Clock::now();
        std::vector<quint64> sums = tileSums();
        if (sums == last)
            continue;
        if (!isCursorBlink(last, sums)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_changes.push_back(at);
        }
        // A blink is not noted but still becomes the picture to compare with.
        last.swap(sums);
    }
}

ScreenWatcher::Clock::time_point ScreenWatcher::lastChangeBeforeQuiet(Clock::time_point since,
                                                                      Clock::duration quiet,
                                                                      Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        Clock::time_point last = since;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_changes.rbegin(); it != m_changes.rend() && *it > since; ++it)
                last = std::max(last, *it);
        }
        // With changes 40 and 300 ms after since and a quiet of 1000 ms, this returns the second
        // at about 1300 ms.
        if (Clock::now() - std::max(last, since) >= quiet)
            return last;
        std::this_thread::sleep_for(SamplePeriod);
    }
    // Reached when limit runs out, even if changes were noted.
    return since;
}

std::vector<int> ScreenWatcher::changesAfter(Clock::time_point since)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> after;
    for (const Clock::time_point &change : m_changes) {
        if (change > since)
            after.push_back(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(change - since).count()));
    }
    return after;
}

bool ScreenWatcher::savePicture(const QString &fileName) const
{
    const QImage screen(m_pixels, m_width, m_height, m_bytesPerLine, QImage::Format_RGB32);
    // The image only wraps the live frame buffer; the copy keeps later drawing out of the picture
    // while it is encoded.
    return screen.copy().save(fileName);
}
