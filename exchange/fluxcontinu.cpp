/*
 * Writes rows to a text file as they come, through a descriptor in append mode, so that an
 * interrupted run leaves only whole lines. ouvre resumes the last numbered file after cutting its
 * partial last line. ecritLigne moves to the next free number when the size limit is passed or the
 * day changes. When a write fails, the file is closed and rows wait in memory until entretien
 * opens a new file after delaiReprise and writes them out. Lines starting with '#' are comments
 * and are not counted as rows.
 */
#include "exchange/fluxcontinu.h"

#include "base/cp1252.h"
#include "base/horloge.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
qint64 jourCourant() {
    return qint64(std::floor(horloge().maintenant()));
}

// The program's clock counts days from 1899-12-30.
QString DateHeure() {
    const double jours = horloge().maintenant();
    const double entier = std::floor(jours);
    const QDateTime t(
        QDate(1899, 12, 30).addDays(qint64(entier)),
        QTime(0, 0).addMSecs(int(std::lround((jours - entier) * 86400000.0)) % 86400000));
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool estLigneDonnees(const QByteArray& ligne) {
    return !ligne.startsWith('#');
}
} // namespace

TFluxContinu::TFluxContinu(TReglagesContinu reglages, const QStringList& entete)
    : reglages_(std::move(reglages)), entete_(entete),
      fin_(reglages_.chemin.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? "\n" : "\r\n") {}

TFluxContinu::~TFluxContinu() {
    ferme();
}

QString TFluxContinu::nomNumerote(const QString& chemin, int numero) {
    if (numero == 0) return chemin;
    const QFileInfo info(chemin);
    const QString suffixe = info.suffix();
    // A 3-digit number goes before the suffix: "log/mesures.csv" with 7 gives
    // "log/mesures-007.csv".
    QString nom = info.path() + QLatin1Char('/') + info.completeBaseName() +
                  QStringLiteral("-%1").arg(numero, 3, 10, QLatin1Char('0'));
    if (!suffixe.isEmpty()) nom += QLatin1Char('.') + suffixe;
    return nom;
}

bool TFluxContinu::repare(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadWrite)) return false;
    qint64 fin = f.size();
    // Read backwards by blocks until a line end: the rows before it are whole.
    constexpr qint64 bloc = 4096;
    // Example: a 10000-byte file whose last LF is at offset 9000. The first block, 5904 to 9999,
    // holds it, so the file is cut to 9001 bytes.
    while (fin > 0) {
        const qint64 debut = std::max<qint64>(0, fin - bloc);
        if (!f.seek(debut)) return false;
        const QByteArray octets = f.read(fin - debut);
        if (octets.size() != fin - debut) return false;
        const qsizetype i = octets.lastIndexOf('\n');
        if (i >= 0) {
            const qint64 garde = debut + i + 1;
            return garde == f.size() || f.resize(garde);
        }
        fin = debut;
    }
    // With no line end at all, the file holds no whole line and is emptied.
    return f.size() == 0 || f.resize(0);
}

QByteArray TFluxContinu::enteteOctets() const {
    QByteArray octets;
    for (const QString& l : entete_)
        octets += versCp1252(l) + fin_;
    return octets;
}

bool TFluxContinu::ouvre() {
    // A file grown past the process's size limit must fail its write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    int dernier = 0;
    // Stops at the first gap: with -001 and -002 present and -003 absent, the run resumes in -002;
    // with none present, in the base path.
    while (QFileInfo::exists(nomNumerote(reglages_.chemin, dernier + 1)))
        ++dernier;
    ouvert_ = ouvreNumero(dernier, true);
    return ouvert_;
}

bool TFluxContinu::ouvreNumero(int numero, bool reprise) {
    const QString chemin = nomNumerote(reglages_.chemin, numero);
    const QByteArray entete = enteteOctets();
    const QFileInfo info(chemin);
    // Only a non-empty file that is being resumed is repaired and checked against the header.
    if (reprise && info.exists() && info.size() > 0) {
        if (!repare(chemin)) return false;
        QFile f(chemin);
        // A file of other columns is left alone: the run goes to the next number.
        if (f.open(QIODevice::ReadOnly) && f.size() > 0 &&
            !f.read(entete.size()).startsWith(entete)) {
            int n = numero + 1;
            while (QFileInfo::exists(nomNumerote(reglages_.chemin, n)))
                ++n;
            // The next free file is opened as a new one, so it starts with the header.
            return ouvreNumero(n, false);
        }
    }
    const QByteArray local = QFile::encodeName(chemin);
    // O_APPEND puts each write at the end of the file, whatever its size was when opened.
    const int fd = ::open(local.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    fd_ = fd;
    fichier_ = chemin;
    numero_ = numero;
    taille_ = ::lseek(fd_, 0, SEEK_END);
    if (taille_ < 0) taille_ = 0;
    // A resumed file counts as holding a row, so changeFichier may leave it at once; a new file
    // counts none until its first row.
    lignesFichier_ = taille_ > 0 ? 1 : 0;
    jour_ = jourCourant();
    ++fichiersCommences_;
    // An empty file starts with the header; a resumed one gets a comment marking the interruption.
    const bool ok = taille_ == 0 ? ecrit(entete)
                                 : ecrit(versCp1252(QStringLiteral("# Reprise le ") + DateHeure() +
                                                    QStringLiteral(" après une interruption")) +
                                         fin_);
    if (!ok) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    synchronise();
    return true;
}

bool TFluxContinu::ecrit(const QByteArray& octets) {
    const char* p = octets.constData();
    qsizetype reste = octets.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd_, p, size_t(reste));
        // A write interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A partial row is taken back, so that the file ends on a whole line.
            if (reste != octets.size()) {
                // The file is cut back to taille_, its size before this call. The result is not
                // used, since the call fails anyway.
                [[maybe_unused]] const int r = ::ftruncate(fd_, taille_);
            }
            return false;
        }
        p += n;
        reste -= n;
    }
    taille_ += octets.size();
    nonSynchronise_ = true;
    return true;
}

