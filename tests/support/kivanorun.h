#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of the kivano program, as a user would start it.
struct KivanoRun {
    int exitCode = -1; // -1 when it crashed or did not end within a minute
    QByteArray out;
    QByteArray err;
};

// Runs `executable` with no display of any kind and HOME at `home`: commands that need
// neither must work so.
KivanoRun runKivano(const QString& executable, const QStringList& arguments, const QString& home);
