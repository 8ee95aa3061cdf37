#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QRegularExpression;
class QSqlDatabase;

// Creates the database files of a fresh station in one folder: the field edition's files under
// "teren/" and the database server's data folder "server/", with their tables and seed rows.
//
//     StationSchema station(folder);
//     station.setDemoPassword(password);                  // optional
//     station.setGlobalAdminPassword(adminPassword);       // optional
//     station.setStationAdminPassword(stationPassword);    // optional
//     if (!station.create())
//         qWarning() << station.errorText();
class StationSchema
{
public:
    explicit StationSchema(const QString &folder);

    // Also adds an active demo inspector to both editions, and makes this password the
    // picture password (VIDPASS), each stored hashed.
    void setDemoPassword(const QString &password);
    // Also adds a second demo inspector (closing needs two), with a password of their own.
    void setSecondDemoPassword(const QString &password);
    // Sets the global administrator password (ADMIN of orxG.config, stored hashed) in both
    // editions. It must have at least 8 characters and differ from the demo inspectors'
    // passwords.
    void setGlobalAdminPassword(const QString &password);
    // Sets the station administrator password (STATPASS of orxL.config, stored hashed) in both
    // editions. It must have at least 8 characters and differ from the demo inspectors' and the
    // global administrator's.
    void setStationAdminPassword(const QString &password);
    // The rounds of the hashes made: for the passwords checked alone (the administrators' and
    // the picture password) and for the inspectors'. By default the program's defaults.
    void setHashRounds(int aloneRounds, int inTurnRounds);

    // Creates every file; refuses when any file of a station is already there. On failure
    // nothing of the new station is left behind.
    bool create();

    // Why the last create() failed.
    QString errorText() const;

    // The station's files, relative to the folder.
    static QStringList fileNames();
    // The demo inspectors' display names, "LNAME FNAME".
    static QString demoInspectorName();
    static QString secondDemoInspectorName();
    // The statements of an SQL script: split at semicolons outside quotes and quoted names,
    // comments dropped.
    static QStringList splitStatements(const QString &script);
    // The statements of a fresh station's schema and seed rows that create and fill one table
    // ("orxG.evaleuro6"), in the order a fresh station runs them; empty when there are none.
    static QStringList tableStatements(const QString &table);
    // The statements of a fresh station's schema that index one table ("orxR.testres"); each
    // makes its index only where it is missing.
    static QStringList indexStatements(const QString &table);

    // A table of a fresh station as its schema makes it: the schema it is in ("main" for the
    // field edition's main file, then orxH, orxL, orxG, orxR), its name and its columns in order.
    struct Table
    {
        QString schema;
        QString name;
        QStringList columns;
    };
    // Every table of the station's databases; empty when the schema could not be read.
    static const QList<Table> &tables();

private:
    struct Attachment
    {
        QString alias;
        QString fileName;
    };
    // One connection's work: a main file (none: in memory) with its script, then the files
    // attached to it, each filled by the script named after its alias.
    struct Database
    {
        QString mainFile;
        QString mainScript;
        QList<Attachment> attachments;
    };

    static QList<Database> databases();
    QString existingFile() const;
    bool checkPasswords();
    bool isDemoInspectorPassword(const QString &password) const;
    bool hashPasswords();
    // The hash of the password in target; false, with the error text, when none could be made.
    bool hash(const QString &password, int rounds, QString &target, const QString &what);
    bool makeFolders();
    bool createDatabase(const Database &database);
    bool fill(QSqlDatabase &db, const Database &database);
    bool attach(QSqlDatabase &db, const Attachment &attachment);
    bool runScript(QSqlDatabase &db, const QString &name);
    // The scripts of one file: its schema, then its seed scripts "seed/<alias>-*.sql" by name.
    static QStringList scriptNames(const QString &alias);
    // None when the script is missing from the program.
    static std::optional<QString> scriptText(const QString &name);
    // The statements of the scripts of one file that match the target, in their order.
    static QStringList scriptStatements(const QString &alias, const QRegularExpression &target);
    static QList<Table> readTables();
    static QList<Table> tablesOf(QSqlDatabase &db, const QString &schema);
    bool addDemoInspector(QSqlDatabase &db);
    // Stores a password hash under key in the config table (orxL.config, orxG.config); what
    // names it in the error text.
    bool addConfigPassword(QSqlDatabase &db, const QString &table, const QString &key,
                           const QString &passwordHash, const QString &what);
    bool addInspector(QSqlDatabase &db, const QString &lastName, const QString &firstName,
                      const QString &passwordHash);
    bool fail(const QString &text);
    void removeFiles() const;
    QString path(const QString &fileName) const;

    QString m_folder;
    bool m_withDemoInspector = false;
    QString m_demoPassword;
    QString m_demoPasswordHash;
    QString m_picturePasswordHash;
    QString m_stationPasswordHash;
    bool m_withSecondDemoInspector = false;
    QString m_secondDemoPassword;
    QString m_secondDemoPasswordHash;
    bool m_withGlobalAdmin = false;
    QString m_globalAdminPassword;
    QString m_globalAdminPasswordHash;
    bool m_withStationAdmin = false;
    QString m_stationAdminPassword;
    int m_aloneRounds;
    int m_inTurnRounds;
    QString m_errorText;
};
