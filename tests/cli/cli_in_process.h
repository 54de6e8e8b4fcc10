#pragma once

// morvi-cli run in the test's own process, and configuration files written
// as the window saves them, for the command-line tests.
#include "cli.h"
#include "config_file.h"
#include "line_text.h"
#include "recording_reporter.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <utility>

namespace morvi::test {

// The exit status, and standard output followed by standard error.
inline std::pair<int, QString> runCli(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int status = cli::run(arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {status, out + err};
}

// Saves editor at path as the window's "Speichern" would.
inline QString savedAs(Editor editor, const QString &path)
{
    RecordingReporter reporter;
    QStringList lines;
    files::BuildFile(editor, {}, reporter, {QStringLiteral("COM1"), QStringLiteral("2.20")}, lines);
    if (!files::writeLinesFile(path, lines)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace morvi::test
