#include "system_reason.h"

#include <cerrno>
#include <cstring>

namespace stellpult {

std::string SystemReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "keine Berechtigung";
        case ENOENT:
            return "nicht vorhanden";
        case ENODEV:
        case ENXIO:
            return "Ger\u00E4t nicht vorhanden oder abgezogen";
        case EBUSY:
            return "belegt (ein anderes Programm benutzt es)";
        case EIO:
            return "Ein-/Ausgabefehler (Ger\u00E4t abgezogen?)";
        case ENOSPC:
            return "kein Platz mehr auf dem Datentr\u00E4ger";
        case EROFS:
            return "Dateisystem ist schreibgesch\u00FCtzt";
        case EISDIR:
            return "ist ein Ordner";
        case ENOTDIR:
            return "ein Teil des Pfades ist kein Ordner";
        case ENOTTY:
            return "keine serielle Schnittstelle";
        case EMFILE:
        case ENFILE:
            return "zu viele offene Dateien";
        default:
            return std::string("Systemfehler ") + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

}  // namespace stellpult
