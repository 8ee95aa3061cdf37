#pragma once

#include <QString>

// A station file of the field edition that the program cannot read while this lives: it is
// detached from the local database (every statement on its alias fails at once, as on a
// missing file) and attached again by back() or at the end.
class StationFileAway
{
public:
    // alias: "orxR", "orxG", "orxL" or "orxH".
    explicit StationFileAway(const QString &alias);
    ~StationFileAway();
    StationFileAway(const StationFileAway &) = delete;
    StationFileAway &operator=(const StationFileAway &) = delete;

    bool isAway() const { return !m_path.isEmpty(); }
    // Attaches the file again; true when it is readable again.
    bool back();

private:
    QString m_alias;
    QString m_path;
};
