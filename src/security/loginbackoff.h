#pragma once

#include <QString>
#include <QStringList>

// Wrong password tries, counted per account in the station's database (orxL.LOGINFAIL), so that
// every workstation, every peer of the tablet service and every restart see the same count:
// after each wrong try the next try of that account waits longer (the setting LOGIN/RETRYWAITMS,
// default 250 ms, doubling, up to 32 times that). The waits run on the database's clock. A good
// login clears the count of its own account only. The tablet port's tries and the inspectors
// editor's checks are counted under accounts of their own, so that they never delay a login at
// the station's window.
class LoginBackoff
{
public:
    // The accounts: all inspectors alike (a typed password may be anyone's), the station
    // administrator and the global administrator.
    static constexpr const char *inspectorsAccount = "inspectors";
    static constexpr const char *stationAdminAccount = "STATPASS";
    static constexpr const char *globalAdminAccount = "ADMIN";

    // The account of the tablet port's tries of an account of the window.
    static QString tabletAccount(const QString &account);
    // The account of the inspectors editor's checks of new passwords against an account.
    static QString editorAccount(const QString &account);

    enum class Start { Begun, Waiting, Unread };
    struct Try
    {
        Start start;
        int waitMs; // while Waiting
    };

    // Begins a try of all these accounts. Waiting, with the wait left, while one of them must
    // still wait; Unread when the counts could not be read or written. Begun holds the accounts
    // for the wait that a wrong try would start, so that no other try of them is checked
    // meanwhile, on any workstation; noteFailure or noteSuccess follows.
    Try begin(const QStringList &accounts) const;
    // How long a try of any of these accounts must still wait, in milliseconds; the longest
    // wait when the counts cannot be read.
    int remainingMs(const QStringList &accounts) const;
    // Counts a wrong try against each account and starts its wait; the most wrong tries in a
    // row among them, 0 when the count could not be read back.
    int noteFailure(const QStringList &accounts) const;
    void noteSuccess(const QString &account) const;
};
