#pragma once

// A private Debian mosquitto broker on 127.0.0.1, on a free port, with its own configuration and
// persistence folder; stopped (and startable again on the same port) by the test.
#include "banc.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class Courtier {
public:
    Courtier() : port_(portLibre()) {}
    ~Courtier() { arrete(); }

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] QString adresse() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "mqtts" : "mqtt").arg(port_);
    }
    // Before demarre: a TLS listener with this certificate and key (PEM files).
    void chiffre(const QString& certificat, const QString& cle) {
        tls_ = true;
        certificat_ = certificat;
        cle_ = cle;
    }

    bool demarre() {
        const QString conf = dossier_.filePath(QStringLiteral("mosquitto.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) return false;
        // Run as root, the broker would switch to its own user, who cannot write here.
        QTextStream t(&f);
        t << "listener " << port_ << " 127.0.0.1\n";
        if (tls_) t << "certfile " << certificat_ << "\nkeyfile " << cle_ << "\n";
        t << "allow_anonymous true\n"
          << "persistence true\n"
          << "persistence_location " << dossier_.path() << "/\n"
          << "autosave_interval 1\n"
          << "max_queued_messages 100000\n"
          << (::geteuid() == 0 ? "user root\n" : "");
        t.flush();
        f.close();
        processus_.setProcessChannelMode(QProcess::MergedChannels);
        processus_.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf});
        if (!processus_.waitForStarted(5000)) return false;
        return banc::attend([this] { return accepte(); }, 10000);
    }

    // SIGTERM: the broker saves its sessions before it ends.
    void arrete() {
        if (processus_.state() == QProcess::NotRunning) return;
        processus_.terminate();
        processus_.waitForFinished(10000);
    }

    [[nodiscard]] QByteArray journal() { return processus_.readAll(); }

private:
    static int portLibre() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        return ntohs(a.sin_port);
    }
    [[nodiscard]] bool accepte() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    QTemporaryDir dossier_;
    QProcess processus_;
    const int port_;
    bool tls_ = false;
    QString certificat_, cle_;
};
