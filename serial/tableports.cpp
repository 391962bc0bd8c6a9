/*
 * Maps port numbers COM1..COM50 to device paths and probes those devices. cheminPort puts an
 * environment override and a stored setting ahead of cheminParDefaut's table. PortExiste and
 * raisonEchecOuverture both go through that path, so all three agree on which device a number
 * names. PortExiste gives a yes or no before a port object opens, and raisonEchecOuverture repeats
 * the same stat-then-open probe after a failure to turn the error into a French message with a
 * remedy.
 */
#include "serial/tableports.h"

#include "base/reglages.h"

#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString cheminParDefaut(int n) {
    // Outside 1..50 the empty path makes every caller report no device.
    if (n < 1 || n > 50) return {};
#ifdef Q_OS_UNIX
    // Worked numbers: COM3 gives ttyUSB2, COM6 gives ttyACM1 and COM10 gives ttyS1. COM13 resumes
    // the USB range at ttyUSB4, because n - 9 skips the four numbers COM9..COM12 already use.
    if (n <= 4) return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (n <= 8) return QStringLiteral("/dev/ttyACM%1").arg(n - 5);
    if (n <= 12) return QStringLiteral("/dev/ttyS%1").arg(n - 9);
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 9);
#else
    return QStringLiteral("COM%1").arg(n);
#endif
}

QString cheminPort(int n) {
    if (n < 1 || n > 50) return {};
    const QString cle = QStringLiteral("COM%1").arg(n);
    // The environment is read and the settings opened on every call, with no caching; an empty
    // variable or setting falls through to the next source.
    const QString environnement = qEnvironmentVariable(("TELMIRA_" + cle).toLatin1().constData());
    if (!environnement.isEmpty()) return environnement;
    const auto reglages = ouvreReglages();
    const QString choisi = reglages->value(QStringLiteral("Ports/") + cle).toString();
    return choisi.isEmpty() ? cheminParDefaut(n) : choisi;
}

bool PortExiste(int n) {
    const QString chemin = cheminPort(n);
    if (chemin.isEmpty()) return false;
#ifdef Q_OS_UNIX
    // A raw open, without the exclusive lock and line settings of a serial port object, so that
    // a port the program already holds is neither refused nor changed.
    const QByteArray nom = chemin.toLocal8Bit();
    struct stat etat {};
    // Only character devices qualify: a missing path, a regular file or a folder gives false
    // before any open is tried.
    if (::stat(nom.constData(), &etat) != 0 || !S_ISCHR(etat.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting on modem lines, and O_NOCTTY stops the tty from
    // becoming the process's controlling terminal.
    const int fd = ::open(nom.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // "Access denied" is what QSerialPort reports as PermissionError: no right on the device
    // (EACCES, EPERM) or a device another program opened exclusively (EBUSY). A device held
    // only through a lock file opens here, so it counts as existing too; the port object's own
    // open then meets the lock and is refused.
    if (fd < 0) return errno == EACCES || errno == EPERM || errno == EBUSY;
    // A character device that opens but is not a terminal does not count as a port.
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal;
#else
    QSerialPort essai;
    essai.setPortName(chemin);
    essai.setReadBufferSize(16);
    // On success the trial object is closed at once; any failure other than a permission refusal,
    // such as a missing port, counts as absent.
    if (essai.open(QIODevice::ReadWrite)) {
        essai.close();
        return true;
    }
    return essai.error() == QSerialPort::PermissionError;
#endif
}

namespace {
QString groupeDroits(const QByteArray& nom) {
#ifdef Q_OS_UNIX
    struct stat etat {};
    // A root-owned device (gid 0), an unknown group or a failed stat falls back to the usual
    // serial group name.
    if (::stat(nom.constData(), &etat) == 0 && etat.st_gid != 0)
        if (const group* g = ::getgrgid(etat.st_gid)) return QString::fromLocal8Bit(g->gr_name);
#else
    Q_UNUSED(nom);
#endif
    return QStringLiteral("dialout");
}
} // namespace

QString raisonEchecOuverture(int n, const QString& chemin) {
    const QString debut = QStringLiteral("COM%1 (%2) : ").arg(n).arg(chemin);
    const QString occupe = QStringLiteral(
        "port déjà ouvert par un autre programme ou pour un autre appareil ; fermez-le "
        "(moniteur série, minicom, autre copie de Telmira) ou choisissez un autre port");
    if (chemin.isEmpty()) return debut + QStringLiteral("aucun périphérique pour ce port");
#ifdef Q_OS_UNIX
    const QByteArray nom = chemin.toLocal8Bit();
    struct stat etat {};
    // stat failing with EACCES means a folder on the path cannot be searched, which no group
    // change on the device itself would cure.
    if (::stat(nom.constData(), &etat) != 0)
        return debut + (errno == EACCES ? QStringLiteral("accès refusé au dossier du périphérique")
                                        : QStringLiteral("le périphérique n'existe pas ; branchez "
                                                         "l'appareil ou son adaptateur USB, ou "
                                                         "choisissez un autre port"));
    if (!S_ISCHR(etat.st_mode)) return debut + QStringLiteral("ce n'est pas un port série");
    const int fd = ::open(nom.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied first because groupeDroits calls stat and getgrgid, which may overwrite
        // it.
        const int e = errno;
        if (e == EACCES || e == EPERM) {
            const QString groupe = groupeDroits(nom);
            return debut + QStringLiteral("accès refusé ; ajoutez l'utilisateur au groupe %1 "
                                          "(sudo adduser $USER %1), puis reconnectez-vous")
                               .arg(groupe);
        }
        if (e == EBUSY) return debut + occupe;
        if (e == ENOENT || e == ENODEV || e == ENXIO)
            return debut + QStringLiteral("le périphérique ne répond pas (appareil débranché ?)");
        // Any other errno is shown in the system's own wording, converted from the local encoding.
        return debut + QString::fromLocal8Bit(::strerror(e));
    }
    const bool terminal = ::isatty(fd);
    ::close(fd);
    if (!terminal) return debut + QStringLiteral("ce n'est pas un port série");
    return debut + occupe;
#else
    // Off Unix no errno probe is made, so only a generic reason follows the prefix.
    return debut + QStringLiteral("ouverture impossible");
#endif
}