bool TFluxContinu::changeFichier(qsizetype octets) const {
    // A file with no data row is never left. Without this, a row larger than tailleMax would open
    // a new file for every attempt and never be written.
    if (lignesFichier_ == 0) return false;
    // A tailleMax of 0 or less means no size limit.
    return (reglages_.tailleMax > 0 && taille_ + octets > reglages_.tailleMax) ||
           (reglages_.parJour && jourCourant() != jour_);
}

bool TFluxContinu::ecritLigne(const QByteArray& ligne) {
    if (changeFichier(ligne.size())) {
        synchronise();
        ::close(fd_);
        fd_ = -1;
        int n = numero_ + 1;
        while (QFileInfo::exists(nomNumerote(reglages_.chemin, n)))
            ++n;
        if (!ouvreNumero(n, false)) return false;
    }
    if (!ecrit(ligne)) return false;
    if (estLigneDonnees(ligne)) {
        ++lignesEcrites_;
        ++lignesFichier_;
    }
    // The unsigned difference stays right when the millisecond counter wraps around.
    if (quint32(horloge().millisecondes() - derniereSynchro_) >= delaiSynchro) synchronise();
    return true;
}

bool TFluxContinu::ajoute(const QString& ligne) {
    if (!ouvert_) return false;
    // The row joins the queue first, so it is written after any rows still waiting from an outage.
    attente_.append(versCp1252(ligne) + fin_);
    octetsAttente_ += attente_.constLast().size();
    // A long outage: memory stays bounded, the newest rows are kept.
    while (octetsAttente_ > reglages_.attenteMax && attente_.size() > 1) {
        if (estLigneDonnees(attente_.constFirst())) ++lignesPerdues_;
        octetsAttente_ -= attente_.constFirst().size();
        attente_.removeFirst();
    }
    if (fd_ < 0) {
        entretien();
        // With no file open, success means entretien reopened one and wrote every waiting row.
        return fd_ >= 0 && attente_.isEmpty();
    }
    return videAttente();
}

bool TFluxContinu::commentaire(const QString& texte) {
    return ajoute(QStringLiteral("# ") + texte);
}

bool TFluxContinu::videAttente() {
    // The loss comment goes before the surviving rows, where the gap is.
    if (lignesPerdues_ > 0 && fd_ >= 0) {
        const QByteArray perte =
            versCp1252(QStringLiteral("# %1 lignes perdues : écriture impossible trop longtemps, "
                                      "mémoire d'attente pleine")
                           .arg(lignesPerdues_)) +
            fin_;
        if (!ecritLigne(perte)) {
            panne();
            return false;
        }
        lignesPerdues_ = 0;
    }
    while (!attente_.isEmpty()) {
        // A row leaves the queue only once written, so a failure keeps it for the next attempt.
        if (fd_ < 0 || !ecritLigne(attente_.constFirst())) {
            panne();
            return false;
        }
        octetsAttente_ -= attente_.constFirst().size();
        attente_.removeFirst();
    }
    return true;
}

void TFluxContinu::panne() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // The time of the failure starts the wait before entretien tries a new file.
    dernierEssai_ = horloge().millisecondes();
}

void TFluxContinu::synchronise() {
    derniereSynchro_ = horloge().millisecondes();
    if (fd_ < 0 || !nonSynchronise_) return;
    ::fdatasync(fd_);
    nonSynchronise_ = false;
}

void TFluxContinu::entretien() {
    if (!ouvert_) return;
    if (fd_ >= 0) {
        struct stat etat {};
        // A file removed under the run: the rows go to a new one at once.
        if (::fstat(fd_, &etat) == 0 && etat.st_nlink == 0) {
            panne();
            // Moving the last attempt back by delaiReprise lets the test below reopen at once.
            dernierEssai_ = horloge().millisecondes() - delaiReprise;
        } else {
            synchronise();
        }
    }
    if (fd_ < 0 && quint32(horloge().millisecondes() - dernierEssai_) >= delaiReprise) {
        dernierEssai_ = horloge().millisecondes();
        // Always a new number after the current one, never the file that failed.
        int n = numero_ + 1;
        while (QFileInfo::exists(nomNumerote(reglages_.chemin, n)))
            ++n;
        if (ouvreNumero(n, false)) videAttente();
    }
}

void TFluxContinu::ferme() {
    if (fd_ >= 0) {
        synchronise();
        ::close(fd_);
    }
    fd_ = -1;
    // From now on ajoute returns false and entretien does nothing.
    ouvert_ = false;
}
