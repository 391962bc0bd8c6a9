/*
 * Implements a Unix stream socket for local channels on top of the Qt event loop, with a client
 * end that mimics the toolkit's local socket and a listening end. TServeurLocal::listen binds the
 * socket under a temporary name in a private folder and renames it into place. Its read notifier
 * drives accepte, which drops peers of another user and wraps each remaining descriptor in a
 * TSocketLocal through adopte. Each TSocketLocal keeps its own input buffer recus_, filled by
 * lisSysteme, and output buffer aEnvoyer_, drained by envoie. ferme closes the descriptor and
 * emits disconnected, and the wait calls block in poll against a deadline.
 */
#include "base/canallocal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Backlog given to listen(): how many callers the system queues before accepte takes them.
constexpr int FileAttenteServeur = 50;
// Delay before the listening notifier is woken again after accept fails for a reason other than
// "nothing waiting".
constexpr int RepriseAcceptationMs = 100;

// The address of a socket file named in the system's encoding; false when the name cannot be
// one (empty or too long).
bool adresse(const QByteArray& nom, sockaddr_un& a) {
    a = {};
    a.sun_family = AF_UNIX;
    // sun_path must keep the terminating zero left by the zeroing above; e.g. with a 108-byte
    // field, names of 107 bytes at most are taken.
    if (nom.isEmpty() || nom.size() >= qsizetype(sizeof a.sun_path)) return false;
    std::memcpy(a.sun_path, nom.constData(), std::size_t(nom.size()));
    return true;
}

// A negative delay waits without end, as with the toolkit's sockets.
QDeadlineTimer echeance(int ms) {
    return ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
}

int restant(const QDeadlineTimer& fin) {
    // Turns the deadline into a poll() timeout: -1 waits without end, and an expired deadline
    // gives 0 rather than a negative value, which poll would take as endless.
    return fin.isForever() ? -1 : int(std::max<qint64>(0, fin.remainingTime()));
}
// The peer of a connected socket is a process of this user.
bool memeUtilisateur(int fd) {
    // SO_PEERCRED gives the credentials the kernel recorded for the other end; a failing call
    // counts as a foreign peer.
    ucred pair{};
    socklen_t taille = sizeof pair;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) == 0 &&
           pair.uid == ::geteuid();
}

// Without a fit runtime folder: "telmira-<uid>" in the temporary folder, made for this user.
QString dossierTemporaireUtilisateur() {
    // mkdir fails quietly when the folder exists; dossierCanauxPrive checks owner and rights
    // afterwards, so a folder made beforehand by someone else is refused there.
    const QString d =
        QDir(QDir::tempPath()).filePath(QStringLiteral("telmira-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(d).constData(), 0700);
    return d;
}
} // namespace

bool dossierPrive(const QString& dossier) {
    if (dossier.isEmpty()) return false;
    struct stat etat {};
    // lstat rather than stat: a symbolic link to a folder is not itself a folder, so it is
    // refused.
    if (::lstat(QFile::encodeName(dossier).constData(), &etat) != 0) return false;
    // 022 masks the group and other write bits; e.g. 0700 or 0755 pass, 0775 or 1777 fail.
    return S_ISDIR(etat.st_mode) && etat.st_uid == ::geteuid() && (etat.st_mode & 022) == 0;
}

QString dossierCanauxPrive(const QString& dossier) {
    QString d = dossier.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                    : dossier;
    if (!d.isEmpty()) QDir().mkpath(d);
    // Fallback when the folder is empty, could not be made, or is not private.
    if (!dossierPrive(d)) d = dossierTemporaireUtilisateur();
    // The fallback is checked too; an empty result means no channel is opened.
    return dossierPrive(d) ? d : QString();
}

TSocketLocal::TSocketLocal(QObject* parent) : QIODevice(parent) {}

TSocketLocal::~TSocketLocal() {
    // Nobody is told: the receivers would reach a half-destroyed object.
    ferme(false);
}

void TSocketLocal::connectToServer(const QString& chemin) {
    // A previous connection is closed first (emitting disconnected) and its unread bytes dropped,
    // so one object can be reconnected.
    ferme();
    recus_.clear();
    sockaddr_un a{};
    if (!adresse(QFile::encodeName(chemin), a)) {
        setErrorString(QStringLiteral("Nom de canal impossible : ") + chemin);
        return;
    }
    // Blocking for now: a local connect completes or fails at once; adopte makes the descriptor
    // non-blocking afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int r = 0;
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return;
    }
    // Checked before adopting, so nothing is ever read from or written to a channel of another
    // user.
    if (!memeUtilisateur(fd)) {
        setErrorString(QStringLiteral("Canal tenu par un autre utilisateur : ") + chemin);
        ::close(fd);
        return;
    }
    adopte(fd);
}

