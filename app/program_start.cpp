#include "program_start.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "delay_unit_setting.h"

namespace stellpult {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

RunLineSettings LineSettingsForThisRun() {
    RunLineSettings run;
    run.delayVariable = Variable(kDelayVariable);
    run.environment = {Variable(kPortVariables[0]), Variable(kPortVariables[1])};
    const PortDevices devices = EffectivePortDevices(run.environment, ReadStoredPortDevices());
    run.settings = {devices[0], devices[1], EffectiveDelayUnit(run.delayVariable, ReadStoredDelayUnit())};
    if (const std::string refusal = DelayVariableRefusal(run.delayVariable); !refusal.empty()) {
        SayLine(QStringLiteral("stellpult: %1 Es gilt der Takt %2 \u00B5s.")
                    .arg(QString::fromStdString(refusal))
                    .arg(run.settings.delayUnitMicroseconds));
    }
    return run;
}

QString SecondCopyText(const SingleInstance& instance) {
    QString text = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                   QStringLiteral(" wurde bereits gestartet ");
    if (instance.holder() > 0) text += QStringLiteral("(Prozess %1)").arg(instance.holder());
    return text;
}

void SayUnprotected(const SingleInstance& instance) {
    if (instance.unprotectedReason().empty()) return;
    SayLine(QStringLiteral("stellpult: keine Sperre gegen eine zweite Kopie m\u00F6glich (") +
            QString::fromStdString(instance.unprotectedReason()) +
            QStringLiteral("); das Stellpult startet trotzdem"));
}

void SayLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace stellpult
