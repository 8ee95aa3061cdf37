#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QProgressDialog;
class QTimer;

// The register operations through the national register's library "MrvlIntDll", loaded at run
// time: one blocking call per operation behind a wait dialog. Texts travel in the station's
// code page Windows-1250; answers are {"XML": text} or {"error": text}.
class MrvlDllInt : public QWidget
{
    Q_OBJECT

public:
    static constexpr int OutputSize = 200000;

    // libraryName: the library as the platform's search finds it.
    explicit MrvlDllInt(QWidget *parent = nullptr,
                        const QString &libraryName = QStringLiteral("MrvlIntDll"));
    ~MrvlDllInt() override;

    QAny getLoginInfo();
    QAny getSifrant(QAny params);
    QAny getPodatki(QAny params);
    QAny getDodatno(QAny params);
    QAny getZapisnik(QAny params);
    QAny setZapisnik(QAny params);

    void showWait();
    void hideWait();

private slots:
    void onTimer();

private:
    struct Argument
    {
        const char *key;
        int limit; // bytes in the station's code page
    };
    using LibraryCall = std::function<int(const QByteArrayList &, char *)>;

    bool initFunc(const QString &libraryName);
    QAny callLibrary(const char *exportName, bool resolved, const QAny &params,
                     std::initializer_list<Argument> arguments, const LibraryCall &call);

    char output[OutputSize] = {};
    QTimer *repaintTimer;
    int (*loginInfoFn)(char *) = nullptr;
    int (*dodatnoFn)(const char *, char *) = nullptr;
    int (*podatkiFn)(const char *, const char *, const char *, const char *, const char *,
                     const char *, const char *, const char *, char *)
        = nullptr;
    int (*zapisnikFn)(const char *, const char *, char *) = nullptr;
    int (*setZapisnikFn)(const char *, const char *, char *) = nullptr;
    int (*sifrantFn)(const char *, char *) = nullptr;
    QProgressDialog *waitDialog = nullptr;
};