bool TSocketLocal::waitForConnected(int) const {
    // The delay is unused: connectToServer has already succeeded or failed by the time it returns.
    return etat_ == ConnectedState;
}

void TSocketLocal::adopte(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    fd_ = fd;
    etat_ = ConnectedState;
    lecture_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(lecture_.get(), &QSocketNotifier::activated, this, &TSocketLocal::lisSysteme);
    ecriture_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // Off until envoie leaves bytes the system would not take; a socket is nearly always writable,
    // so leaving it on would wake the loop without end.
    ecriture_->setEnabled(false);
    connect(ecriture_.get(), &QSocketNotifier::activated, this, [this] { envoie(); });
    // Unbuffered: recus_ and aEnvoyer_ are the buffers, and QIODevice keeps none of its own for
    // this data.
    setOpenMode(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// Closes the descriptor. The notifiers are only put to sleep: this may run inside their own
// signal, where they must not be deleted.
void TSocketLocal::ferme(bool signale) {
    // Only a real close emits disconnected, so a second ferme stays silent.
    const bool etaitOuvert = fd_ >= 0;
    if (lecture_) lecture_->setEnabled(false);
    if (ecriture_) ecriture_->setEnabled(false);
    if (etaitOuvert) ::close(fd_);
    fd_ = -1;
    // Unsent bytes are dropped; received ones stay in recus_ to be read after disconnected.
    aEnvoyer_.clear();
    etat_ = UnconnectedState;
    if (etaitOuvert && signale) Q_EMIT disconnected();
}

void TSocketLocal::disconnectFromServer() {
    if (fd_ < 0) return;
    // ClosingState makes writeData refuse new bytes and has envoie call ferme once aEnvoyer_ is
    // empty; with nothing pending, the call below closes at once.
    etat_ = ClosingState;
    envoie();
}

bool TSocketLocal::waitForDisconnected(int ms) {
    const QDeadlineTimer fin = echeance(ms);
    // The end of the channel is seen only by a recv returning 0, so the loop keeps sending what is
    // left and reading until then or the deadline.
    while (fd_ >= 0) {
        // With its read buffer full, the end of the channel cannot be seen.
        if (plein() && aEnvoyer_.isEmpty()) return false;
        // POLLOUT only while bytes wait, or poll would return at once on a writable socket.
        const short evenements = short(POLLIN | (aEnvoyer_.isEmpty() ? 0 : POLLOUT));
        if (!attend(evenements, restant(fin))) return false;
        if (!aEnvoyer_.isEmpty()) envoie();
        // envoie may have closed the socket on a send error.
        if (fd_ >= 0) lisSysteme();
    }
    return true;
}

void TSocketLocal::abort() {
    // Unread bytes are dropped, unlike after a close by the peer, and the QIODevice side is closed
    // too.
    recus_.clear();
    ferme();
    QIODevice::close();
}

void TSocketLocal::close() {
    abort();
}

void TSocketLocal::setReadBufferSize(qint64 taille) {
    // A negative size counts as 0, no bound; a larger bound re-enables the read notifier if the
    // buffer is no longer full.
    tailleMaxLecture_ = std::max<qint64>(0, taille);
    suitLecture();
}

bool TSocketLocal::plein() const {
    return tailleMaxLecture_ > 0 && recus_.size() >= tailleMaxLecture_;
}

void TSocketLocal::suitLecture() {
    if (lecture_) lecture_->setEnabled(fd_ >= 0 && !plein());
}

void TSocketLocal::lisSysteme() {
    bool recu = false;
    bool fin = false;
    while (fd_ >= 0 && !plein()) {
        char tampon[16384];
        qint64 place = qint64(sizeof tampon);
        // Never reads past the bound; e.g. bound 20000 with 15000 held leaves room for 5000 in
        // this pass.
        if (tailleMaxLecture_ > 0) place = std::min(place, tailleMaxLecture_ - recus_.size());
        const ssize_t n = ::recv(fd_, tampon, std::size_t(place), 0);
        if (n > 0) {
            recus_.append(tampon, n);
            recu = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more for now, or the other end has gone (end of file, or reset).
        fin = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // Turns the read notifier off once the buffer is full, so the loop does not wake for bytes
    // that cannot be taken.
    suitLecture();
    if (recu) {
        // A receiver may delete this socket (in a box's event loop, say).
        const QPointer<TSocketLocal> garde(this);
        Q_EMIT readyRead();
        if (!garde) return;
    }
    // Closing after readyRead lets receivers take the last bytes before disconnected; fd_ is
    // checked again because a slot may already have closed.
    if (fin && fd_ >= 0) ferme();
}

qint64 TSocketLocal::envoie() {
    qint64 total = 0;
    while (fd_ >= 0 && !aEnvoyer_.isEmpty()) {
        const ssize_t n =
            ::send(fd_, aEnvoyer_.constData(), std::size_t(aEnvoyer_.size()), MSG_NOSIGNAL);
        if (n > 0) {
            // Unsent bytes stay at the front for the next attempt.
            aEnvoyer_.remove(0, n);
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The system's buffer is full: the write notifier enabled below calls envoie again when
        // there is room.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The other end is gone: nothing more can be sent.
        ferme();
        return total;
    }
    if (ecriture_) ecriture_->setEnabled(fd_ >= 0 && !aEnvoyer_.isEmpty());
    if (total > 0) Q_EMIT bytesWritten(total);
    // Completes disconnectFromServer once everything has gone out.
    if (etat_ == ClosingState && aEnvoyer_.isEmpty()) ferme();
    return total;
}

bool TSocketLocal::flush() {
    // True only if bytes went out in this call; nothing pending gives false.
    return envoie() > 0;
}

bool TSocketLocal::attend(short evenements, int ms) {
    pollfd p{fd_, evenements, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        // True when an awaited event, error or hangup is reported; false on timeout.
        if (r >= 0) return r > 0;
        if (errno != EINTR) return false;
    }
}

bool TSocketLocal::waitForBytesWritten(int ms) {
    const QDeadlineTimer fin = echeance(ms);
    for (;;) {
        envoie();
        if (aEnvoyer_.isEmpty()) return true;
        // A closed socket cannot drain; on timeout the bytes stay queued.
        if (fd_ < 0 || !attend(POLLOUT, restant(fin))) return false;
    }
}

qint64 TSocketLocal::bytesAvailable() const {
    return recus_.size() + QIODevice::bytesAvailable();
}

qint64 TSocketLocal::bytesToWrite() const {
    return aEnvoyer_.size();
}

bool TSocketLocal::canReadLine() const {
    return recus_.contains('\n') || QIODevice::canReadLine();
}

qint64 TSocketLocal::readData(char* donnees, qint64 taille) {
    const qint64 n = std::min<qint64>(taille, recus_.size());
    // Empty buffer: 0 while connected, -1 once closed, which QIODevice takes as the end of data.
    if (n == 0) return fd_ < 0 ? -1 : 0;
    std::memcpy(donnees, recus_.constData(), std::size_t(n));
    recus_.remove(0, n);
    // Taking bytes may make room again under the read bound.
    suitLecture();
    return n;
}

qint64 TSocketLocal::readLineData(char* donnees, qint64 taille) {
    const qsizetype fin = recus_.indexOf('\n');
    // Reads up to and including the first newline; e.g. "ab\ncd" with taille 100 gives 3 bytes,
    // and without a newline up to taille bytes.
    return readData(donnees, fin < 0 ? taille : std::min<qint64>(taille, fin + 1));
}

qint64 TSocketLocal::writeData(const char* donnees, qint64 taille) {
    if (fd_ < 0 || etat_ != ConnectedState) return -1;
    aEnvoyer_.append(donnees, taille);
    envoie();
    // The whole size is reported even when part still waits in aEnvoyer_.
    return taille;
}

TServeurLocal::TServeurLocal(QObject* parent) : QObject(parent) {}

TServeurLocal::~TServeurLocal() {
    close();
}

bool TServeurLocal::listen(const QString& chemin) {
    close();
    sockaddr_un cible{};
    if (!adresse(QFile::encodeName(chemin), cible)) return false;
    // Made in a folder of this user alone, then moved in place: nobody can connect before
    // the socket has its rights.
    const QFileInfo info(chemin);
    // mkdtemp makes a 0700 folder beside the target, so nobody else can reach the socket before it
    // is moved.
    QByteArray modele = QFile::encodeName(info.absolutePath()) + "/.telmira-XXXXXX";
    if (!::mkdtemp(modele.data())) return false;
    const QByteArray provisoire = modele + "/s";
    sockaddr_un a{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Each step runs only if the previous one succeeded; rename replaces a file already at the
    // target.
    const bool pret = fd >= 0 && adresse(provisoire, a) &&
                      ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
                      ::chmod(a.sun_path, S_IRUSR | S_IWUSR) == 0 &&
                      ::listen(fd, FileAttenteServeur) == 0 &&
                      ::rename(provisoire.constData(), cible.sun_path) == 0;
    ::unlink(provisoire.constData());
    ::rmdir(modele.constData());
    if (!pret) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    fd_ = fd;
    chemin_ = chemin;
    notificateur_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notificateur_.get(), &QSocketNotifier::activated, this, &TServeurLocal::accepte);
    return true;
}

void TServeurLocal::accepte() {
    bool nouvelle = false;
    while (fd_ >= 0) {
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // A connection from another user is closed before any byte is exchanged, and accepting
        // goes on.
        if (c >= 0 && !memeUtilisateur(c)) {
            ::close(c);
            continue;
        }
        if (c >= 0) {
            // Child of the server: it is deleted with the server unless the taker reparents or
            // deletes it.
            auto* client = new TSocketLocal(this);
            client->adopte(c);
            enAttente_.push_back(client);
            nouvelle = true;
            continue;
        }
        // ECONNABORTED: the caller left before being accepted; the next one is tried.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && notificateur_) {
            // Out of descriptors: the waiting caller stays queued; looking again at once
            // would only spin.
            notificateur_->setEnabled(false);
            QTimer::singleShot(RepriseAcceptationMs, this, [this] {
                if (notificateur_ && fd_ >= 0) notificateur_->setEnabled(true);
            });
        }
        break;
    }
    // One signal for the whole batch: receivers should call nextPendingConnection until it returns
    // null.
    if (nouvelle) Q_EMIT newConnection();
}

TSocketLocal* TServeurLocal::nextPendingConnection() {
    if (enAttente_.empty()) return nullptr;
    TSocketLocal* client = enAttente_.front();
    enAttente_.pop_front();
    return client;
}

void TServeurLocal::close() {
    notificateur_.reset();
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    removeServer(chemin_);
}

bool TServeurLocal::removeServer(const QString& chemin) {
    const QByteArray nom = QFile::encodeName(chemin);
    // A missing file counts as removed; an empty path as failure.
    return !nom.isEmpty() && (::unlink(nom.constData()) == 0 || errno == ENOENT);
}
