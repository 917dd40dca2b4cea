/*
 * Turns a fault in making the engine into the Debian packages that bring the missing part and into
 * the text the window shows. engineFaultText builds the line naming what is missing from a string
 * loaded by key. It ends with the install line, which names the packages engineFaultPackages
 * gives, joined by spaces.
 */
#include "player/engine/EngineFault.h"

#include "platform/StringTable.h"

#include <QtCore/QDir>

QStringList engineFaultPackages(EngineFaultKind kind)
{
    switch (kind) {
        case ENGINE_FAULT_NONE:
            return {};
        case ENGINE_FAULT_FUNCTIONS:
            return {QStringLiteral("libvlc5")};
        case ENGINE_FAULT_PLUGINS:
            return {QStringLiteral("vlc-plugin-base"), QStringLiteral("vlc-plugin-video-output"),
                    QStringLiteral("libvlc-bin")};
        // A library that will not load, or an engine that refuses to start for another reason, may
        // lack any part, so both fall through to the whole list.
        case ENGINE_FAULT_LIBRARY:
        case ENGINE_FAULT_START:
            break;
    }
    return {QStringLiteral("libvlc5"), QStringLiteral("vlc-plugin-base"),
            QStringLiteral("vlc-plugin-video-output"), QStringLiteral("libvlc-bin")};
}

QString engineFaultText(const EngineFault& fault)
{
    QString what;
    switch (fault.kind) {
        case ENGINE_FAULT_NONE:
            return {};
        case ENGINE_FAULT_LIBRARY:
            what = loadString(QStringLiteral("EngineNoLibrary")).arg(fault.part);
            break;
        case ENGINE_FAULT_FUNCTIONS:
            what = loadString(QStringLiteral("EngineOtherLibrary")).arg(fault.part);
            break;
        case ENGINE_FAULT_PLUGINS:
            what = loadString(QStringLiteral("EngineNoPlugins")).arg(QDir::toNativeSeparators(fault.part));
            break;
        case ENGINE_FAULT_START:
            what = loadString(QStringLiteral("EngineNoStart"));
            break;
    }
    // The box has room for the engine's own words only where they are all there is to say; the loader's
    // words on a named library go to the log (CVlcControl).
    QString text = what;
    if (fault.kind == ENGINE_FAULT_START && !fault.detail.isEmpty())
        text += QStringLiteral("\n(") + fault.detail + QLatin1Char(')');
    // Two line breaks set the cause apart from the install line; CVlcControl turns every break
    // into a space for its log line.
    return text + QStringLiteral("\n\n") +
           loadString(QStringLiteral("EngineInstall"))
               .arg(engineFaultPackages(fault.kind).join(QLatin1Char(' ')));
}
