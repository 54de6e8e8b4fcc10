#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Only the sheet draws: it needs fonts, but no window system, so it runs on
// the offscreen platform unless told otherwise.
std::unique_ptr<QCoreApplication> application(int &argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "sheet") != 0) continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const auto app = application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    int status = morvi::cli::run(arguments, out, err);
    out.flush();
    // Output that did not arrive (a full disk, a closed pipe) must not pass for success.
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        err << "Standardausgabe kann nicht geschrieben werden.\n";
        status = morvi::cli::fileError;
    }
    err.flush();
    return status;
}
