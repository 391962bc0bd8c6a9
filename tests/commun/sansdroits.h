// Runs a function as the unprivileged user "nobody" (uid and gid 65534, no supplementary
// group) in a child process and returns the text it gives back. Tests run as root, whom no
// file mode stops: a device the user may not open is only refused to such a child.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace banc {
inline QString sansDroits(const std::function<QString()>& f) {
    int tube[2];
    if (::pipe(tube) != 0) return QStringLiteral("pipe");
    const pid_t enfant = ::fork();
    if (enfant < 0) return QStringLiteral("fork");
    if (enfant == 0) {
        ::close(tube[0]);
        const bool sansDroits =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const QByteArray texte = sansDroits ? f().toUtf8() : QByteArray("setuid");
        [[maybe_unused]] const auto n = ::write(tube[1], texte.constData(), size_t(texte.size()));
        ::_exit(0);
    }
    ::close(tube[1]);
    QByteArray lu;
    char morceau[512];
    for (ssize_t n; (n = ::read(tube[0], morceau, sizeof morceau)) > 0;)
        lu.append(morceau, n);
    ::close(tube[0]);
    ::waitpid(enfant, nullptr, 0);
    return QString::fromUtf8(lu);
}
} // namespace banc
