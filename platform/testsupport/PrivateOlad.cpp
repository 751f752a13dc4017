/*
 * Runs one function of a sourced bash script and blocks until it ends; a bash that crashes or
 * cannot start counts as failure.
 */
#include "PrivateOlad.h"

#include <QProcess>
#include <QStringList>

namespace orvane::test {

bool privateOlad(const char* action) {
    return QProcess::execute(
               QStringLiteral("bash"),
               {QStringLiteral("-c"),
                QStringLiteral("source %1 && olad_private_%2 \"$OLAD_TEST_DIR\"")
                    .arg(QStringLiteral(OLAD_PRIVATE_SCRIPT), QString::fromUtf8(action))}) == 0;
}

}  // namespace orvane::test
